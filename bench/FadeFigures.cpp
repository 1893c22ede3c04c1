// Figures of the delay lines' crossfades on the engine (at 48 kHz, or the rate given): stale
// audio after long silence, the second bank and channel 1 resuming, how long lines sound
// another tuning than the one recorded for them, how far the tuning the lines start on stands
// above a chord's own notes in its tail, and the fade gains' range across a row change
// mid-fade.
//   fade_figures [RATE]

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

#include "engine/TidewellProcessor.h"
#include "engine/TidewellProcessorView.h"
#include "engine/TunedDelayLineView.h"

using tidewell::TidewellProcessor;

namespace {

double rate = 48000.0;
constexpr double kPi = 3.14159265358979323846;
constexpr int kBlock = 512;

double Decibels(double peak) {
    return peak > 0.0 ? 20.0 * std::log10(peak) : -999.0;
}

// An E-major chord (E3, G#3, B3, E4) with a slow decay, the same on both inputs.
double Chord(int n) {
    const double t = n / rate;
    const double hz[] = {164.81, 207.65, 246.94, 329.63};
    double sum = 0.0;
    for (double f : hz) {
        sum += 0.15 * std::sin(2.0 * kPi * f * t);
    }
    return sum * std::exp(-0.3 * t);
}

void Configure(TidewellProcessor& p, int pitchRow, int timeMode) {
    p.SetMix(1.0);
    p.SetMasterVolume(1.0);
    p.SetReverbVolume(1.0);
    p.SetReverbDepth(0.91);
    p.SetReverbPitch(pitchRow);
    p.SetStereo(true);
    p.SetStereoWidth(0.5); // each output carries its own channel's wet signal
    p.SetReverbTime(timeMode);
    p.Reset(rate);
}

// Renders frames of input(n) (silence where it is null) in blocks; atBlock runs before each
// block with its first frame; returns the peak of each output over frames from..to.
struct Peaks {
    double left = 0.0, right = 0.0;
};
Peaks Render(TidewellProcessor& p, int frames, double (*input)(int), int from, int to,
             const std::function<void(int)>& atBlock) {
    std::vector<double> in(kBlock), outL(kBlock), outR(kBlock);
    Peaks peaks;
    for (int first = 0; first < frames; first += kBlock) {
        atBlock(first);
        for (int t = 0; t < kBlock; ++t) {
            in[t] = input ? input(first + t) : 0.0;
        }
        const double* inputs[2] = {in.data(), in.data()};
        double* outputs[2] = {outL.data(), outR.data()};
        p.ProcessBlock(inputs, outputs, kBlock, false);
        for (int t = 0; t < kBlock; ++t) {
            if (first + t >= from && first + t < to) {
                peaks.left = std::max(peaks.left, std::fabs(outL[t]));
                peaks.right = std::max(peaks.right, std::fabs(outR[t]));
            }
        }
    }
    return peaks;
}

double ChordFor4s(int n) {
    return n < 4 * rate ? Chord(n) : 0.0;
}

// A stage switched off as the chord stops and on again four seconds into the silence; the
// outputs' peaks over the second after.
Peaks ResumeAfterSilence(int timeMode, const std::function<void(TidewellProcessor&, bool)>& set) {
    TidewellProcessor p(rate);
    Configure(p, 1, timeMode);
    const int stop = static_cast<int>(4 * rate);
    const int back = stop + static_cast<int>(4 * rate);
    const int second = static_cast<int>(rate);
    return Render(p, back + second, ChordFor4s, back, back + second, [&](int first) {
        if (first == stop || first == back) {
            set(p, first == back);
        }
    });
}

// Seconds in which some first-bank line, not fading, sounds another tuning than its record.
void MistunedTime(int pitchRow, int pitchInFirstBlock) {
    TidewellProcessor p(rate);
    Configure(p, pitchRow, 0);
    double seconds[2] = {0.0, 0.0};
    const int frames = static_cast<int>(16 * rate);
    Render(p, frames, Chord, 0, 0, [&](int first) {
        if (first == 0 && pitchInFirstBlock >= 0) {
            p.SetReverbPitch(pitchInFirstBlock);
        }
        for (int ch = 0; ch < 2; ++ch) {
            const tidewell::ResonatorNetwork& network = Inspect(p).Network(ch);
            bool off = false;
            for (int k = 0; k < tidewell::ResonatorNetwork::kLineCount; ++k) {
                const tidewell::TunedDelayLine& line = network.bank1[k];
                const int recorded = Inspect(line).DelayFor(line.Octave(), network.RecordedNote(k));
                off = off ||
                      (!line.Fading() && Inspect(line).Delay(Inspect(line).Current()) != recorded);
            }
            seconds[ch] += off ? kBlock / rate : 0.0;
        }
    });
    std::printf("mistuned lines, 16 s E-major pad, row %d%s: left %.2f s, right %.2f s\n", pitchRow,
                pitchInFirstBlock >= 0 ? " then 0 in the first block" : "", seconds[0], seconds[1]);
}

// The level of a frequency in a stretch of the left output (Goertzel), in dB.
double LevelAt(const std::vector<double>& out, int from, int to, double hz) {
    const double w = 2.0 * kPi * hz / rate;
    double s1 = 0.0, s2 = 0.0;
    for (int n = from; n < to; ++n) {
        const double s0 = out[n] + 2.0 * std::cos(w) * s1 - s2;
        s2 = s1;
        s1 = s0;
    }
    const double power = s1 * s1 + s2 * s2 - 2.0 * std::cos(w) * s1 * s2;
    return 10.0 * std::log10(power + 1e-300);
}

// The loudest level within 2 % of a note: the combs' whole-sample delays detune their notes.
double LevelNear(const std::vector<double>& out, int from, int to, double hz) {
    double loudest = -1e300;
    for (double f = hz * 0.98; f <= hz * 1.02; f += 0.1) {
        loudest = std::max(loudest, LevelAt(out, from, to, f));
    }
    return loudest;
}

// In the tail of the chord (0.5 to 2.5 s after it stops) with the combs in the C3 row: C3 and
// C4, the tuning every line starts on and its octave, against the loudest of the chord's own
// notes there.
void StartingTuningInTheTail() {
    TidewellProcessor p(rate);
    Configure(p, 2, 0);
    const int stop = static_cast<int>(4 * rate);
    const int frames = stop + static_cast<int>(2.5 * rate);
    std::vector<double> in(kBlock), outL(kBlock), outR(kBlock), left;
    for (int first = 0; first < frames; first += kBlock) {
        for (int t = 0; t < kBlock; ++t) {
            in[t] = ChordFor4s(first + t);
        }
        const double* inputs[2] = {in.data(), in.data()};
        double* outputs[2] = {outL.data(), outR.data()};
        p.ProcessBlock(inputs, outputs, kBlock, false);
        left.insert(left.end(), outL.begin(), outL.end());
    }
    const int from = stop + static_cast<int>(0.5 * rate);
    const double c4 =
        std::max(LevelNear(left, from, frames, 130.81), LevelNear(left, from, frames, 261.63));
    double chord = -1e300;
    for (double hz : {164.81, 207.65, 246.94, 329.63, 415.30, 493.88}) {
        chord = std::max(chord, LevelNear(left, from, frames, hz));
    }
    std::printf("C3/C4 in the tail of an E-major chord, combs in the C3 row: %+.1f dB against "
                "the chord's loudest note\n",
                c4 - chord);
}

} // namespace

