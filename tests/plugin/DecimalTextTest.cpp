/*
 * Checks that turning a double into decimal text rounds ties away from zero, even when the value
 * arrives slightly off through a float or a 0..1 form, and that rounding to a number agrees with
 * the text.
 */
#include "plugin/DecimalText.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace tidewell {

namespace {

// At most 31 characters come back, so the 1e300 case compares just the first two.
std::string Text(double value, int decimals) {
    char out[32];
    FormatDecimals(value, decimals, out, sizeof(out));
    return out;
}

// Each value as a double, as the float an LV2 control port carries it in, and as it comes back
// from a 0..100 parameter's 0..1 form: every form reads the same.
TEST(DecimalText, EveryFormOfAValueReadsTheSameAndTiesRoundAwayFromZero) {
    const struct {
        double value;
        const char* text;
    } cases[] = {
        {45.625, "45.63"},  {42.421875, "42.42"}, {0.005, "0.01"},    {0.015, "0.02"},
        {0.025, "0.03"},    {99.995, "100.00"},   {30.0, "30.00"},    {0.0, "0.00"},
        {100.0, "100.00"},  {45.63, "45.63"},     {45.6249, "45.62"}, {12.345, "12.35"},
        {0.004999, "0.00"}, {33.3333, "33.33"},   {66.6666, "66.67"},
    };
    for (const auto& c : cases) {
        // As a float, 0.005 is about 0.00499999989, just under the tie, yet must read 0.01, while
        // 0.004999 must stay 0.00: any tolerance has to fit between them.
        const double forms[] = {c.value, static_cast<float>(c.value), (c.value / 100.0) * 100.0};
        for (const double form : forms) {
            EXPECT_EQ(Text(form, 2), c.text) << "value " << c.value << " as " << form;
        }
    }
}

TEST(DecimalText, SignsDecimalsAndNonFiniteValues) {
    EXPECT_EQ(Text(-45.625, 2), "-45.63");
    EXPECT_EQ(Text(-0.001, 2), "0.00") << "no negative zero";
    EXPECT_EQ(Text(2.5, 0), "3");
    EXPECT_EQ(Text(0.0625, 3), "0.063");
    EXPECT_EQ(Text(1.0000005, 6), "1.000001");
    EXPECT_EQ(Text(1e300, 2).substr(0, 2), "10") << "too large to count in units";
    EXPECT_EQ(Text(std::numeric_limits<double>::infinity(), 2), "inf");
    char small[4];
    // Four bytes hold three characters and the terminator, so "310.00" loses its ".00".
    FormatDecimals(310.0, 2, small, sizeof(small));
    EXPECT_STREQ(small, "310") << "cut to the buffer";
}

TEST(DecimalText, RoundingMatchesTheText) {
    for (const double v : {45.625, 42.421875, 0.005, 309.995, 0.0, 12.3449}) {
        EXPECT_EQ(Text(RoundToDecimals(v, 2), 2), Text(v, 2)) << v;
        // Exact comparison: rounding an already rounded value must not move it by even one bit.
        EXPECT_EQ(RoundToDecimals(RoundToDecimals(v, 2), 2), RoundToDecimals(v, 2)) << v;
    }
    EXPECT_EQ(RoundToDecimals(45.625, 2), 45.63);
    EXPECT_EQ(RoundToDecimals(42.421875, 2), 42.42);
    EXPECT_EQ(RoundToDecimals(-0.005, 2), -0.01);
    // NaN compares unequal to itself, so EXPECT_EQ could not check this.
    EXPECT_TRUE(std::isnan(RoundToDecimals(std::nan(""), 2)));
}

} // namespace

} // namespace tidewell
