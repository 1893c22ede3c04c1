#include "engine/ToneFilter.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <ostream>

#include <gtest/gtest.h>

#include "SignalTools.h"
#include "engine/ToneFilterLanes.h"

namespace tidewell {

namespace {

// One tone filter run sample by sample the way the processor runs it (in both lanes).
class SingleToneFilter {
public:
    explicit SingleToneFilter(double baseRate) { filter.SetBaseRate(baseRate); }
    void SetBaseRate(double rate) { filter.SetBaseRate(rate); }
    const ToneFilter& Filter() const { return filter; }

    double Process(double x) {
        ToneFilterLanes::RecentOutputs recent = lanes->Begin(filter, filter);
        const Lanes y = lanes->Tick(0, Splat(x), recent);
        lanes->End(0, 1, filter);
        return y[0];
    }

private:
    ToneFilter filter;
    std::unique_ptr<ToneFilterLanes> lanes = std::make_unique<ToneFilterLanes>();
};

struct ResponsePoint {
    int rate;
    double frequency;
    double gainDb;
    double tolerance; // 0.1 dB where the figure is given to a tenth, 0.5 dB where to a whole dB
};

// Names the case by its rate and frequency (gtest would print the struct's bytes, padding
// included, which differ from build to build).
void PrintTo(const ResponsePoint& point, std::ostream* out) {
    *out << point.rate << " Hz rate, " << point.frequency << " Hz";
}

class ToneFilterResponse : public testing::TestWithParam<ResponsePoint> {};

TEST_P(ToneFilterResponse, MatchesTheDesignCurve) {
    const ResponsePoint& p = GetParam();
    SingleToneFilter filter(p.rate);
    const double measured =
        MeasureGainDb([&](double x) { return filter.Process(x); }, p.frequency, p.rate);
    EXPECT_NEAR(measured, p.gainDb, p.tolerance) << p.rate << " Hz, " << p.frequency << " Hz";
}

INSTANTIATE_TEST_SUITE_P(
    BothCoefficientSets, ToneFilterResponse,
    testing::Values(ResponsePoint{48000, 100, -0.1, 0.1}, ResponsePoint{48000, 1000, 0.6, 0.1},
                    ResponsePoint{48000, 2000, 3.3, 0.1}, ResponsePoint{48000, 2500, 4.2, 0.1},
                    ResponsePoint{48000, 5000, -0.6, 0.1}, ResponsePoint{48000, 6000, -6.9, 0.1},
                    ResponsePoint{48000, 7000, -16, 0.5}, ResponsePoint{48000, 8000, -28, 0.5},
                    ResponsePoint{48000, 20000, -49, 0.5}, ResponsePoint{44100, 100, 0.3, 0.1},
                    ResponsePoint{44100, 1000, -0.3, 0.1}, ResponsePoint{44100, 2500, 3.1, 0.1},
                    ResponsePoint{44100, 7000, -16.5, 0.1}, ResponsePoint{44100, 8000, -32, 0.5},
                    ResponsePoint{44100, 20000, -47, 0.5}));

TEST(ToneFilter, SwitchingTheCoefficientSetKeepsTheHistories) {
    SingleToneFilter switched(48000.0), fresh(48000.0);
    for (int n = 0; n < 100; ++n) {
        switched.Process(n % 7 == 0 ? 1.0 : -0.25);
    }
    switched.SetBaseRate(44100.0);
    fresh.SetBaseRate(44100.0);
    EXPECT_EQ(switched.Filter().CoefficientSet(), 1);
    EXPECT_NE(switched.Process(0.0), 0.0);
    EXPECT_EQ(fresh.Process(0.0), 0.0);
    switched.SetBaseRate(96000.0); // any rate but 44100 selects the 48000 Hz set
    EXPECT_EQ(switched.Filter().CoefficientSet(), 0);
}

TEST(ToneFilter, NewestOutputsLastStaysWithinRoundingOfTheDirectSum) {
    // The recursion adds the inputs' and the older outputs' terms oldest first and the three
    // newest outputs' terms last; summed in index order (the direct form), the outputs may differ
    // only in the last bits. Chords of decaying sawtooth partials with noise bursts, ten seconds
    // of each coefficient set.
    for (const double rate : {48000.0, 44100.0}) {
        SCOPED_TRACE(testing::Message() << rate << " Hz");
        SingleToneFilter filter(rate);
        const int set = filter.Filter().CoefficientSet();
        const double* b = ToneFilter::FeedForwardCoefficients(set);
        const double* a = ToneFilter::FeedBackCoefficients(set);
        double x[ToneFilter::kOrder + 1] = {};
        double y[ToneFilter::kOrder] = {};
        unsigned noise = 1;
        double largest = 0.0, peak = 0.0;
        for (int n = 0; n < static_cast<int>(10 * rate); ++n) {
            const int chord = n / static_cast<int>(rate / 2);
            double input = 0.0;
            for (int partial = 1; partial <= 3; ++partial) {
                const int period = 40 + 17 * ((chord + partial) % 5) * partial;
                input += (static_cast<double>(n % period) / period - 0.5) / partial;
            }
            input *= std::exp(-4.0 * (n % static_cast<int>(rate / 2)) / rate);
            noise = noise * 1664525u + 1013904223u;
            if (chord % 3 == 2) {
                input += (static_cast<double>(noise >> 8) / (1u << 24) - 0.5) * 0.5;
            }
            for (int i = ToneFilter::kOrder; i >= 1; --i) {
                x[i] = x[i - 1];
            }
            x[0] = input;
            double feedForward = 0.0;
            for (int i = 0; i <= ToneFilter::kOrder; ++i) {
                feedForward += b[i] * x[i];
            }
            double feedBack = 0.0;
            for (int i = 0; i < ToneFilter::kOrder; ++i) {
                feedBack += a[i] * y[i];
            }
            for (int i = ToneFilter::kOrder - 1; i >= 1; --i) {
                y[i] = y[i - 1];
            }
            y[0] = feedBack + feedForward;
            const double direct = 0.3 * y[0];
            const double actual = filter.Process(input);
            largest = std::max(largest, std::fabs(actual - direct));
            peak = std::max(peak, std::fabs(direct));
        }
        EXPECT_GT(peak, 0.1);
        EXPECT_LE(largest, 1e-14 * peak);
    }
}

} // namespace

} // namespace tidewell
