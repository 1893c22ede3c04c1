/*
 * Runs tables of inputs through the choice of a display scale, where the GDK_SCALE text is first
 * turned into a whole number by ToolkitScaleFromText and a result of 0 leaves that source without
 * a say.
 */
#include "plugin/DisplayScale.h"

#include <gtest/gtest.h>

#include <string>

namespace tidewell {

namespace {

// First that speaks: the host's factor, Xft.dpi other than 96, GDK_SCALE, else 1; the host's
// sizes are in the toolkit's pixels only when GDK_SCALE decided.
TEST(DisplayScaleChoice, TheHostThenXftDpiThenGdkScaleThenOne) {
    // A host factor of 0 and a dpi of 0 or below count as not given, so -5 falls through to
    // GDK_SCALE. A dpi that speaks is divided by 96: 192 gives 2.0 and 72 gives 0.75. A host
    // factor of 1.0 is a real answer and still beats GDK_SCALE.
    const struct {
        double host, dpi;
        const char* gdkScale;
        double scale;
        int hostPixel;
    } cases[] = {
        {0.0, 0.0, nullptr, 1.0, 1}, {0.0, 96.0, nullptr, 1.0, 1}, {0.0, 0.0, "2", 2.0, 2},
        {0.0, 96.0, "2", 2.0, 2},    {0.0, 192.0, "3", 2.0, 1},    {0.0, 144.0, nullptr, 1.5, 1},
        {1.5, 192.0, "2", 1.5, 1},   {2.0, 0.0, nullptr, 2.0, 1},  {1.0, 96.0, "2", 1.0, 1},
        {0.0, 72.0, "2", 0.75, 1},   {0.0, 0.0, "4", 4.0, 4},      {0.0, -5.0, "2", 2.0, 2},
    };
    for (const auto& c : cases) {
        const DisplayScaleChoice choice =
            ChooseDisplayScale(c.host, c.dpi, ToolkitScaleFromText(c.gdkScale));
        const std::string why = "host " + std::to_string(c.host) + ", Xft.dpi " +
                                std::to_string(c.dpi) + ", GDK_SCALE " +
                                (c.gdkScale != nullptr ? c.gdkScale : "unset");
        EXPECT_DOUBLE_EQ(choice.scale, c.scale) << why;
        EXPECT_EQ(choice.hostPixel, c.hostPixel) << why;
    }
}

TEST(DisplayScaleChoice, GdkScaleIsAWholeNumberFromOneToFour) {
    // The text must be exactly one digit from 1 to 4. Anything around the digit, as in "2x" or "
    // 2", gives 0 rather than a partly read number.
    const struct {
        const char* text;
        int scale;
    } cases[] = {{"1", 1}, {"2", 2},   {"4", 4},  {nullptr, 0}, {"", 0},   {"0", 0},
                 {"5", 0}, {"1.5", 0}, {"2x", 0}, {" 2", 0},    {"-2", 0}, {"12", 0}};
    for (const auto& c : cases) {
        EXPECT_EQ(ToolkitScaleFromText(c.text), c.scale) << (c.text != nullptr ? c.text : "null");
    }
}

} // namespace

} // namespace tidewell
