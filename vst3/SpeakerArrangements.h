#pragma once

#include "pluginterfaces/vst/vstspeaker.h"

namespace tidewell {

// The arrangement offered for a channel count: mono, stereo and the usual layouts up to 5.1;
// the empty arrangement for any other count.
inline Steinberg::Vst::SpeakerArrangement ArrangementForChannels(int channels) {
    switch (channels) {
    case 1:
        return 0x80000; // M
    case 2:
        return 0x3; // L R
    case 3:
        return 0x103; // L R S
    case 4:
        return 0x33; // L R Ls Rs
    case 5:
        return 0x37; // L R C Ls Rs
    case 6:
        return 0x3f; // L R C Lfe Ls Rs
    default:
        return 0;
    }
}

// Number of speakers (set bits) of an arrangement.
inline int SpeakerCount(Steinberg::Vst::SpeakerArrangement arrangement) {
    int count = 0;
    for (Steinberg::uint64 bits = arrangement; bits != 0; bits &= bits - 1) {
        ++count;
    }
    return count;
}

} // namespace tidewell
