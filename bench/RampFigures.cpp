// Figures of parameter changes on the engine: per change, the largest step between
// neighbouring output samples in the 50 ms after it against the largest in the 50 ms before
// (the signal and settings of the level-ramp test); and the block-rate sidebands that "Mix"
// automation sent once per block leaves on a steady tone.

#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

#include "tools/measure/ParameterChangeSteps.h"

using namespace tidewell;

namespace {

constexpr double kPi = 3.14159265358979323846;

// The level of a frequency over a stretch, Hann-windowed (Goertzel), in dB.
double LevelAt(const std::vector<double>& x, int from, int to, double hz, double rate) {
    const double c = 2.0 * std::cos(2.0 * kPi * hz / rate);
    double s1 = 0.0, s2 = 0.0;
    for (int n = from; n < to; ++n) {
        const double window = 0.5 - 0.5 * std::cos(2.0 * kPi * (n - from) / (to - from));
        const double s0 = x[n] * window + c * s1 - s2;
        s2 = s1;
        s1 = s0;
    }
    return 10.0 * std::log10(s1 * s1 + s2 * s2 - c * s1 * s2 + 1e-300);
}

// A 1 kHz tone through the dry path while "Mix" goes from 0 to 50 % over 5 s, one value per
// block of 512 at 48 kHz (the wet path silent at "Reverb Volume" 0): the sideband one block
// rate above the tone, against the tone, over 0.5 to 4.5 s.
void MixAutomationSidebands() {
    const double rate = 48000.0;
    const int block = 512;
    const int frames = static_cast<int>(5 * rate);
    std::vector<double> in(frames), out(frames), unused(frames);
    for (int n = 0; n < frames; ++n) {
        in[n] = 0.5 * std::sin(2.0 * kPi * 1000.0 * n / rate);
    }
    auto p = std::make_unique<TidewellProcessor>(rate);
    p->SetReverbVolume(0.0);
    p->SetStereo(false);
    p->Reset(rate);
    for (int first = 0; first < frames; first += block) {
        p->SetMix(0.5 * first / frames);
        const double* inputs[2] = {in.data() + first, in.data() + first};
        double* outputs[2] = {out.data() + first, unused.data() + first};
        p->ProcessBlock(inputs, outputs, std::min(block, frames - first), false);
    }
    const int from = static_cast<int>(0.5 * rate), to = static_cast<int>(4.5 * rate);
    const double tone = LevelAt(out, from, to, 1000.0, rate);
    const double sideband = LevelAt(out, from, to, 1000.0 + rate / block, rate);
    std::printf("\"Mix\" automation once per block of 512: sideband at +%.2f Hz %.1f dB below "
                "the tone\n",
                rate / block, tone - sideband);
}

} // namespace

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
    MixAutomationSidebands();
    return 0;
}
