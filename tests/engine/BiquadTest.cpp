/*
 * Measures the filter's gain with test tones at, below and above the cut-off, then checks a
 * coefficient and the state variables directly. Each gain comes from a newly designed filter, so
 * no measurement inherits another's state.
 */
#include "engine/Biquad.h"

#include <gtest/gtest.h>

#include "SignalTools.h"

namespace tidewell {

namespace {

double GainDb(Biquad::Kind kind, double cutOff, double frequency, int rate) {
    Biquad filter;
    filter.Design(kind, cutOff, rate);
    return MeasureGainDb([&](double x) { return filter.Process(x); }, frequency, rate);
}

TEST(Biquad, LowPassPassesLowsAndIsThreeDecibelsDownAtItsCutOff) {
    EXPECT_NEAR(GainDb(Biquad::kLowPass, 7000.0, 100.0, 48000), 0.0, 0.01);
    EXPECT_NEAR(GainDb(Biquad::kLowPass, 7000.0, 7000.0, 48000), -3.01, 0.05);
    EXPECT_LT(GainDb(Biquad::kLowPass, 7000.0, 20000.0, 48000), -20.0);
}

TEST(Biquad, HighPassBlocksLowsAndPassesHighs) {
    EXPECT_NEAR(GainDb(Biquad::kHighPass, 60.0, 60.0, 48000), -3.01, 0.05);
    // A second-order slope falls with the square of the frequency ratio: 10 Hz is a sixth of 60
    // Hz, so the gain is about 1/36, or -31 dB.
    EXPECT_LT(GainDb(Biquad::kHighPass, 60.0, 10.0, 48000), -30.0);
    EXPECT_NEAR(GainDb(Biquad::kHighPass, 60.0, 5000.0, 48000), 0.0, 0.01);
}

TEST(Biquad, DesignUsesTheLiteralConstantsAndClearsState) {
    Biquad filter;
    filter.DesignLowPass(1000.0, 48000.0);
    // Leaves something in the state for the second design to clear.
    filter.Process(1.0);
    filter.DesignLowPass(1000.0, 48000.0);
    EXPECT_EQ(filter.w0, 0.0);
    EXPECT_EQ(filter.w1, 0.0);
    EXPECT_EQ(filter.w2, 0.0);
    // With 1/sqrt(2) instead of 0.707 the DC gain would still be 1 but b1 would differ.
    const double K = filter.k;
    const double d = 0.707 * K * K + K + 0.707;
    EXPECT_DOUBLE_EQ(filter.b1, (K * K + K * K) * 0.707 / d);
    EXPECT_EQ(filter.kind, Biquad::kLowPass);
}

} // namespace

} // namespace tidewell
