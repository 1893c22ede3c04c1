// Figures of parameter changes on the engine: per change, the largest step between
// neighbouring output samples in the 50 ms after it against the largest in the 50 ms before
// (110 Hz left, 138.59 Hz right at 0.3, "Reverb Depth" 91, "Stereo Width" 100, blocks of 512).

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "engine/TidewellProcessor.h"

using tidewell::TidewellProcessor;

namespace {

constexpr double kPi = 3.14159265358979323846;

typedef void (*Setter)(TidewellProcessor&, double);

struct Change {
    const char* name;
    double rate;
    Setter set;
    double from, to;
    double mix;
};

void Measure(const Change& c) {
    const int frames = static_cast<int>(1.2 * c.rate);
    const int block = 512;
    const int change = (frames / 2 / block) * block;
    std::vector<double> left(frames), right(frames), outLeft(frames), outRight(frames);
    for (int n = 0; n < frames; ++n) {
        left[n] = 0.3 * std::sin(2 * kPi * 110.0 * n / c.rate);
        right[n] = 0.3 * std::sin(2 * kPi * 138.59 * n / c.rate);
    }
    TidewellProcessor p(c.rate);
    p.SetMix(c.mix);
    p.SetMasterVolume(1.1);
    p.SetReverbVolume(0.9);
    p.SetReverbDepth(0.91);
    p.SetReverbPitch(2);
    p.SetStereoWidth(1.0);
    c.set(p, c.from);
    p.Reset(c.rate);
    for (int first = 0; first < frames; first += block) {
        if (first == change) {
            c.set(p, c.to);
        }
        const double* inputs[2] = {left.data() + first, right.data() + first};
        double* outputs[2] = {outLeft.data() + first, outRight.data() + first};
        p.ProcessBlock(inputs, outputs, std::min(block, frames - first), false);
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
    const double after = largestStep(change, change + window);
    const double before = largestStep(change - window, change);
    std::printf("%-34s %6.0f Hz: %.3f against %.3f (%.1fx)\n", c.name, c.rate, after, before,
                after / before);
}

} // namespace

int main() {
    const Setter masterVolume = [](TidewellProcessor& p, double v) { p.SetMasterVolume(v); };
    const Setter mix = [](TidewellProcessor& p, double v) { p.SetMix(v); };
    const Setter reverbVolume = [](TidewellProcessor& p, double v) { p.SetReverbVolume(v); };
    const Setter width = [](TidewellProcessor& p, double v) { p.SetStereoWidth(v); };
    const Setter reverbTime = [](TidewellProcessor& p, double v) { p.SetReverbTime(int(v)); };
    const Setter stereo = [](TidewellProcessor& p, double v) { p.SetStereo(v != 0.0); };
    const Change changes[] = {
        {"\"Master Volume\" 310 -> 110", 48000, masterVolume, 3.1, 1.1, 0.9},
        {"\"Mix\" 100 -> 0", 48000, mix, 1.0, 0.0, 0.9},
        {"\"Reverb Volume\" 250 -> 0", 48000, reverbVolume, 2.5, 0.0, 0.9},
        {"\"Stereo Width\" 50 -> 0", 44100, width, 0.5, 0.0, 0.9},
        {"\"Reverb Time\" 0 -> 4", 48000, reverbTime, 0, 4, 0.9},
        {"\"Reverb Time\" 0 -> 2", 192000, reverbTime, 0, 2, 0.9},
        {"\"Reverb Time\" 4 -> 0", 48000, reverbTime, 4, 0, 0.9},
        {"\"Stereo Switch\" on -> off", 48000, stereo, 1, 0, 0.9},
        {"\"Stereo Switch\" off -> on", 48000, stereo, 0, 1, 0.9},
        {"\"Stereo Switch\" off -> on", 96000, stereo, 0, 1, 0.9},
        {"\"Stereo Switch\" on -> off, Mix 0", 44100, stereo, 1, 0, 0.0},
        {"\"Stereo Switch\" off -> on, Mix 0", 44100, stereo, 0, 1, 0.0},
    };
    for (const Change& c : changes) {
        Measure(c);
    }
    return 0;
}
