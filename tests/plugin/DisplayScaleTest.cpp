#include "plugin/DisplayScale.h"

#include <gtest/gtest.h>

namespace tidewell {

namespace {

// First that speaks: the host's factor, Xft.dpi other than 96, GDK_SCALE, else 1.
TEST(DisplayScaleChoice, TheHostThenXftDpiThenGdkScaleThenOne) {
    const struct {
        double host, dpi;
        const char* gdkScale;
        double scale;
    } cases[] = {
        {0.0, 0.0, nullptr, 1.0}, {0.0, 96.0, nullptr, 1.0}, {0.0, 0.0, "2", 2.0},
        {0.0, 96.0, "2", 2.0},    {0.0, 192.0, "3", 2.0},    {0.0, 144.0, nullptr, 1.5},
        {1.5, 192.0, "2", 1.5},   {2.0, 0.0, nullptr, 2.0},  {1.0, 96.0, "2", 1.0},
        {0.0, 72.0, "2", 0.75},   {0.0, 0.0, "4", 4.0},      {0.0, -5.0, "2", 2.0},
    };
    for (const auto& c : cases) {
        EXPECT_DOUBLE_EQ(ChooseDisplayScale(c.host, c.dpi, ToolkitScaleFromText(c.gdkScale)),
                         c.scale)
            << "host " << c.host << ", Xft.dpi " << c.dpi << ", GDK_SCALE "
            << (c.gdkScale != nullptr ? c.gdkScale : "unset");
    }
}

TEST(DisplayScaleChoice, GdkScaleIsAWholeNumberFromOneToFour) {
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
