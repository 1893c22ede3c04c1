/*
 * Checks which bundle DefaultPluginPath picks for a program's path: lib/vst3 beside the bin folder
 * that holds the program, or else the build's bundle passed in.
 */
#include <gtest/gtest.h>

#include <string>

#include "tools/render/DefaultPlugin.h"

namespace tidewell {

namespace {

const std::string kBuildBundle = "/src/build/release/Tidewell.vst3";

TEST(DefaultPlugin, InstalledProgramLoadsTheBundleInstalledBesideItAndABuildsItsOwn) {
    // The sbin and binaries rows require the folder's whole name to be bin; the last two rows have
    // no folder at all.
    const struct {
        const char* program;
        std::string expected;
    } cases[] = {
        {"/usr/bin/tidewell-render", "/usr/lib/vst3/Tidewell.vst3"},
        {"/usr/local/bin/tidewell-render", "/usr/local/lib/vst3/Tidewell.vst3"},
        {"/bin/tidewell-render", "/lib/vst3/Tidewell.vst3"},
        {"/src/build/release/tools/render/tidewell-render", kBuildBundle},
        {"/home/me/sbin/tidewell-render", kBuildBundle},
        {"/home/me/binaries/tidewell-render", kBuildBundle},
        {"tidewell-render", kBuildBundle},
        {"", kBuildBundle},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(DefaultPluginPath(c.program, kBuildBundle), c.expected) << c.program;
    }
}

} // namespace

} // namespace tidewell
