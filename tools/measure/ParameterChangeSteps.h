#pragma once

// A parameter change in the middle of a steady two-tone signal, and the largest steps between
// neighbouring output samples around it.

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "engine/TidewellProcessor.h"

namespace tidewell {

// Sets one parameter (a switch or a mode taken as a number).
typedef void (*ParameterSetter)(TidewellProcessor&, double);

struct ParameterSetters {
    static void MasterVolume(TidewellProcessor& p, double v) { p.SetMasterVolume(v); }
    static void Mix(TidewellProcessor& p, double v) { p.SetMix(v); }
    static void ReverbVolume(TidewellProcessor& p, double v) { p.SetReverbVolume(v); }
    static void StereoWidth(TidewellProcessor& p, double v) { p.SetStereoWidth(v); }
    static void ReverbTime(TidewellProcessor& p, double v) { p.SetReverbTime(int(v)); }
    static void StereoSwitch(TidewellProcessor& p, double v) { p.SetStereo(v != 0.0); }
};

struct ParameterChange {
    const char* name;
    double rate;
    ParameterSetter set;
    double from, to;
    double mix = 0.9;
};

struct StepsAroundChange {
    double after;  // the largest step in the 50 ms from the change on
    double before; // the largest in the 50 ms before it
};

// 110 Hz left and 138.59 Hz right at 0.3 through "Reverb Depth" 91, "Stereo Width" 100,
// "Master Volume" 110, "Reverb Volume" 90 and "Reverb Pitch" 2, in blocks of 512; the change
// comes at the first block boundary of the second half of 1.2 s.
inline StepsAroundChange MeasureStepsAroundChange(const ParameterChange& c) {
    constexpr double kPi = 3.14159265358979323846;
    const int frames = static_cast<int>(1.2 * c.rate);
    const int block = 512;
    const int change = (frames / 2 / block) * block;
    std::vector<double> left(frames), right(frames), outLeft(frames), outRight(frames);
    for (int n = 0; n < frames; ++n) {
        left[n] = 0.3 * std::sin(2 * kPi * 110.0 * n / c.rate);
        right[n] = 0.3 * std::sin(2 * kPi * 138.59 * n / c.rate);
    }
    auto p = std::make_unique<TidewellProcessor>(c.rate);
    p->SetMix(c.mix);
    p->SetMasterVolume(1.1);
    p->SetReverbVolume(0.9);
    p->SetReverbDepth(0.91);
    p->SetReverbPitch(2);
    p->SetStereoWidth(1.0);
    c.set(*p, c.from);
    p->Reset(c.rate);
    for (int first = 0; first < frames; first += block) {
        if (first == change) {
            c.set(*p, c.to);
        }
        const double* inputs[2] = {left.data() + first, right.data() + first};
        double* outputs[2] = {outLeft.data() + first, outRight.data() + first};
        p->ProcessBlock(inputs, outputs, std::min(block, frames - first), false);
    }
    const int window = static_cast<int>(0.05 * c.rate);
    auto largestStep = [&](int from, int to) {
        double largest = 0.0;
        for (int n = from; n < to; ++n) {
            largest = std::max({largest, std::fabs(outLeft[n] - outLeft[n - 1]),
                                std::fabs(outRight[n] - outRight[n - 1])});
        }
        return largest;
    };
    return {largestStep(change, change + window), largestStep(change - window, change)};
}

} // namespace tidewell
