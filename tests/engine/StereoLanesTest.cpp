/*
 * Holds SoftSaturateLanes, two doubles wide, and SoftSaturateQuad, four wide, to the exact results
 * of the scalar SoftSaturate.
 */
#include "engine/StereoLanes.h"

#include <cmath>
#include <cstring>
#include <limits>

#include <gtest/gtest.h>

#include "engine/CpuFeatures.h"
#include "engine/SoftSaturate.h"

namespace tidewell {

namespace {

// Compares representations, so 0.0 and -0.0 count as different; NaN is dealt with by the caller.
bool SameBits(double a, double b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// The wide form, compiled as the wide loops compile it (through pointers: a 256-bit value passed
// between wide and baseline code changes registers.)
TIDEWELL_WIDE_TARGET void SaturateWide(const Quad* input, Quad* result) {
    *result = SoftSaturateQuad(*input);
}

void ExpectScalarSaturation(double input, double result) {
    const double expected = SoftSaturate(input);
    // For NaN only the kind of result is compared, since sign and payload may differ between the
    // scalar and vector paths.
    if (std::isnan(expected)) {
        EXPECT_TRUE(std::isnan(result)) << input;
    } else {
        EXPECT_TRUE(SameBits(result, expected)) << input << " -> " << result;
    }
}

TEST(StereoLanes, SaturatorsGiveTheScalarBitsInEveryLaneForEveryKindOfInput) {
    const double inf = std::numeric_limits<double>::infinity();
    const double inputs[] = {0.0,       -0.0,     1e-310,
                             -1e-310,   0.5,      -0.5,
                             1.0,       -4.0,     999999.9,
                             -999999.9, 1e6,      -1e6,
                             1e6 + 1,   -1e6 - 1, 1e40,
                             -1e40,     1e300,    -1e300,
                             inf,       -inf,     std::numeric_limits<double>::quiet_NaN()};
    // The nested loops put each input beside each other one and beside itself, in both orders, so
    // a selection made for one lane cannot leak into the next unseen.
    for (double x : inputs) {
        for (double other : inputs) {
            const Lanes lanes = SoftSaturateLanes(Lanes{x, other});
            ExpectScalarSaturation(x, lanes[0]);
            ExpectScalarSaturation(other, lanes[1]);
            // The wide form, with the pair in both halves in either order.
            if (CpuRunsWideVectors()) {
                // Each value stands in an even and in an odd position, once in each 128-bit half.
                const Quad in = Quad{other, x, x, other};
                Quad wide;
                SaturateWide(&in, &wide);
                ExpectScalarSaturation(other, wide[0]);
                ExpectScalarSaturation(x, wide[1]);
                ExpectScalarSaturation(x, wide[2]);
                ExpectScalarSaturation(other, wide[3]);
            }
        }
    }
}

} // namespace

} // namespace tidewell
