#include "engine/TidewellProcessor.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "SignalTools.h"
#include "engine/TidewellProcessorView.h"

namespace tidewell {

namespace {

constexpr double kRate = 48000.0;
constexpr int kE = 4, kGSharp = 8, kA = 9, kB = 11, kC = 0;

// A held chord of pure tones, one pitch class each (MIDI note numbers), from t0 on.
double Chord(const std::vector<int>& notes, double t) {
    double sum = 0.0;
    for (int note : notes) {
        sum += 0.15 * std::sin(2.0 * kTestPi * 440.0 * std::pow(2.0, (note - 69) / 12.0) * t);
    }
    return sum;
}

// E major for two seconds, then A minor for two.
std::vector<double> EMajorThenAMinor() {
    std::vector<double> x(static_cast<size_t>(4 * kRate));
    for (size_t n = 0; n < x.size(); ++n) {
        const double t = n / kRate;
        x[n] = t < 2.0 ? Chord({52, 56, 59}, t) : Chord({57, 60, 64}, t);
    }
    return x;
}

struct AnalysisRow {
    int channel;
    int64_t frame;
    double profile[12];
    LineTuning lines[ChannelTuning::kLinesPerBank];
};

// Runs the signal on both inputs in blocks of the given size; every analysis as the snapshots
// after the blocks record it.
std::vector<AnalysisRow> Analyses(const std::vector<double>& x, int block) {
    auto p = std::make_unique<TidewellProcessor>(kRate);
    std::vector<double> left(block), right(block);
    std::vector<AnalysisRow> rows;
    int64_t seen[2] = {0, 0};
    int64_t publishedAt = -static_cast<int64_t>(kRate);
    for (size_t first = 0; first < x.size(); first += block) {
        const int n = static_cast<int>(std::min<size_t>(block, x.size() - first));
        std::copy_n(x.begin() + first, n, left.begin());
        std::copy_n(x.begin() + first, n, right.begin());
        const double* inputs[2] = {left.data(), right.data()};
        double* outputs[2] = {left.data(), right.data()};
        p->ProcessBlock(inputs, outputs, n, false);
        TuningSnapshot s, published;
        p->ReadTuning(s);
        // The reader gets the newest block's snapshot, at most 40 ms after the one before.
        if (p->TakeNewestTuning(published)) {
            EXPECT_EQ(published.frames, s.frames);
            EXPECT_TRUE(std::equal(s.channels[0].profile, s.channels[0].profile + 12,
                                   published.channels[0].profile));
            EXPECT_GE(published.frames - publishedAt, static_cast<int64_t>(0.04 * kRate));
            publishedAt = published.frames;
        }
        EXPECT_LT(s.frames - publishedAt, static_cast<int64_t>(0.04 * kRate));
        for (int ch = 0; ch < 2; ++ch) {
            const ChannelTuning& c = s.channels[ch];
            EXPECT_LE(c.analyses - seen[ch], 1) << "one analysis per block at most";
            if (c.analyses > seen[ch]) {
                AnalysisRow row{ch, c.analysisFrame, {}, {}};
                std::copy(c.profile, c.profile + 12, row.profile);
                std::copy(c.firstBankAtAnalysis, c.firstBankAtAnalysis + 4, row.lines);
                rows.push_back(row);
                seen[ch] = c.analyses;
            }
        }
        EXPECT_EQ(s.frames, static_cast<int64_t>(first + n));
    }
    return rows;
}

int LargestClass(const double profile[12]) {
    int best = 0;
    for (int i = 1; i < 12; ++i) {
        if (profile[i] > profile[best]) {
            best = i;
        }
    }
    return best;
}

TEST(TuningTap, RecordsEachAnalysisAtTheSameFrameWhateverTheBlockSize) {
    const std::vector<double> x = EMajorThenAMinor();
    const std::vector<AnalysisRow> reference = Analyses(x, 64);
    ASSERT_GT(reference.size(), 60u);
    // One analysis every 255 analysis samples of 20 host samples each at 48 kHz.
    for (size_t i = 2; i < reference.size(); ++i) {
        EXPECT_EQ(reference[i].frame - reference[i - 2].frame, 255 * 20) << i;
    }
    for (int block : {333, 4096}) {
        const std::vector<AnalysisRow> rows = Analyses(x, block);
        ASSERT_EQ(rows.size(), reference.size()) << block;
        for (size_t i = 0; i < rows.size(); ++i) {
            EXPECT_EQ(rows[i].frame, reference[i].frame) << block << " " << i;
            EXPECT_TRUE(std::equal(rows[i].profile, rows[i].profile + 12, reference[i].profile));
            EXPECT_TRUE(std::equal(rows[i].lines, rows[i].lines + 4, reference[i].lines));
        }
    }
}

TEST(TuningTap, ProfilesHearTheChordAndLinesCrossfadeFromWhereTheyWere) {
    const std::vector<AnalysisRow> rows = Analyses(EMajorThenAMinor(), 512);
    const int64_t change = static_cast<int64_t>(2.0 * kRate);
    const int64_t settled = static_cast<int64_t>(0.5 * kRate); // a few analyses after a change
    bool movedAfterTheChange = false;
    const AnalysisRow* previous[2] = {nullptr, nullptr};
    for (const AnalysisRow& row : rows) {
        // The profile is mean-removed: the chord's classes stand above 0, and the loudest is
        // one of them (a class a fifth below a chord tone may stand above 0 too).
        auto hears = [&](const std::vector<int>& chord) {
            for (int pitchClass : chord) {
                EXPECT_GT(row.profile[pitchClass], 0.0) << pitchClass << " at " << row.frame;
            }
            const int loudest = LargestClass(row.profile);
            EXPECT_NE(std::find(chord.begin(), chord.end(), loudest), chord.end()) << row.frame;
        };
        if (row.frame > settled && row.frame < change) {
            hears({kE, kGSharp, kB});
        }
        if (row.frame > change + settled) {
            hears({kA, kC, kE});
        }
        // A line that the analysis moved starts its crossfade from the class it sounded.
        const AnalysisRow* before = previous[row.channel];
        for (int k = 0; before != nullptr && k < 4; ++k) {
            const LineTuning& was = before->lines[k];
            const LineTuning& now = row.lines[k];
            if (!was.fading && now.pitchClass != was.pitchClass) {
                EXPECT_TRUE(now.fading);
                EXPECT_EQ(now.fromPitchClass, was.pitchClass);
                EXPECT_EQ(now.fromRow, was.row);
                EXPECT_EQ(now.fadeIn, 0.0f);
                movedAfterTheChange = movedAfterTheChange || row.frame > change;
            }
        }
        previous[row.channel] = &row;
    }
    EXPECT_TRUE(movedAfterTheChange);
}

TEST(TuningTap, TheSecondBankIsShownAsItStandsWhetherItRunsOrNot) {
    // "Reverb Time" switched on and off, also while its crossfade runs, a reset between, then
    // off and the long silence that renews every stage.
    auto p = std::make_unique<TidewellProcessor>(kRate);
    const std::vector<double> x = EMajorThenAMinor();
    const int block = 480;
    std::vector<double> left(block), right(block);
    const int modes[] = {2, 0, 0, 4, 0, 1, 1, 0, 3, 3};
    const int soundBlocks = static_cast<int>(x.size()) / block;
    const int silentBlocks = static_cast<int>(9.0 * kRate) / block;
    for (int b = 0; b < soundBlocks + silentBlocks; ++b) {
        if (b % 11 == 0) {
            p->SetReverbTime(b < soundBlocks ? modes[(b / 11) % 10] : 0);
        }
        if (b == 150) {
            p->Reset(kRate);
        }
        for (int n = 0; n < block; ++n) {
            left[n] = right[n] = b < soundBlocks ? x[b * block + n] : 0.0;
        }
        const double* inputs[2] = {left.data(), right.data()};
        double* outputs[2] = {left.data(), right.data()};
        p->ProcessBlock(inputs, outputs, block, false);
        TuningSnapshot s;
        p->ReadTuning(s);
        for (int ch = 0; ch < 2; ++ch) {
            for (int k = 0; k < 4; ++k) {
                const LineTuning line = Inspect(*p).Network(ch).bank2[k].Tuning();
                ASSERT_TRUE(s.channels[ch].secondBank[k] == line) << b << " " << ch << " " << k;
            }
        }
    }
}

TEST(TuningTap, AtRestOneSnapshotSaysNothingSoundsUntilASettingChanges) {
    auto p = std::make_unique<TidewellProcessor>(kRate);
    const std::vector<double> x = EMajorThenAMinor();
    std::vector<double> left(4096), right(4096);
    TuningSnapshot s;
    // Whether a snapshot came from the blocks.
    auto run = [&](bool sound, int blocks) {
        for (int b = 0; b < blocks; ++b) {
            for (int n = 0; n < 4096; ++n) {
                left[n] = right[n] = sound ? x[(b * 4096 + n) % x.size()] : 0.0;
            }
            const double* inputs[2] = {left.data(), right.data()};
            double* outputs[2] = {left.data(), right.data()};
            p->ProcessBlock(inputs, outputs, 4096, false);
        }
        return p->TakeNewestTuning(s);
    };
    ASSERT_TRUE(run(true, 20));
    EXPECT_FALSE(s.atRest);
    EXPECT_NE(*std::max_element(s.channels[0].profile, s.channels[0].profile + 12), 0.0);
    ASSERT_TRUE(run(false, static_cast<int>(9.0 * kRate / 4096)));
    EXPECT_TRUE(s.atRest);
    for (const ChannelTuning& c : s.channels) {
        EXPECT_TRUE(std::all_of(c.profile, c.profile + 12, [](double v) { return v == 0.0; }));
    }
    // Resting on, nothing new; a setting made at rest shows; sound ends the rest.
    EXPECT_FALSE(run(false, 30));
    p->SetReverbTime(3);
    ASSERT_TRUE(run(false, 1));
    EXPECT_TRUE(s.atRest);
    EXPECT_TRUE(s.secondBankRuns);
    EXPECT_FALSE(run(false, 30));
    ASSERT_TRUE(run(true, 1));
    EXPECT_FALSE(s.atRest);
}

} // namespace

} // namespace tidewell
