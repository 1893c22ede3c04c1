/*
 * Checks the two steps between a host rate and a base rate that is lower by a factor: Decimate
 * gives one wet sample per factor frames, and Interpolate takes zeros in between.
 * RateConverterLanes works for two converters at once: Begin loads their state, End stores one
 * lane's state back, and between the two calls the lanes object holds what is current.
 */
#include "engine/RateConverter.h"

#include <cstring>
#include <vector>

#include <gtest/gtest.h>

namespace tidewell {

namespace {

// With factor 4, Decimate returns true on frames 3, 7 and 11 of the twelve run here.
TEST(RateConverter, FirstWetSampleComesAtFrameFactorMinusOne) {
    for (int factor : {2, 4, 8}) {
        RateConverter converter;
        converter.SetRates(48000.0 * factor, factor);
        RateConverterLanes lanes;
        lanes.Begin(converter, converter);
        for (int frame = 0; frame < 3 * factor; ++frame) {
            Lanes wet;
            EXPECT_EQ(lanes.Decimate(Splat(0.0), wet), frame % factor == factor - 1)
                << "factor " << factor << " frame " << frame;
        }
    }
}

TEST(RateConverter, ZeroStuffedConstantSettlesBackToTheConstant) {
    for (int factor : {2, 4, 8}) {
        RateConverter converter;
        converter.SetRates(48000.0 * factor, factor);
        RateConverterLanes lanes;
        lanes.Begin(converter, converter);
        Lanes y = Splat(0.0);
        for (int n = 0; n < 20000; ++n) {
            Lanes wet;
            const bool taken = lanes.Decimate(Splat(0.0), wet);
            // One frame in factor carries 0.7, so the mean fed in is 0.7 / factor, 0.0875 for 8;
            // reaching 0.7 needs the interpolator to make up the factor.
            y = lanes.Interpolate(Splat(taken ? 0.7 : 0.0));
        }
        // What remains is the image at the base rate, far below the cut-off's stop band.
        EXPECT_NEAR(y[0], 0.7, 0.7e-3) << factor;
        EXPECT_NEAR(y[1], 0.7, 0.7e-3) << factor;
    }
}

// Each lane's decimated and interpolated values of a run of frames, as bits.
std::vector<double> Render(RateConverter& left, RateConverter& right, int from, int to) {
    RateConverterLanes lanes;
    lanes.Begin(left, right);
    std::vector<double> values;
    for (int n = from; n < to; ++n) {
        const Lanes input = Lanes{0.5 * ((n % 37) - 18), 0.1 * ((n % 11) - 5)};
        // Zeroed on each frame because it is recorded even when Decimate takes nothing.
        Lanes wet = Splat(0.0);
        const bool taken = lanes.Decimate(input, wet);
        const Lanes y = lanes.Interpolate(taken ? wet : Splat(0.0));
        values.insert(values.end(), {wet[0], wet[1], y[0], y[1]});
    }
    lanes.End(0, left);
    lanes.End(1, right);
    return values;
}

TEST(RateConverter, StretchesResumeFromTheStoredStateInEachLane) {
    RateConverter wholeLeft, wholeRight, splitLeft, splitRight;
    for (RateConverter* converter : {&wholeLeft, &wholeRight, &splitLeft, &splitRight}) {
        converter->SetRates(192000.0, 4);
    }
    const std::vector<double> whole = Render(wholeLeft, wholeRight, 0, 301);
    // 137 is 4 * 34 + 1, so the split falls inside a decimation period and the phase has to carry
    // over as well as the filter state.
    std::vector<double> split = Render(splitLeft, splitRight, 0, 137);
    const std::vector<double> rest = Render(splitLeft, splitRight, 137, 301);
    split.insert(split.end(), rest.begin(), rest.end());
    ASSERT_EQ(whole.size(), split.size());
    EXPECT_EQ(std::memcmp(whole.data(), split.data(), whole.size() * sizeof(double)), 0);
    EXPECT_EQ(splitLeft.DecimationPhase(), wholeLeft.DecimationPhase());
}

} // namespace

} // namespace tidewell
