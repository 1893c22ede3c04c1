/*
 * Checks the scalar SoftSaturate against reference values, against tanh on a fine grid, and at
 * inputs large enough to overflow.
 */
#include "engine/SoftSaturate.h"

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

namespace tidewell {

namespace {

TEST(SoftSaturate, MatchesReferenceValuesAndIsOdd) {
    const struct {
        double x, y, tolerance;
    } cases[] = {{0.0, 0.0, 0.0},      {0.5, 0.46214, 5e-6}, {1.0, 0.76169, 5e-6},
                 {2.0, 0.96386, 5e-6}, {4.0, 0.99929, 5e-6}, {10.0, 0.99999943, 5e-9}};
    // The references are the function's own values, not those of tanh: tanh(2) is about 0.96403,
    // outside 5e-6 of 0.96386.
    for (const auto& c : cases) {
        EXPECT_NEAR(SoftSaturate(c.x), c.y, c.tolerance) << c.x;
        // Negation has to be exact, with no tolerance.
        EXPECT_EQ(SoftSaturate(-c.x), -SoftSaturate(c.x)) << c.x;
    }
}

TEST(SoftSaturate, StaysCloseToTanhAndInsideTheUnitInterval) {
    for (double x = -20.0; x <= 20.0; x += 0.001) {
        const double y = SoftSaturate(x);
        EXPECT_LE(std::fabs(y - std::tanh(x)), 0.00085) << x;
        EXPECT_LE(std::fabs(y), 1.0) << x;
    }
}

TEST(SoftSaturate, HugeInputsGivePlusOrMinusOneInsteadOfNaN) {
    // Below 1e6 the rational form itself already rounds to exactly 1.
    EXPECT_EQ(SoftSaturate(999999.0), 1.0);
    EXPECT_EQ(SoftSaturate(1e5), 1.0);
    // 1e300 squared already overflows to infinity, and infinity divided by infinity is NaN, which
    // is why such inputs need an answer of their own.
    const double huge[] = {1e6,
                           6e38,
                           1e39,
                           1e300,
                           std::numeric_limits<double>::max(),
                           std::numeric_limits<double>::infinity()};
    for (double x : huge) {
        EXPECT_EQ(SoftSaturate(x), 1.0) << x;
        EXPECT_EQ(SoftSaturate(-x), -1.0) << x;
    }
}

} // namespace

} // namespace tidewell
