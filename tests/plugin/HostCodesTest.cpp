/*
 * Checks the lookup of numeric codes from host names against a fixed table.
 */
#include "plugin/HostCodes.h"

#include <gtest/gtest.h>

namespace tidewell {

namespace {

// Where two names match, one wins: "Live and Nuendo" gives 4, not the 9 of Live. Spelling counts
// too, as "ProTools" gives 2 but "Pro Tools" 0.
TEST(HostIdentification, NamesGiveTheirCodes) {
    const struct {
        const char* name;
        int code;
    } cases[] = {
        {"Cubase 10.5", 3},
        {"REAPER", 1},
        {"Ableton Live 11", 9},
        {"Bitwig Studio", 0},
        {"Digital Performer", 23},
        {"", 0},
        {"Nuendo Cubase", 3},
        {"Live and Nuendo", 4},
        {"VST3PluginTestHost", 27},
        {"Pro Tools", 0},
        {"ProTools", 2},
        {"Renoise", 29},
        {"OpenMPT 1.30", 30},
        {"FL Studio (Fruity)", 7},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(LookUpHostCode(c.name), c.code) << '"' << c.name << '"';
    }
    // Null gives 0, like an unknown name.
    EXPECT_EQ(LookUpHostCode(nullptr), 0);
}

} // namespace

} // namespace tidewell
