#pragma once

#include <string>
#include <vector>

namespace tidewell {

// Stereo test inputs for the cost measurements, generated deterministically.
struct BenchSignal {
    std::vector<float> left, right;
};

enum class SignalKind {
    kNoise,   // white noise at about -12 dBFS RMS, different on each side
    kMusic,   // plucked chords with a little noise, changing every half second
    kSilence, // digital silence (the session plays a loud passage before it)
};

const char* SignalName(SignalKind kind);

// Seconds of the signal at a rate; benchmarks cycle it.
BenchSignal MakeSignal(SignalKind kind, double sampleRate, double seconds);

// A stereo file through libsndfile; false with a message on failure.
bool ReadStereoFile(const std::string& path, BenchSignal& signal, double& sampleRate,
                    std::string& error);

} // namespace tidewell
