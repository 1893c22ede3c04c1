// The built tools asked for their usage or given an unknown option, run in an empty folder: they
// say so with their exit code and write no file (no file named after an option).
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/tools/TempFolder.h"
#include "tests/tools/ToolRunner.h"

namespace tidewell {
namespace {

struct Tool {
    const char* name;
    const char* binary;
    const char* usage;
};

void ExpectHelpAndUnknownOptionsWriteNoFile(const std::vector<Tool>& tools) {
    const struct {
        const char* argument;
        int exitCode;
        bool usageOnStandardOutput;
    } calls[] = {{"--help", 0, true}, {"-h", 0, true}, {"--bogus", 2, false}};
    for (const Tool& tool : tools)
        for (const auto& call : calls) {
            SCOPED_TRACE(std::string(tool.name) + " " + call.argument);
            TempFolder work;
            TempFolder capture;
            const std::string command =
                "cd '" + work.Path() + "' && exec '" + tool.binary + "' " + call.argument;
            const ToolResult result = RunTool("/bin/sh", {"-c", command}, capture.Path());
            EXPECT_EQ(result.exitCode, call.exitCode) << result.err;
            const std::string& shown = call.usageOnStandardOutput ? result.out : result.err;
            EXPECT_NE(shown.find(tool.usage), std::string::npos) << shown;
            EXPECT_TRUE(work.Entries().empty());
        }
}

TEST(DemoTools, HelpAndUnknownOptionsWriteNoFile) {
    ExpectHelpAndUnknownOptionsWriteNoFile({
        {"tidewell-demo", TIDEWELL_DEMO_BINARY, "usage: tidewell-demo OUTPUT.wav"},
        {"tidewell-demo-signal", TIDEWELL_DEMO_SIGNAL_BINARY,
         "usage: tidewell-demo-signal OUTPUT.wav [SECONDS]"},
        {"tidewell-audio-stats", TIDEWELL_AUDIO_STATS_BINARY, "usage: tidewell-audio-stats FILE"},
    });
}

// The tools the build runs to write the bundles' presets and Turtle.
TEST(BuildTools, HelpAndUnknownOptionsWriteNoFile) {
    ExpectHelpAndUnknownOptionsWriteNoFile({
        {"tidewell-presets", TIDEWELL_PRESETS_BINARY,
         "usage: tidewell-presets BUNDLE OUTPUT_FOLDER"},
        {"tidewell-lv2-ttl", TIDEWELL_LV2_TTL_BINARY, "usage: tidewell-lv2-ttl BUNDLE_FOLDER"},
    });
}

} // namespace
} // namespace tidewell
