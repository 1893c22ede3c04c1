/*
 * Compares the wide sample copies with the plain ones, bit by bit, in both directions between
 * double and float. The last argument of each conversion picks the copy, so both run on the same
 * source and fill separate buffers. The values include ones that change under narrowing, and the
 * counts and offsets vary where the eight-sample passes begin and end.
 */
#include "plugin/SampleConversion.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

namespace tidewell {

namespace {

template <typename T>
bool SameBits(T a, T b) {
    // Comparing with == would take 0.0 and -0.0 as equal and a NaN as different from itself;
    // comparing bytes gets both right.
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// Values that round, overflow, underflow into subnormals, and the special ones.
std::vector<double> DoubleCases() {
    const double inf = std::numeric_limits<double>::infinity();
    // As floats, 1e-40 is subnormal, 1e-50 becomes zero, 3e38 still fits and 4e38 becomes
    // infinity.
    std::vector<double> v = {0.0,    -0.0,  1.0,    -1.0,         0.1,       1.0 / 3.0, 1e-40,
                             -1e-40, 1e-50, 1e-310, -1e-310,      3e38,      4e38,      -4e38,
                             1e300,  inf,   -inf,   std::nan(""), 0.5 + 1e-9};
    for (int i = 0; i < 37; ++i) {
        v.push_back(std::sin(i * 1.7) * std::pow(10.0, i % 9 - 4));
    }
    return v;
}

TEST(SampleConversion, WideCopyGivesThePlainBitsForAnyCountAndValue) {
    if (!SampleConversion::RunsWide()) {
        GTEST_SKIP() << "no wide copy on this processor or build";
    }
    const std::vector<double> doubles = DoubleCases();
    std::vector<float> floats(doubles.size());
    for (size_t i = 0; i < doubles.size(); ++i) {
        floats[i] = static_cast<float>(doubles[i]);
    }
    // Counts below, at and past the eight-sample passes, and the whole set at odd offsets.
    for (int count : {0, 1, 7, 8, 9, 15, 16, static_cast<int>(doubles.size())}) {
        for (int offset : {0, 1, 3}) {
            // The set has 19 + 37 = 56 values, so the full count fits only at offset 0; the
            // smaller counts run at all three offsets.
            if (offset + count > static_cast<int>(doubles.size())) {
                continue;
            }
            // The extra element holds -7 and shows a write past the end; it also keeps the buffers
            // from being empty when count is 0.
            std::vector<float> plainFloats(count + 1, -7.0f), wideFloats(count + 1, -7.0f);
            SampleConversion::DoublesToFloats(doubles.data() + offset, plainFloats.data(), count,
                                              false);
            SampleConversion::DoublesToFloats(doubles.data() + offset, wideFloats.data(), count,
                                              true);
            std::vector<double> plainDoubles(count + 1, -7.0), wideDoubles(count + 1, -7.0);
            SampleConversion::FloatsToDoubles(floats.data() + offset, plainDoubles.data(), count,
                                              false);
            SampleConversion::FloatsToDoubles(floats.data() + offset, wideDoubles.data(), count,
                                              true);
            for (int i = 0; i <= count; ++i) { // one past the end: untouched
                EXPECT_TRUE(SameBits(plainFloats[i], wideFloats[i]))
                    << "narrowing, count " << count << " offset " << offset << " at " << i;
                EXPECT_TRUE(SameBits(plainDoubles[i], wideDoubles[i]))
                    << "widening, count " << count << " offset " << offset << " at " << i;
            }
            // The loop proves only that both copies agree at this index. Checking the mark itself
            // rules out that both wrote there.
            EXPECT_EQ(wideFloats[count], -7.0f);
            EXPECT_EQ(wideDoubles[count], -7.0);
        }
    }
}

} // namespace

} // namespace tidewell
