/*
 * Doubles for the plug-in core that turn calls into data a test can read afterwards. The plug-in
 * double appends to public vectors and counters, forwarding parameter updates and block processing
 * to the base class; the editor double records what the core sends it. Nothing clears these
 * records, so they build up for the object's lifetime.
 */
#pragma once

#include "plugin/IPlugBase.h"
#include "plugin/IPlugEditor.h"

#include <utility>
#include <vector>

namespace tidewell {

// A host adapter stand-in that records what the core calls on it.
class TestPlug : public IPlugBase {
public:
    explicit TestPlug(int nParams = 8, const char* channelText = "1-1 2-2", int nPresets = 1)
        : IPlugBase(nParams, channelText, nPresets, "Tidewell", "", "Quenmark", 0x300, 0x54647765,
                    0x516e6d6b, 1, false, false) {}

    void OnParamUpdated(int paramIndex) override {
        // The base class handles the update first, so an index is logged only once that call has
        // returned. The index is logged unchecked, even when it is out of range.
        IPlugBase::OnParamUpdated(paramIndex);
        updated.push_back(paramIndex);
    }
    void ProcessBlock(double** inputs, double** outputs, int frames) override {
        ++processCalls;
        IPlugBase::ProcessBlock(inputs, outputs, frames);
    }
    void SendParamToHost(int paramIndex, double normalized) override {
        sent.emplace_back(paramIndex, normalized);
    }
    void OnPresetSelected() override { ++presetSelections; }

    std::vector<int> updated;
    std::vector<std::pair<int, double>> sent;
    int processCalls = 0;
    int presetSelections = 0;
};

// The effect's eight parameters, declared as the effect declares them.
inline void DefineEffectParams(IPlugBase& plug) {
    // The indices are fixed, so the plug-in needs at least eight parameters, which is the default
    // count above.
    plug.GetParam(0)->DefineDouble("Mix", 30, 0, 100, 0.01, "%", 1.0);
    plug.GetParam(1)->DefineDouble("Master Volume", 110, 0, 310, 0.01, "%", 1.0);
    // With curve 2 the normalized value is the square root of the position in the range: 110 of
    // 310 gives about 0.596, and 0.5 gives 77.5.
    plug.GetParam(1)->SetCurve(2.0);
    plug.GetParam(2)->DefineDouble("Reverb Volume", 90, 0, 250, 0.01, "%", 1.0);
    plug.GetParam(2)->SetCurve(2.0);
    plug.GetParam(3)->DefineDouble("Reverb Depth", 30, 10, 91, 0.01, "%", 1.0);
    plug.GetParam(3)->SetCurve(2.0);
    plug.GetParam(4)->DefineInt("Reverb Pitch", 2, 0, 4, "");
    plug.GetParam(5)->DefineBool("Stereo Switch", 1, "");
    plug.GetParam(6)->DefineDouble("Stereo Width", 30, 0, 50, 0.01, "%", 1.0);
    plug.GetParam(7)->DefineInt("Reverb Time", 0, 0, 4, "");
}

struct EditorCall {
    int paramIndex;
    double value;
    bool normalized;
};

// An editor stand-in recording the core's calls. On deletion it notes whether the plug-in's
// parameters still existed, which proves the editor goes first.
class FakeEditor : public IPlugEditor {
public:
    explicit FakeEditor(IPlugBase* owner = nullptr, int* paramsAtDeletion = nullptr)
        : mOwner(owner), mParamsAtDeletion(paramsAtDeletion) {}
    ~FakeEditor() override {
        // The owner is read here, so it must still be alive when the editor is deleted.
        if (mOwner != nullptr && mParamsAtDeletion != nullptr) {
            *mParamsAtDeletion = mOwner->NParams();
        }
    }

    void SetControlsFromPlugin(int paramIndex, double normalized) override {
        controlCalls.push_back({paramIndex, normalized, true});
    }
    void SetParamFromPlugin(int paramIndex, double value, bool normalized) override {
        paramCalls.push_back({paramIndex, value, normalized});
    }
    void PrepareSurface() override {
        // Overwritten on each call; -1 means the surface was never prepared.
        surfaceAfterControls = static_cast<int>(controlCalls.size());
        ++surfaces;
    }

    std::vector<EditorCall> controlCalls;
    std::vector<EditorCall> paramCalls;
    int surfaces = 0;
    int surfaceAfterControls = -1;

private:
    IPlugBase* mOwner;
    int* mParamsAtDeletion;
};

} // namespace tidewell
