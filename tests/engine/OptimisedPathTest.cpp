// The engine's processor renders exactly the doubles of the plain reference composition of
// the stages, over rates, channel settings, time modes, parameter changes between blocks,
// block sizes and in-place processing.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "SignalTools.h"
#include "engine/TidewellProcessor.h"
#include "engine/TidewellProcessorView.h"
#include "tests/engine/reference/ReferenceProcessor.h"

namespace tidewell {

namespace {

struct Case {
    const char* name;
    double rate;
    bool stereo;
    bool secondInputMissing;
    int timeMode;
    int block;
    bool inPlace;
    bool changes;        // depth, pitch, time and levels change between blocks
    double seconds;      // of signal, then as much silence
    double silenceAfter; // seconds of silence after the signal (subnormal tails)
    // "Stereo Switch" goes off and on again every 53 blocks: within one crossfade or, with
    // longer blocks, after channel 1 stood still for frames that are no multiple of the rate
    // factor.
    bool togglesStereo = false;
    // A NaN, +inf and -inf sample in the input, in either channel.
    bool nonFinite = false;
    // The signal again after the silence (which then is long enough to rest).
    bool resumes = false;
    // The silence is a left input that the right cancels in the mono form.
    bool cancels = false;
};

const Case kCases[] = {
    {"48k stereo", 48000, true, false, 0, 64, false, false, 1.5, 0.5},
    {"44.1k stereo time 2", 44100, true, false, 2, 7, false, true, 1.5, 0.2},
    {"88.2k stereo time 1", 88200, true, false, 1, 64, true, false, 1.0, 0.2},
    {"96k mono time 4", 96000, false, false, 4, 4096, false, true, 1.0, 0.2},
    {"192k stereo time 3", 192000, true, false, 3, 64, false, true, 0.6, 0.1},
    {"384k stereo", 384000, true, false, 4, 4096, true, false, 0.4, 0.1},
    {"unknown 32k stereo", 32000, true, false, 2, 64, false, false, 1.0, 0.2},
    {"unknown 176.4k mono", 176400, false, false, 1, 7, false, false, 0.3, 0.1},
    {"48k single input stereo", 48000, true, true, 0, 7, false, true, 1.0, 0.2},
    {"48k single input mono", 48000, false, true, 3, 64, true, false, 1.0, 0.2},
    {"48k mono in place", 48000, false, false, 0, 4096, true, true, 1.0, 0.2},
    {"44.1k stereo in place time 4", 44100, true, false, 4, 4096, true, true, 1.5, 0.2},
    {"48k one-frame blocks time 1", 48000, true, false, 1, 1, false, true, 0.5, 0.1},
    {"96k one-frame blocks in place", 96000, true, false, 2, 1, true, false, 0.3, 0.1},
    {"48k subnormal tail", 48000, true, false, 0, 512, false, false, 0.5, 8.0},
    {"192k subnormal tail time 4", 192000, true, false, 4, 512, false, false, 0.3, 7.0},
    {"96k stereo switch toggled", 96000, true, false, 2, 7, false, true, 1.0, 0.2, true},
    {"192k stereo switch toggled in place", 192000, true, false, 0, 61, true, false, 0.6, 0.1,
     true},
    {"384k single input stereo switch toggled", 384000, true, true, 3, 5, false, false, 0.3, 0.1,
     true},
    {"96k stereo switch held off for odd stretches", 96000, true, false, 2, 61, false, true, 1.5,
     0.2, true},
    {"192k single input, stereo switch held off in place", 192000, false, true, 1, 129, true, false,
     1.0, 0.1, true},
    // Rows, time modes and "Stereo Switch" changing while lines fade, at the wet path's rates.
    {"48k changes with stereo switch toggled", 48000, true, false, 4, 64, false, true, 3.0, 0.5,
     true},
    {"44.1k changes in place, stereo switch toggled", 44100, true, false, 1, 29, true, true, 2.0,
     0.3, true},
    {"48k non-finite input in place", 48000, true, false, 1, 300, true, false, 0.5, 0.1, false,
     true},
    {"96k mono non-finite input", 96000, false, false, 0, 64, false, false, 0.3, 0.1, false, true},
    {"44.1k rest and resume", 44100, true, false, 2, 500, false, true, 0.5, 8.3, false, false,
     true},
    {"192k mono rest and resume in place", 192000, false, false, 1, 4096, true, false, 0.2, 8.1,
     false, false, true},
    {"48k mono rest on cancelling inputs", 48000, false, false, 2, 512, false, false, 0.3, 8.2,
     false, false, true, true},
    // Rows, modes and the stereo form set at rest hold at once.
    {"48k switches and changes at rest in place", 48000, true, false, 3, 256, true, true, 0.4, 8.2,
     true, false, true},
};

// Plucked notes that change every 0.3 s with a little noise; the right side differs.
void Fill(std::vector<double>& left, std::vector<double>& right, double rate, int signalFrames) {
    std::uint32_t seed = 3;
    const double notes[] = {261.63, 392.0, 311.13, 466.16, 174.61, 659.25, 233.08};
    for (size_t n = 0; n < left.size(); ++n) {
        if (static_cast<int>(n) >= signalFrames) {
            left[n] = right[n] = 0.0;
            continue;
        }
        const double t = n / rate;
        const int note = static_cast<int>(t / 0.3) % 7;
        const double local = std::fmod(t, 0.3);
        seed = seed * 1664525u + 1013904223u;
        const double noise = ((seed >> 8) / double(1u << 24) - 0.5) * 0.05;
        const double env = std::exp(-8.0 * local);
        left[n] = env * 0.6 * std::sin(2 * kTestPi * notes[note] * local) + noise;
        right[n] = env * 0.5 * std::sin(2 * kTestPi * notes[(note + 3) % 7] * local) - noise;
    }
}

template <typename P>
void Configure(P& p, const Case& c) {
    p.SetMix(0.3);
    p.SetMasterVolume(1.1);
    p.SetReverbVolume(0.9);
    p.SetReverbDepth(0.3);
    p.SetReverbPitch(2);
    p.SetStereo(c.stereo);
    p.SetStereoWidth(0.3);
    p.SetReverbTime(c.timeMode);
    // The processor's own reset after the settings, as the effect's setup does.
    p.Reset(c.rate);
}

template <typename P>
void ChangeBetweenBlocks(P& p, int block, const Case& c) {
    if (c.togglesStereo && block % 53 == 17) {
        p.SetStereo(block / 53 % 2 == 1);
    }
    if (!c.changes) {
        return;
    }
    switch (block % 97) {
    case 11:
        p.SetReverbDepth(0.1 + 0.01 * (block % 90));
        break;
    case 29:
        p.SetReverbPitch(block % 6); // 5 is limited to 4
        break;
    case 47:
        p.SetReverbTime((block / 97) % 5);
        break;
    case 63:
        p.SetMix(0.2 + 0.005 * (block % 100));
        p.SetStereoWidth(0.05 * (block % 11));
        p.SetReverbVolume(0.5 + 0.01 * (block % 150));
        break;
    case 80:
        p.SetReverbDepth(1.5); // at or above 1 the feedback is limited
        p.SetMasterVolume(0.7);
        break;
    default:
        break;
    }
}

// Both analysers' newest profiles: the analysers' input filter's every bit reaches them, where
// the output hears it only through a retune.
const double* ProfileOf(const ReferenceProcessor& p, int ch) {
    return p.Profile(ch);
}

const double* ProfileOf(const TidewellProcessor& p, int ch) {
    return Inspect(p).Analyser(ch).Profile();
}

// Renders the case; outputs of both channels concatenated, then the analysers' profiles after
// each block.
template <typename P>
std::vector<double> Render(P& p, const Case& c) {
    const int signalFrames = static_cast<int>(c.seconds * c.rate);
    int frames = signalFrames + static_cast<int>(c.silenceAfter * c.rate);
    std::vector<double> inLeft(frames), inRight(frames);
    Fill(inLeft, inRight, c.rate, signalFrames);
    if (c.resumes) {
        for (std::vector<double>* channel : {&inLeft, &inRight}) {
            const std::vector<double> signal(channel->begin(), channel->begin() + signalFrames);
            channel->insert(channel->end(), signal.begin(), signal.end());
        }
        frames += signalFrames;
    }
    if (c.cancels) {
        for (int n = signalFrames; n < frames - signalFrames; ++n) {
            inLeft[n] = 0.1 * std::sin(0.01 * n);
            inRight[n] = -inLeft[n];
        }
    }
    if (c.nonFinite) {
        inLeft[frames / 7] = std::nan("");
        inRight[frames / 5] = INFINITY;
        inLeft[frames / 3] = -INFINITY;
    }
    std::vector<double> outLeft(frames), outRight(frames);
    if (c.inPlace) {
        outLeft = inLeft;
        outRight = inRight;
    }
    std::vector<double> profiles;
    int index = 0;
    for (int first = 0; first < frames; first += c.block, ++index) {
        const int count = std::min(c.block, frames - first);
        const double* inputs[2] = {(c.inPlace ? outLeft : inLeft).data() + first,
                                   (c.inPlace ? outRight : inRight).data() + first};
        double* outputs[2] = {outLeft.data() + first, outRight.data() + first};
        p.ProcessBlock(inputs, outputs, count, c.secondInputMissing);
        for (int ch = 0; ch < 2; ++ch) {
            profiles.insert(profiles.end(), ProfileOf(p, ch), ProfileOf(p, ch) + 12);
        }
        ChangeBetweenBlocks(p, index, c);
    }
    outLeft.insert(outLeft.end(), outRight.begin(), outRight.end());
    outLeft.insert(outLeft.end(), profiles.begin(), profiles.end());
    return outLeft;
}

// Index of the first sample whose bits differ, or -1.
long FirstDifference(const std::vector<double>& a, const std::vector<double>& b) {
    for (size_t n = 0; n < a.size(); ++n) {
        if (std::memcmp(&a[n], &b[n], sizeof(double)) != 0) {
            return static_cast<long>(n);
        }
    }
    return -1;
}

// Every copy of the engine's loops the processor runs: the baseline one, the one compiled for
// 256-bit vectors and, where the processor also has AVX-512VL, its copy of the wide pass.
struct LoopCopy {
    const char* name;
    bool wideVectors;
    bool wideRegisters;
};

std::vector<LoopCopy> LoopCopies() {
    std::vector<LoopCopy> copies = {{"baseline", false, false}};
    if (CpuRunsWideVectors()) {
        copies.push_back({"wide vectors", true, false});
    }
    if (CpuRunsWideRegisters()) {
        copies.push_back({"wide vectors, more registers", true, true});
    }
    return copies;
}

TEST(OptimisedPath, RendersTheReferenceDoublesBitForBit) {
    for (const LoopCopy& copy : LoopCopies())
        for (const Case& c : kCases) {
            SCOPED_TRACE(std::string(c.name) + ", " + copy.name);
            auto reference = std::make_unique<ReferenceProcessor>(48000.0);
            auto engine = std::make_unique<TidewellProcessor>(48000.0);
            engine->SetWideVectors(copy.wideVectors);
            engine->SetWideRegisters(copy.wideRegisters);
            ASSERT_EQ(Inspect(*engine).WideVectors(), copy.wideVectors);
            ASSERT_EQ(Inspect(*engine).WideRegisters(), copy.wideRegisters);
            Configure(*reference, c);
            Configure(*engine, c);
            const std::vector<double> expected = Render(*reference, c);
            const std::vector<double> actual = Render(*engine, c);
            ASSERT_EQ(expected.size(), actual.size());
            const long at = FirstDifference(expected, actual);
            EXPECT_EQ(at, -1) << "first difference at " << at << ": " << expected[at] << " vs "
                              << actual[at];
        }
}

TEST(OptimisedPath, SubnormalTailIsRenderedAndNotFlushed) {
    // The guard above must see subnormal values, or it would not prove them unchanged.
    const Case& c = kCases[14];
    auto engine = std::make_unique<TidewellProcessor>(48000.0);
    Configure(*engine, c);
    const std::vector<double> out = Render(*engine, c);
    long subnormals = 0;
    for (double x : out) {
        subnormals += std::fpclassify(x) == FP_SUBNORMAL ? 1 : 0;
    }
    EXPECT_GT(subnormals, 0);
}

} // namespace

} // namespace tidewell