int main(int argc, char** argv) {
    if (argc > 1) {
        rate = std::atof(argv[1]);
    }
    std::printf("at %.0f Hz\n", rate);
    {
        // Stale audio: the chord, then 100 s of silence; the loudest second long after.
        TidewellProcessor p(rate);
        Configure(p, 1, 0);
        const int stop = static_cast<int>(4 * rate);
        const Peaks late =
            Render(p, static_cast<int>(104 * rate), ChordFor4s, stop + static_cast<int>(20 * rate),
                   static_cast<int>(104 * rate), [](int) {});
        std::printf("peak 20..100 s after the input stops: left %.1f dBFS, right %.1f dBFS\n",
                    Decibels(late.left), Decibels(late.right));
    }
    // "Reverb Time" 2 -> 0 as the input stops, back to 2 four seconds later.
    const Peaks bank =
        ResumeAfterSilence(2, [](TidewellProcessor& p, bool on) { p.SetReverbTime(on ? 2 : 0); });
    std::printf("second bank back on 4 s into silence, peak of the next second: %.1f dBFS\n",
                Decibels(std::max(bank.left, bank.right)));
    // "Stereo Switch" off as the input stops, on again four seconds later.
    const Peaks channel1 =
        ResumeAfterSilence(0, [](TidewellProcessor& p, bool on) { p.SetStereo(on); });
    std::printf("channel 1 back on 4 s into silence, right output's peak: %.1f dBFS\n",
                Decibels(channel1.right));
    MistunedTime(1, -1);
    MistunedTime(2, 0);
    StartingTuningInTheTail();
    {
        // "Reverb Pitch" 4 -> 0 in the middle of a line's fade.
        tidewell::TunedDelayLine line;
        line.SetOctave(4);
        line.Prepare(rate, true);
        while (line.Fading()) {
            line.Process(0.0);
        }
        line.RetuneTo(5);
        double lowest = 1.0, highest = 0.0;
        for (int n = 0; line.Fading(); ++n) {
            if (n == 700) {
                line.SetOctave(0);
            }
            line.Process(0.0);
            lowest = std::min({lowest, Inspect(line).FadeInGain(), Inspect(line).FadeOutGain()});
            highest = std::max({highest, Inspect(line).FadeInGain(), Inspect(line).FadeOutGain()});
        }
        std::printf("fade gains across a 4 -> 0 row change mid-fade: %.4g .. %.4g\n", lowest,
                    highest);
    }
    return 0;
}
