#pragma once

#include <array>

#include "engine/LevelRamp.h"
#include "engine/WetDryMix.h"

namespace tidewell {

// The six values that glide over 20 ms after a change: the mix's four levels, "Reverb
// Volume", and the two switches' shares. A ramp moves on once per host block; within a block
// the stages read it at a frame of the pass that is running (the mix per frame, the wet path's
// levels per wet sample, at the first frame that carries it).
struct Levels {
    LevelRamp mix{0.0};
    LevelRamp master{1.0};
    LevelRamp reverbVolume{1.0};
    LevelRamp width{1.0};
    LevelRamp bankShare{0.0};   // the second bank's share of the wet signal
    LevelRamp stereoShare{1.0}; // the stereo form's share of the outputs

    // Samples of a ramp (at least 1); ramps in flight end.
    void SetLength(int samples) {
        for (LevelRamp* ramp : All()) {
            ramp->SetLength(samples);
        }
    }
    // Ramps in flight end at their new values: nothing sounds that would glide.
    void Settle() {
        for (LevelRamp* ramp : All()) {
            ramp->Settle();
        }
    }
    // After a host block.
    void Advance(int frames) {
        for (LevelRamp* ramp : All()) {
            ramp->Advance(frames);
        }
    }

    // The pass that the stages read the ramps for starts at this frame of the block.
    void BeginPass(int frame) { passStart = frame; }
    // A ramp at a frame of the pass.
    double At(const LevelRamp& ramp, int frame) const { return ramp.At(passStart + frame + 1); }

    // The mix gains at a frame of the pass, and whether they differ from frame to frame.
    WetDryMix MixAt(int frame) const {
        const double wet = At(mix, frame);
        const double sideWidth = At(width, frame);
        WetDryMix gains;
        gains.dry = 1.0 - wet;
        gains.wet = wet;
        gains.ownWidth = sideWidth + 0.5;
        gains.crossWidth = 0.5 - sideWidth;
        gains.master = At(master, frame);
        gains.stereoShare = At(stereoShare, frame);
        return gains;
    }
    bool MixMoving() const {
        return mix.Moving() || width.Moving() || master.Moving() || stereoShare.Moving();
    }

private:
    std::array<LevelRamp*, 6> All() {
        return {&mix, &master, &reverbVolume, &width, &bankShare, &stereoShare};
    }

    int passStart = 0;
};

} // namespace tidewell
