// Figures of parameter changes on the engine: per change, the largest step between
// neighbouring output samples in the 50 ms after it against the largest in the 50 ms before
// (the signal and settings of the level-ramp test).

#include <cstdio>

#include "tests/engine/ParameterChangeSteps.h"

using namespace tidewell;

int main() {
    typedef ParameterSetters Set;
    const ParameterChange changes[] = {
        {"\"Master Volume\" 310 -> 110", 48000, Set::MasterVolume, 3.1, 1.1},
        {"\"Mix\" 100 -> 0", 48000, Set::Mix, 1.0, 0.0},
        {"\"Reverb Volume\" 250 -> 0", 48000, Set::ReverbVolume, 2.5, 0.0},
        {"\"Stereo Width\" 50 -> 0", 44100, Set::StereoWidth, 0.5, 0.0},
        {"\"Reverb Time\" 0 -> 4", 48000, Set::ReverbTime, 0, 4},
        {"\"Reverb Time\" 0 -> 2", 192000, Set::ReverbTime, 0, 2},
        {"\"Reverb Time\" 4 -> 0", 48000, Set::ReverbTime, 4, 0},
        {"\"Stereo Switch\" on -> off", 48000, Set::StereoSwitch, 1, 0},
        {"\"Stereo Switch\" off -> on", 48000, Set::StereoSwitch, 0, 1},
        {"\"Stereo Switch\" off -> on", 96000, Set::StereoSwitch, 0, 1},
        {"\"Stereo Switch\" on -> off, Mix 0", 44100, Set::StereoSwitch, 1, 0, 0.0},
        {"\"Stereo Switch\" off -> on, Mix 0", 44100, Set::StereoSwitch, 0, 1, 0.0},
    };
    for (const ParameterChange& c : changes) {
        const StepsAroundChange steps = MeasureStepsAroundChange(c);
        std::printf("%-34s %6.0f Hz: %.3f against %.3f (%.1fx)\n", c.name, c.rate, steps.after,
                    steps.before, steps.after / steps.before);
    }
    return 0;
}
