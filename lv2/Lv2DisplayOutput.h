#pragma once

#include "lv2/Lv2PluginClass.h"
#include "plugin/IPlugBase.h"

#include <lv2/atom/atom.h>
#include <lv2/atom/forge.h>
#include <lv2/urid/urid.h>

#include <cstdint>
#include <vector>

namespace tidewell {

// The display port of one plug-in: once per kInterval seconds of audio (the editor's timer tick)
// the effect's display values are read and, when they changed, written as one atom:Object event,
// so a change is never lost and reaches the UI at most an interval late. A run that sends
// nothing, a host buffer too small for the event, or a host that maps no URIs leaves an empty
// sequence (the null atom without URIDs). A change of the time value alone is no change.
class Lv2DisplayOutput {
public:
    static constexpr double kInterval = 0.04;

    // Instantiation thread. The buffers for the most values the effect gives are made here.
    Lv2DisplayOutput(const Lv2DisplayValues& display, LV2_URID_Map* map, double sampleRate);

    Lv2DisplayOutput(const Lv2DisplayOutput&) = delete;
    Lv2DisplayOutput& operator=(const Lv2DisplayOutput&) = delete;

    // Audio thread class; no lock. Null: the host left the port unconnected.
    void Connect(void* data) { mPort = static_cast<LV2_Atom_Sequence*>(data); }
    // Instantiation thread class. The next run sends the values whatever they are.
    void Restart();
    // Audio thread, the plug-in lock held, after the run's audio. Allocates nothing.
    void Write(IPlugBase& plug, uint32_t frames);

private:
    bool Changed(int count) const;
    // False when the event does not fit the host's buffer (the port then holds an empty
    // sequence).
    bool WriteEvent(int count, uint32_t frames);
    void WriteEmpty();

    LV2_Atom_Sequence* mPort = nullptr;
    LV2_Atom_Forge mForge{};
    bool mMapped = false;
    LV2_URID mObjectType = 0;
    LV2_URID mValuesKey = 0;
    int mTimeValue;
    int64_t mIntervalFrames;
    // Frames run since the values were last read; an interval when they are read next.
    int64_t mFramesSinceRead;
    bool mSentAny = false;
    int mSentCount = 0;
    std::vector<double> mValues;
    std::vector<double> mSent;
};

} // namespace tidewell
