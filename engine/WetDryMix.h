#pragma once

#include "engine/Crossfade.h"
#include "engine/Lanes.h"

namespace tidewell {

// The dry/wet/width mix and the master volume, from a frame's input and wet values: one value,
// a frame's lanes or (in the wide loops) two or four frames' lanes.
struct WetDryMix {
    double dry = 1.0;
    double wet = 0.0;
    double ownWidth = 1.5;    // "Stereo Width" + 0.5: the wet signal on its own side
    double crossWidth = -0.5; // 0.5 - "Stereo Width": the wet signal fed across
    double master = 1.0;
    double stereoShare = 1.0; // while "Stereo Switch" changes: the stereo form's share

    // "Stereo Switch" on: a side's own part and the part of its wet signal that goes across.
    // Written into a result, as the 256-bit form may not pass its values by value.
    template <typename Value>
    void OwnInto(const Value& input, const Value& wetValue, Value& own) const {
        own = (dry * input + wet * wetValue * ownWidth) * master;
    }
    template <typename Value>
    void CrossInto(const Value& wetValue, Value& cross) const {
        cross = wetValue * wet * master * crossWidth;
    }
    // "Stereo Switch" off: the one channel, sent to both outputs.
    double Mono(double input, double wetValue) const {
        return (dry * input + wet * wetValue) * master;
    }

    // Both outputs of stereo frames in lanes: each lane's own part plus the other lane's cross
    // part (out0 = own0 + cross1, out1 = own1 + cross0).
    template <typename Value>
    void Sides(const Value& input, const Value& wetValue, Value& sides) const {
        Value own, cross;
        OwnInto(input, wetValue, own);
        CrossInto(wetValue, cross);
        if constexpr (sizeof(Value) == sizeof(Lanes)) {
            sides = own + __builtin_shufflevector(cross, cross, 1, 0);
        } else if constexpr (sizeof(Value) == sizeof(Quad)) {
            sides = own + __builtin_shufflevector(cross, cross, 1, 0, 3, 2);
        } else {
            sides = own + __builtin_shufflevector(cross, cross, 1, 0, 3, 2, 5, 4, 7, 6);
        }
    }
    // Both outputs while "Stereo Switch" changes: between the mono form of channel 0 and the
    // stereo sides.
    void SwitchingSides(const Lanes& input, const Lanes& wetValue, Lanes& sides) const {
        Lanes stereoSides;
        Sides(input, wetValue, stereoSides);
        sides = Crossfade(Splat(Mono(input[0], wetValue[0])), stereoSides, stereoShare);
    }
};

} // namespace tidewell
