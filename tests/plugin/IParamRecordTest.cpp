/*
 * Pins down how a parameter record is defined, turned into text and converted between plain values
 * and the host's normalized 0 to 1 range. A record is first given its type, range, step and curve
 * by one of the Define calls, and the later calls work from those. The two ways in differ:
 * SetValue limits at both ends and ignores NaN, while SetFromNormalized limits at the top alone.
 * Whole-number records round on both ways in, but formatting truncates through the same kind of
 * conversion that TruncToInt is tested for.
 */
#include "plugin/IParamRecord.h"
#include "plugin/SafeConvert.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>

namespace tidewell {

namespace {

const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

std::string Formatted(const IParamRecord& param, double plain) {
    char out[kParamTextSize];
    // The buffer starts full of non-zero bytes, so the text ends correctly only if FormatValue
    // writes its own terminator.
    std::memset(out, 'x', sizeof(out));
    param.FormatValue(plain, out);
    return out;
}

TEST(ParamDefinition, PrecisionFollowsTheStep) {
    const struct {
        double step;
        int precision;
    } cases[] = {{1.0, 0}, {0.5, 1}, {0.01, 2}, {0.25, 2}, {0.001, 3}, {1e-7, 6}, {2.0, 0}};
    // The precision is the number of decimals needed to write the step, so 0.25 needs 2. It stops
    // at 6, which is why 1e-7 does not give 7.
    for (const auto& c : cases) {
        IParamRecord param;
        param.DefineDouble("p", 0, 0, 10, c.step, "", 1.0);
        EXPECT_EQ(param.Precision(), c.precision) << "step " << c.step;
    }
}

TEST(ParamDefinition, MaxIsAtLeastOneStepAboveMin) {
    IParamRecord param;
    // The range 0 to 0.5 is narrower than the step of 1, so the maximum is raised to 0 + 1.
    param.DefineDouble("p", 0, 0, 0.5, 1, "", 1.0);
    EXPECT_EQ(param.Max(), 1.0);
}

TEST(ParamDefinition, ZeroCurveKeepsTheEarlierExponent) {
    IParamRecord param;
    param.SetCurve(2.0);
    // A curve of 0 in the definition means "leave the exponent alone", so the 2.0 set before
    // survives; 3.0 below replaces it.
    param.DefineDouble("p", 0, 0, 100, 1, "", 0.0);
    EXPECT_EQ(param.Curve(), 2.0);
    param.DefineDouble("p", 0, 0, 100, 1, "", 3.0);
    EXPECT_EQ(param.Curve(), 3.0);
}

TEST(ParamDefinition, FirstDefinitionDecidesTheType) {
    IParamRecord param;
    param.DefineBool("Stereo Switch", 1, "");
    EXPECT_EQ(param.Type(), kParamBool);
    EXPECT_EQ(param.Value(), 1.0);
    EXPECT_STREQ(param.FindDisplayText(0), "off");
    EXPECT_STREQ(param.FindDisplayText(1), "on");
    IParamRecord whole;
    whole.DefineInt("Reverb Pitch", 2, 0, 4, "");
    EXPECT_EQ(whole.Type(), kParamInt);
    EXPECT_EQ(whole.Step(), 1.0);
}

TEST(ParamDefinition, LongNamesAreCutToThirtyOneCharacters) {
    IParamRecord param;
    const std::string longName(60, 'n');
    param.DefineDouble(longName.c_str(), 0, 0, 1, 0.1, longName.c_str(), 1.0);
    EXPECT_EQ(std::strlen(param.Name()), 31u);
    EXPECT_EQ(std::strlen(param.Label()), 31u);
}

TEST(ParamFormatting, FormatsByTypeAndPrecision) {
    IParamRecord toggle;
    toggle.DefineBool("b", 0, "");
    EXPECT_EQ(Formatted(toggle, 1.0), "on");
    // The value is truncated before its text is looked up: 0.7 becomes 0 and finds "off", where
    // rounding would have found "on".
    EXPECT_EQ(Formatted(toggle, 0.7), "off");
    EXPECT_EQ(Formatted(toggle, 2.0), "2") << "no text for 2: a number";

    IParamRecord coarse;
    coarse.DefineDouble("d", 0, -10, 10, 1, "", 1.0);
    // With a step of 1 there are no decimals and the value is cut toward zero, so -2.7 reads "-2";
    // rounding would print "-3".
    EXPECT_EQ(Formatted(coarse, -2.7), "-2");

    IParamRecord negated;
    negated.DefineDouble("d", 0, 0, 10, 0.1, "", 1.0);
    negated.SetNegateDisplay(true);
    EXPECT_EQ(Formatted(negated, 3.5), "-3.5");

    IParamRecord fine;
    fine.DefineDouble("d", 0, 0, 100, 0.01, "%", 1.0);
    EXPECT_EQ(Formatted(fine, 30), "30.00");
}

TEST(ParamFormatting, FirstTextAddedForAValueWins) {
    IParamRecord param;
    param.DefineInt("i", 0, 0, 4, "");
    param.AddDisplayText(3, "first");
    param.AddDisplayText(3, "second");
    EXPECT_EQ(Formatted(param, 3.0), "first");
    EXPECT_EQ(param.NDisplayTexts(), 2);
}

TEST(ParamFormatting, ExtremeValuesStayInsideTheTextBuffer) {
    IParamRecord wide;
    // Written out in full, 1e300 has 301 digits before the point, so the formatter has to bound
    // its output and not rely on the value being within reason.
    wide.DefineDouble("d", 0, -1e300, 1e300, 0.000001, "", 1.0);
    IParamRecord whole;
    whole.DefineInt("i", 0, 0, 4, "");
    whole.AddDisplayText(0, "zero");
    for (double v : {1e300, -1e300, kInf, -kInf, kNaN, 1e10, -1e10}) {
        EXPECT_LT(Formatted(wide, v).size(), static_cast<size_t>(kParamTextSize));
        EXPECT_LT(Formatted(whole, v).size(), static_cast<size_t>(kParamTextSize));
    }
    // Values beyond int are held at its ends before printing, since converting such a double
    // directly to int is undefined in C++.
    EXPECT_EQ(Formatted(whole, 1e10), std::to_string(INT_MAX));
    EXPECT_EQ(Formatted(whole, -1e10), std::to_string(INT_MIN));
    EXPECT_EQ(Formatted(whole, kNaN), "zero") << "NaN truncates to 0";
}

TEST(SafeConversion, TruncatesTowardZeroWithinTheIntRange) {
    const struct {
        double in;
        int out;
    } cases[] = {{2.7, 2},         {-2.7, -2},       {0.0, 0},
                 {1e20, INT_MAX},  {-1e20, INT_MIN}, {kInf, INT_MAX},
                 {-kInf, INT_MIN}, {kNaN, 0},        {2147483647.5, INT_MAX}};
    // 2147483647.5 lies just above INT_MAX, so it checks the edge itself, where the far larger
    // 1e20 would not notice a slightly wrong limit.
    for (const auto& c : cases) {
        EXPECT_EQ(TruncToInt(c.in), c.out) << c.in;
    }
}

TEST(ParamConversion, ToNormalizedLimitsToTheRange) {
    IParamRecord param;
    param.DefineDouble("d", 0, 10, 20, 0.1, "", 1.0);
    EXPECT_EQ(param.ToNormalized(5), 0.0);
    EXPECT_EQ(param.ToNormalized(25), 1.0);
    EXPECT_DOUBLE_EQ(param.ToNormalized(15), 0.5);
}

TEST(ParamConversion, CurveMapsBothWays) {
    IParamRecord param;
    param.DefineDouble("d", 0, 0, 100, 0.01, "", 1.0);
    param.SetCurve(2.0);
    // The exponent applies on the way from normalized to plain: 0.5 squared is 0.25, times 100 is
    // 25. The way back takes the root, and 2.0 squared times 100 gives the 400 below.
    param.SetFromNormalized(0.5);
    EXPECT_DOUBLE_EQ(param.Value(), 25.0);
    EXPECT_DOUBLE_EQ(param.CurrentNormalized(), 0.5);
    EXPECT_DOUBLE_EQ(param.PlainFromNormalized(2.0), 400.0) << "no limit";
}

TEST(ParamConversion, WholeValuesRoundHalvesUp) {
    const struct {
        double normalized;
        double value;
    } cases[] = {{0.6, 2}, {0.625, 3}, {1.0, 4}, {0.0, 0}, {0.124, 0}, {0.125, 1}};
    // The range is 0 to 4, so 0.6 stands for 2.4 and rounds to 2, while 0.625 stands for exactly
    // 2.5 and rounds up to 3. Likewise 0.124 gives 0.496 and stays 0, but 0.125 gives 0.5 and
    // becomes 1.
    for (const auto& c : cases) {
        IParamRecord param;
        param.DefineInt("i", 0, 0, 4, "");
        param.SetFromNormalized(c.normalized);
        EXPECT_EQ(param.Value(), c.value) << "normalized " << c.normalized;
    }
}

TEST(ParamConversion, FromNormalizedLimitsOnlyTheTop) {
    IParamRecord whole;
    whole.DefineInt("i", 0, 0, 4, "");
    whole.SetFromNormalized(1.5);
    EXPECT_EQ(whole.Value(), 4.0);
    // -0.5 times the range of 4 is stored as -2, below the minimum, so code that reads the record
    // must be ready for values under Min().
    whole.SetFromNormalized(-0.5);
    EXPECT_EQ(whole.Value(), -2.0) << "no lower limit";

    IParamRecord continuous;
    continuous.DefineDouble("d", 0, 0, 100, 1, "", 1.0);
    continuous.SetFromNormalized(0.125);
    EXPECT_EQ(continuous.Value(), 12.5) << "never brought onto the step";
}

TEST(ParamConversion, SetValueLimitsAndIgnoresNaN) {
    IParamRecord param;
    param.DefineDouble("d", 5, 0, 10, 0.1, "", 1.0);
    const struct {
        double in;
        double stored;
    } cases[] = {{3, 3}, {kNaN, 3}, {-1, 0}, {11, 10}, {kNaN, 10}, {kInf, 10}, {-kInf, 0}};
    // The rows share one record and their order matters: a NaN row expects whatever the row before
    // it left, first 3 and later 10.
    for (const auto& c : cases) {
        param.SetValue(c.in);
        EXPECT_EQ(param.Value(), c.stored) << "set " << c.in;
    }
}

// A stored value between the steps (a hand-edited state, say) lands where the host's value
// for it would, so what is saved back is what the effect plays.
TEST(ParamConversion, SetValueBringsSteppedValuesOntoTheirStep) {
    IParamRecord whole;
    whole.DefineInt("i", 2, 0, 4, "");
    IParamRecord continuous;
    continuous.DefineDouble("d", 5, 0, 10, 0.01, "", 1.0);
    const struct {
        double in;
        double stepped;
        double continuous;
    } cases[] = {{2.4, 2, 2.4}, {2.5, 3, 2.5}, {3.75, 4, 3.75}, {-0.3, 0, 0}, {4.6, 4, 4.6}};
    // 4.6 would round to 5, but the range ends at 4, so the stepped record must hold 4. The
    // continuous record keeps 2.4 as it is, because its step does not round what is stored.
    for (const auto& c : cases) {
        whole.SetValue(c.in);
        continuous.SetValue(c.in);
        EXPECT_EQ(whole.Value(), c.stepped) << "set " << c.in;
        EXPECT_EQ(continuous.Value(), c.continuous) << "set " << c.in;
        // The same input now takes the host's route, for example 2.5 to 0.625 and back to 2.5,
        // which rounds to 3. Both routes must agree, or saving and reloading could change the
        // value.
        whole.SetFromNormalized(whole.ToNormalized(c.in));
        EXPECT_EQ(whole.Value(), c.stepped) << "the host's value for " << c.in;
    }
}

} // namespace

} // namespace tidewell
