/*
 * Checks the analyser's forecast of how many samples remain until its next result. A first pass
 * feeds samples one at a time, noting the forecast before each and the indices where a result was
 * ready; a second pass compares the two, since the truth is known only afterwards.
 */
#include "engine/PitchClassAnalyser.h"

#include <memory>
#include <vector>

#include <gtest/gtest.h>

namespace tidewell {

namespace {

// A rate change after some samples: the decimation may drop below the running phase.
struct RateStep {
    long atSample;
    double rate;
};

struct ForecastCase {
    const char* name;
    // Must be in strictly ascending order of atSample: the loop waits for one step at a time, and
    // a step whose sample has passed would block those after it.
    std::vector<RateStep> steps;
    long samples;
};

const ForecastCase kForecastCases[] = {
    {"48k", {{0, 48000.0}}, 11000},
    {"44.1k to 384k to 96k", {{0, 44100.0}, {3001, 384000.0}, {9017, 96000.0}}, 40000},
    {"192k to 48k mid-phase", {{0, 192000.0}, {20437, 48000.0}}, 30000},
    {"unknown rate keeps decimation", {{0, 96000.0}, {777, 32000.0}}, 21000},
};

TEST(AnalysisForecast, CountsExactlyTheSamplesThroughTheNextAnalysisAfterAnyRateChange) {
    for (const ForecastCase& c : kForecastCases) {
        SCOPED_TRACE(c.name);
        auto analyser = std::make_unique<PitchClassAnalyser>();
        std::vector<int> forecast;
        std::vector<long> readyAt;
        size_t step = 0;
        double profile[12];
        for (long n = 0; n < c.samples; ++n) {
            if (step < c.steps.size() && c.steps[step].atSample == n) {
                analyser->SetSampleRate(c.steps[step++].rate);
            }
            // Taken after any rate change but before the sample is processed, so the count
            // includes the current sample.
            forecast.push_back(analyser->SamplesThroughNextAnalysis());
            bool ready = false;
            analyser->ProcessSample(n * 1e-4, ready, profile);
            if (ready) {
                readyAt.push_back(n);
            }
        }
        ASSERT_GE(readyAt.size(), 2u);
        size_t next = 0;
        long checked = 0;
        for (long n = 0; n <= readyAt.back(); ++n) {
            while (readyAt[next] < n) {
                ++next;
            }
            // A forecast holds while the rate stays as it is.
            bool rateChanges = false;
            for (const RateStep& r : c.steps) {
                rateChanges = rateChanges || (r.atSample > n && r.atSample <= readyAt[next]);
            }
            if (!rateChanges) {
                // With a result at sample 99, the forecast at 90 must be 10, and at 99 itself 1.
                ASSERT_EQ(forecast[n], readyAt[next] - n + 1) << "sample " << n;
                ++checked;
            }
        }
        // Keeps the skipped stretches from leaving the test with little to compare.
        EXPECT_GT(checked, c.samples / 3);
    }
}

} // namespace

} // namespace tidewell
