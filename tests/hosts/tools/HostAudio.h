// Float audio files and the measures the host tests compare them by.
#pragma once

#include <string>
#include <vector>

namespace tidewell {

// Interleaved float samples of one file.
struct FloatAudio {
    int rate = 0;
    int channels = 0;
    std::vector<float> samples;

    size_t Frames() const { return channels > 0 ? samples.size() / channels : 0; }
    float At(size_t frame, int channel) const { return samples[frame * channels + channel]; }
};

bool ReadFloatAudio(const std::string& path, FloatAudio& audio, std::string& error);
// Writes a 32-bit float WAV, so that a host reading it gets exactly these samples.
bool WriteFloatWav(const std::string& path, const FloatAudio& audio, std::string& error);

struct Difference {
    double largest = 0.0; // largest absolute sample difference
    size_t differing = 0; // samples whose bits differ
    size_t frame = 0;     // where the largest difference is
    size_t first = 0;     // the first frame that differs
};

Difference Compare(const FloatAudio& a, const FloatAudio& b);

// The largest sample-to-sample step of any channel within [first, last) frames, and where.
struct Step {
    double size = 0.0;
    size_t frame = 0;
};

Step LargestStep(const FloatAudio& audio, size_t first, size_t last);

} // namespace tidewell
