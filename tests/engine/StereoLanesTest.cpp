#include "engine/StereoLanes.h"

#include <cmath>
#include <cstring>
#include <limits>

#include <gtest/gtest.h>

#include "engine/SoftSaturate.h"

namespace {

bool SameBits(double a, double b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

TEST(StereoLanes, SaturatorGivesTheScalarBitsInBothLanesForEveryKindOfInput) {
    const double inf = std::numeric_limits<double>::infinity();
    const double inputs[] = {0.0,       -0.0,     1e-310,
                             -1e-310,   0.5,      -0.5,
                             1.0,       -4.0,     999999.9,
                             -999999.9, 1e6,      -1e6,
                             1e6 + 1,   -1e6 - 1, 1e40,
                             -1e40,     1e300,    -1e300,
                             inf,       -inf,     std::numeric_limits<double>::quiet_NaN()};
    for (double x : inputs) {
        for (double other : inputs) {
            const Lanes r = SoftSaturateLanes(Lanes{x, other});
            const double expected0 = SoftSaturate(x);
            const double expected1 = SoftSaturate(other);
            if (std::isnan(expected0)) {
                EXPECT_TRUE(std::isnan(r[0])) << x;
            } else {
                EXPECT_TRUE(SameBits(r[0], expected0)) << x << " -> " << r[0];
            }
            if (std::isnan(expected1)) {
                EXPECT_TRUE(std::isnan(r[1])) << other;
            } else {
                EXPECT_TRUE(SameBits(r[1], expected1)) << other << " -> " << r[1];
            }
        }
    }
}

} // namespace
