#pragma once

#include <cstddef>
#include <vector>

namespace tidewell {

// What a listener and a meter read off one channel of a signal.
struct ChannelLevels {
    double peak = 0.0; // largest magnitude
    double rms = 0.0;  // over the whole signal
    double mean = 0.0; // the DC offset
};

// Levels of an interleaved signal, and where its sound ends.
struct SignalLevels {
    size_t frames = 0;
    std::vector<ChannelLevels> channels;
    size_t trailingSilence = 0; // frames at the end in which every sample is exactly zero
    size_t audibleFrames = 0;   // frames up to the last one with a sample above the threshold
};

// `audibleThreshold` is a magnitude (1 = full scale).
SignalLevels MeasureLevels(const std::vector<float>& interleaved, int channelCount,
                           double audibleThreshold);

double ToDecibels(double magnitude);

} // namespace tidewell
