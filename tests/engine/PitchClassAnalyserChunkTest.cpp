// Taking already filtered samples in chunks of any length gives exactly what feeding the same
// samples one at a time gives: the sample that completes each analysis, the profile's bits and
// the forecast of the next analysis after every chunk, across rate changes that leave the
// phase above the new decimation.
#include "engine/PitchClassAnalyser.h"

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "SignalTools.h"

namespace tidewell {

namespace {

struct RateStep {
    long atSample; // applied before the first chunk that starts at or after it
    double rate;
};

struct ChunkCase {
    const char* name;
    std::vector<RateStep> steps;
    std::vector<int> chunks; // lengths, used in turn
    long samples;
};

const ChunkCase kChunkCases[] = {
    {"48k, chunks around the decimation", {{0, 48000.0}}, {1, 19, 20, 21, 40, 7, 64}, 16000},
    {"44.1k, long chunks", {{0, 44100.0}}, {512, 4096, 255, 5100}, 30000},
    {"96k to 48k mid-phase", {{0, 96000.0}, {10237, 48000.0}}, {13, 40, 39, 41, 1}, 26000},
    {"384k to 192k to 44.1k",
     {{0, 384000.0}, {41011, 192000.0}, {62003, 44100.0}},
     {160, 161, 159, 80, 3},
     80000},
};

double Input(long n) {
    return 0.6 * std::sin(2 * kTestPi * 0.0091 * n) + 0.3 * std::sin(2 * kTestPi * 0.0007 * n);
}

TEST(PitchClassAnalyserChunks, FilteredChunksMatchSampleBySampleProcessing) {
    for (const ChunkCase& c : kChunkCases) {
        SCOPED_TRACE(c.name);
        auto bySample = std::make_unique<PitchClassAnalyser>();
        auto byChunk = std::make_unique<PitchClassAnalyser>();
        size_t nextStep = 0;
        size_t nextChunk = 0;
        int analyses = 0;
        std::vector<double> filtered;
        for (long first = 0; first < c.samples;) {
            while (nextStep < c.steps.size() && c.steps[nextStep].atSample <= first) {
                bySample->SetSampleRate(c.steps[nextStep].rate);
                byChunk->SetSampleRate(c.steps[nextStep].rate);
                ++nextStep;
            }
            const int count = c.chunks[nextChunk++ % c.chunks.size()];
            double expectedProfile[12] = {};
            long expectedAt = -1;
            Biquad* sections = byChunk->InputFilters();
            filtered.assign(count, 0.0);
            for (int j = 0; j < count; ++j) {
                const double x = Input(first + j);
                filtered[j] = sections[2].Process(sections[1].Process(sections[0].Process(x)));
                bool ready = false;
                bySample->ProcessSample(x, ready, expectedProfile);
                ASSERT_FALSE(ready && expectedAt >= 0) << "two analyses in one chunk";
                expectedAt = ready ? j : expectedAt;
            }
            double profile[12] = {};
            int at = byChunk->TakeFiltered(filtered.data(), 1, count, profile);
            ASSERT_EQ(at, expectedAt) << "chunk at " << first;
            if (at >= 0) {
                ++analyses;
                EXPECT_EQ(std::memcmp(profile, expectedProfile, sizeof profile), 0);
                ASSERT_EQ(
                    byChunk->TakeFiltered(filtered.data() + at + 1, 1, count - at - 1, profile),
                    -1);
            }
            ASSERT_EQ(byChunk->SamplesThroughNextAnalysis(), bySample->SamplesThroughNextAnalysis())
                << "after chunk at " << first;
            first += count;
        }
        EXPECT_GE(analyses, 3);
    }
}

} // namespace

} // namespace tidewell
