/*
 * Feeds PitchClassAnalyser one host sample at a time and checks when an analysis completes and
 * what the 12-value profile then says. AnalysisSamples records the timing on a zero input, and the
 * later tests read the profile when ProcessSample raises ready. SetSampleRate comes before the
 * first sample, since the rate picks the decimation that turns host samples into analysis samples.
 * The parameterised test plays steady sines at known MIDI notes and looks for their pitch class.
 */
#include "engine/PitchClassAnalyser.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <ostream>
#include <vector>

#include <gtest/gtest.h>

#include "SignalTools.h"

namespace tidewell {

namespace {

// Host sample indices at which an analysis completed.
std::vector<long> AnalysisSamples(double rate, long samples) {
    auto analyser = std::make_unique<PitchClassAnalyser>();
    analyser->SetSampleRate(rate);
    std::vector<long> at;
    double profile[12];
    for (long n = 0; n < samples; ++n) {
        // The flag is cleared on each turn so that one raised by an earlier sample cannot be
        // counted again.
        bool ready = false;
        analyser->ProcessSample(0.0, ready, profile);
        if (ready) {
            at.push_back(n);
        }
    }
    return at;
}

TEST(PitchClassAnalyser, FirstAnalysisAtSample254TimesDecimationThenEvery255AnalysisSamples) {
    const struct {
        double rate;
        int decimation;
    } cases[] = {{44100, 20}, {48000, 20}, {96000, 40}, {192000, 80}, {384000, 160}};
    for (const auto& c : cases) {
        // The run ends one sample past the fourth expected analysis: with decimation 20 that is at
        // 254 * 20 + 3 * 255 * 20 = 20380, so 20381 samples give exactly four, at 5080, 10180,
        // 15280 and 20380.
        const std::vector<long> at =
            AnalysisSamples(c.rate, 254L * c.decimation + 3 * 255L * c.decimation + 1);
        ASSERT_EQ(at.size(), 4u) << c.rate;
        EXPECT_EQ(at[0], 254L * c.decimation) << c.rate;
        for (size_t i = 1; i < at.size(); ++i) {
            EXPECT_EQ(at[i] - at[i - 1], 255L * c.decimation) << c.rate;
        }
    }
}

TEST(PitchClassAnalyser, UnknownRatesKeepTheDecimationAndAnalyseAt2400Hz) {
    for (double rate : {32000.0, 176400.0}) {
        PitchClassAnalyser analyser;
        // 96000 first moves the decimation from a fresh object's 20 to 40, so a rate that is not
        // recognised shows up as leaving 40 in place; the analysis rate is then 2400, not 176400 /
        // 40 = 4410.
        analyser.SetSampleRate(96000.0);
        analyser.SetSampleRate(rate);
        EXPECT_EQ(analyser.Decimation(), 40) << rate;
        EXPECT_EQ(analyser.AnalysisRate(), 2400.0) << rate;
    }
    PitchClassAnalyser fresh;
    fresh.SetSampleRate(32000.0);
    EXPECT_EQ(fresh.Decimation(), 20);
}

TEST(PitchClassAnalyser, SilenceNeverGivesAPositiveValue) {
    auto analyser = std::make_unique<PitchClassAnalyser>();
    analyser->SetSampleRate(48000.0);
    double profile[12];
    // 25500 samples at decimation 20 hold five analyses, the last at 25480.
    for (long n = 0; n < 5 * 5100; ++n) {
        bool ready = false;
        analyser->ProcessSample(0.0, ready, profile);
        if (ready) {
            for (double v : profile) {
                EXPECT_LE(v, 0.0);
            }
        }
    }
}

struct SteadyNote {
    double rate;
    int midiNote;
};

// Names the case by its rate and note (gtest would print the struct's bytes, padding included).
void PrintTo(const SteadyNote& note, std::ostream* out) {
    *out << note.rate << " Hz rate, note " << note.midiNote;
}

class PitchClassAnalyserNote : public testing::TestWithParam<SteadyNote> {};

TEST_P(PitchClassAnalyserNote, SteadySineMakesItsPitchClassTheLargestPositiveValue) {
    const SteadyNote& c = GetParam();
    // Note 69 is 440 Hz and 12 notes make an octave: note 57 gives 440 / 2 = 220 Hz, and 57 % 12 =
    // 9 is its place in a profile that counts from C.
    const double hz = 440.0 * std::pow(2.0, (c.midiNote - 69) / 12.0);
    const int pitchClass = c.midiNote % 12;
    auto analyser = std::make_unique<PitchClassAnalyser>();
    analyser->SetSampleRate(c.rate);
    double profile[12] = {};
    int analyses = 0;
    for (long n = 0; analyses < 6; ++n) {
        bool ready = false;
        analyser->ProcessSample(0.5 * std::sin(2.0 * kTestPi * hz * n / c.rate), ready, profile);
        analyses += ready ? 1 : 0;
    }
    const int largest = static_cast<int>(std::max_element(profile, profile + 12) - profile);
    EXPECT_EQ(largest, pitchClass) << "note " << c.midiNote << " at " << c.rate;
    EXPECT_GT(profile[pitchClass], 0.0);
    const int negatives =
        static_cast<int>(std::count_if(profile, profile + 12, [](double v) { return v < 0.0; }));
    EXPECT_GE(negatives, 6);
}

// C1, G1, E2, A3, C#4, F#4, A4, D5, B5 at both analysis rates and a decimated host rate.
INSTANTIATE_TEST_SUITE_P(NotesAcrossFiveOctaves, PitchClassAnalyserNote,
                         testing::Values(SteadyNote{48000, 24}, SteadyNote{48000, 31},
                                         SteadyNote{48000, 40}, SteadyNote{48000, 57},
                                         SteadyNote{44100, 61}, SteadyNote{44100, 66},
                                         SteadyNote{96000, 69}, SteadyNote{44100, 74},
                                         SteadyNote{48000, 83}));

} // namespace

} // namespace tidewell
