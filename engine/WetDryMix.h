#pragma once

#include "engine/Lanes.h"

namespace tidewell {

// The dry/wet/width mix and the master volume, from a frame's input and wet values (one value or
// a frame's lanes).
struct WetDryMix {
    double dry = 1.0;
    double wet = 0.0;
    double ownWidth = 1.5;    // "Stereo Width" + 0.5: the wet signal on its own side
    double crossWidth = -0.5; // 0.5 - "Stereo Width": the wet signal fed across
    double master = 1.0;

    // "Stereo Switch" on: a side's own part and the part of its wet signal that goes across.
    template <typename Value>
    Value Own(Value input, Value wetValue) const {
        return (dry * input + wet * wetValue * ownWidth) * master;
    }
    template <typename Value>
    Value Cross(Value wetValue) const {
        return wetValue * wet * master * crossWidth;
    }
    // "Stereo Switch" off: the one channel, sent to both outputs.
    template <typename Value>
    Value Mono(Value input, Value wetValue) const {
        return (dry * input + wet * wetValue) * master;
    }

    // Both outputs of a stereo frame in lanes: each lane's own part plus the other lane's cross
    // part (out0 = own0 + cross1, out1 = own1 + cross0).
    Lanes Sides(Lanes input, Lanes wetValue) const {
        const Lanes cross = Cross(wetValue);
        return Own(input, wetValue) + __builtin_shufflevector(cross, cross, 1, 0);
    }
};

} // namespace tidewell
