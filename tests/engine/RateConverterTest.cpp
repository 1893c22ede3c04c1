#include "engine/RateConverter.h"

#include <gtest/gtest.h>

namespace tidewell {

namespace {

TEST(RateConverter, FirstWetSampleComesAtFrameFactorMinusOne) {
    for (int factor : {1, 2, 4, 8}) {
        RateConverter converter;
        converter.SetRates(48000.0 * factor, factor);
        for (int frame = 0; frame < 3 * factor; ++frame) {
            EXPECT_EQ(converter.TakeWetSample(), frame % factor == factor - 1)
                << "factor " << factor << " frame " << frame;
        }
    }
}

TEST(RateConverter, ZeroStuffedConstantSettlesBackToTheConstant) {
    for (int factor : {2, 4, 8}) {
        RateConverter converter;
        converter.SetRates(48000.0 * factor, factor);
        double y = 0.0;
        for (int n = 0; n < 20000; ++n) {
            y = converter.Interpolate(converter.TakeWetSample() ? 0.7 : 0.0);
        }
        // What remains is the image at the base rate, far below the cut-off's stop band.
        EXPECT_NEAR(y, 0.7, 0.7e-3) << factor;
    }
}

TEST(RateConverter, FactorOneRunsNoFilter) {
    RateConverter converter;
    converter.SetRates(48000.0, 1);
    EXPECT_EQ(converter.AntiAlias(0.3), 0.3);
    EXPECT_EQ(converter.Interpolate(-0.4), -0.4);
    EXPECT_TRUE(converter.TakeWetSample());
}

} // namespace

} // namespace tidewell
