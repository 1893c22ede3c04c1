/*
 * Compares the two-lane SoftSaturate with the scalar one bit by bit, both in the baseline build
 * and in the wide form used when the CPU supports it.
 */
#include <cmath>
#include <cstring>
#include <limits>

#include <gtest/gtest.h>

#include "engine/CpuFeatures.h"
#include "engine/Lanes.h"
#include "engine/SoftSaturate.h"

namespace tidewell {

namespace {

// Unlike ==, a byte comparison tells -0.0 from 0.0.
bool SameBits(double a, double b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// The lanes as the wide loops compile them.
TIDEWELL_WIDE_TARGET void SaturateWide(const Lanes* input, Lanes* result) {
    *result = SoftSaturate(*input);
}

void ExpectScalarSaturation(double input, double result) {
    const double expected = SoftSaturate(input);
    // A NaN may carry different bits, so being NaN is enough.
    if (std::isnan(expected)) {
        EXPECT_TRUE(std::isnan(result)) << input;
    } else {
        EXPECT_TRUE(SameBits(result, expected)) << input << " -> " << result;
    }
}

TEST(SoftSaturateLanes, GiveTheScalarBitsInEveryLaneForEveryKindOfInput) {
    const double inf = std::numeric_limits<double>::infinity();
    const double inputs[] = {0.0,       -0.0,     1e-310,
                             -1e-310,   0.5,      -0.5,
                             1.0,       -4.0,     999999.9,
                             -999999.9, 1e6,      -1e6,
                             1e6 + 1,   -1e6 - 1, 1e40,
                             -1e40,     1e300,    -1e300,
                             inf,       -inf,     std::numeric_limits<double>::quiet_NaN()};
    for (double x : inputs) {
        // All 441 ordered pairs of the 21 inputs run, so a lane that holds a huge value or a NaN
        // is seen beside neighbours that do not.
        for (double other : inputs) {
            const Lanes lanes = SoftSaturate(Lanes{x, other});
            ExpectScalarSaturation(x, lanes[0]);
            ExpectScalarSaturation(other, lanes[1]);
            // Code built for wide vectors may use instructions that an older CPU lacks, so it runs
            // only after this check.
            if (CpuRunsWideVectors()) {
                const Lanes in = Lanes{other, x};
                Lanes wide;
                SaturateWide(&in, &wide);
                ExpectScalarSaturation(other, wide[0]);
                ExpectScalarSaturation(x, wide[1]);
            }
        }
    }
}

} // namespace

} // namespace tidewell
