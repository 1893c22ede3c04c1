#pragma once

#include "engine/Levels.h"

namespace tidewell {

// What runs of the wet path besides channel 0's first bank, over one pass. A pass ends where a
// switch's crossfade does, so this holds over all its frames, and a stage that fades out stops
// at its crossfade's last frame, which the signal alone decides.
struct SwitchState {
    bool channelOneRuns = true;
    bool stereoMoving = false; // the outputs between the mono and the stereo form
    bool bankRuns = false;
    bool bankMoving = false; // the wet signal between the plain and the second bank's form

    int Channels() const { return channelOneRuns ? 2 : 1; }
    // The channel whose wet path runs in lane 1: channel 1, or channel 0 again when it runs
    // alone.
    int SecondLane() const { return channelOneRuns ? 1 : 0; }
    // Whether the frames take the average of two inputs ("Stereo Switch" off).
    bool TakesAverage(bool secondInputMissing) const {
        return !channelOneRuns && !secondInputMissing;
    }
};

// "Stereo Switch" and "Reverb Time"'s second bank: channel 1 runs while the switch is on or
// crossfades, the second bank while it has a mode or its share moves. A stage that stood still
// resumes from silence, not from what it held.
class Switches {
public:
    // Each returns whether its stage stood still and resumes now: the caller silences it.
    bool SetStereo(bool on, Levels& levels) {
        const bool resumes = on && !At(levels, 0).channelOneRuns;
        stereo = on;
        levels.stereoShare.MoveTo(on ? 1.0 : 0.0);
        return resumes;
    }
    bool SetReverbTime(int mode, Levels& levels) {
        const bool resumes = mode >= 1 && !At(levels, 0).bankRuns;
        reverbTime = mode;
        levels.bankShare.MoveTo(mode >= 1 ? 1.0 : 0.0);
        return resumes;
    }
    bool Stereo() const { return stereo; }
    int ReverbTime() const { return reverbTime; }

    // What runs over a pass from a frame of the block.
    SwitchState At(const Levels& levels, int frame) const {
        SwitchState state;
        state.stereoMoving = levels.stereoShare.SamplesLeft() > frame;
        state.channelOneRuns = stereo || state.stereoMoving;
        state.bankMoving = levels.bankShare.SamplesLeft() > frame;
        state.bankRuns = reverbTime >= 1 || state.bankMoving;
        return state;
    }
    // The frames of a pass from a frame of the block, at most count, that end no later than
    // a crossfade.
    int FramesBeforeCrossfadeEnds(const Levels& levels, int frame, int count) const {
        for (const LevelRamp* share : {&levels.stereoShare, &levels.bankShare}) {
            const int left = share->SamplesLeft() - frame;
            if (left > 0 && left < count) {
                count = left;
            }
        }
        return count;
    }

private:
    bool stereo = true;
    int reverbTime = 0;
};

} // namespace tidewell
