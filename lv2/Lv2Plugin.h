#pragma once

#include "lv2/Lv2DisplayOutput.h"
#include "lv2/Lv2PluginClass.h"
#include "lv2/Lv2Ports.h"
#include "plugin/IPlugBase.h"

#include <lv2/core/lv2.h>
#include <lv2/state/state.h>
#include <lv2/urid/urid.h>

#include <memory>
#include <vector>

namespace tidewell {

// One LV2 instance of the effect: the host's ports read into the core once per run, the audio
// run through the core's 32-bit routing in blocks of at most kMaxBlock frames, and the state as
// the same bytes a VST3 host saves (every parameter's plain value as a little-endian double,
// then a little-endian int32 bypass flag). The effect is driven only through the core's
// host-neutral operations; no VST3 host call reaches it. After each run the display port carries
// the effect's display values to the UI when they changed (Lv2DisplayOutput).
class Lv2Plugin {
public:
    // Frames per block inside a run: the core's scratch buffers are sized for it once.
    static constexpr int kMaxBlock = 4096;

    // Instantiation thread. The plug-in of one of the class's layouts. Null when the rate is not
    // one the effect runs at (not finite, or not positive) or the effect could not be made. The
    // URID map, when the host offers one, names the state's key and type and the display port's
    // atoms.
    static Lv2Plugin* Create(const Lv2PluginClass& plugin, const Lv2Layout& layout,
                             double sampleRate, const LV2_Feature* const* features);

    Lv2Plugin(const Lv2Plugin&) = delete;
    Lv2Plugin& operator=(const Lv2Plugin&) = delete;

    // Audio thread class; no lock. A port outside the plug-in's is ignored.
    void ConnectPort(uint32_t port, void* data);
    // Instantiation thread class; takes the plug-in lock. The first run after it sends the
    // display values.
    void Activate();
    void Deactivate();
    // Audio thread; holds the plug-in lock for the whole call. Changed control ports reach the
    // effect as a host's parameter changes do, then the audio runs, then the display port is
    // written.
    void Run(uint32_t frames);

    // Any thread but an instantiation call's; takes the plug-in lock.
    LV2_State_Status SaveState(LV2_State_Store_Function store, LV2_State_Handle handle);
    // Instantiation thread class; takes the plug-in lock. A value that is not this plug-in's
    // state (another type, or fewer bytes than the parameters and the flag) changes nothing.
    LV2_State_Status RestoreState(LV2_State_Retrieve_Function retrieve, LV2_State_Handle handle);

    IPlugBase& Core() { return *mPlug; }

private:
    Lv2Plugin(std::unique_ptr<IPlugBase> plug, const Lv2PluginClass& plugin, int inputs,
              double sampleRate, LV2_URID_Map* map);

    // Audio thread, lock held.
    void ApplyControlPorts();
    void RunAudio(uint32_t frames);
    // Lock held. What the ports are compared with from now on: the effect's current values.
    void RememberCurrentValues();

    std::unique_ptr<IPlugBase> mPlug;
    Lv2Ports mPorts;
    LV2_URID mStateKey = 0;
    LV2_URID mChunkType = 0;
    const float* mAudioIn[Lv2Ports::kOutputs] = {}; // the layout's inputs
    float* mAudioOut[Lv2Ports::kOutputs] = {};
    std::vector<const float*> mParamPorts;
    // The port values last applied, or the values the effect holds after construction and
    // state restores: a port that differs from its entry is a change.
    std::vector<float> mAppliedParams;
    const float* mEnabledPort = nullptr;
    float mAppliedEnabled = 1.0f;
    float* mLatencyPort = nullptr;
    Lv2DisplayOutput mDisplay;
};

} // namespace tidewell
