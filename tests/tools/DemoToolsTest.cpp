// The built demo tools asked for their usage or given an unknown option, run in an empty
// folder: they say so with their exit code and write no file (no file named after an option).
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/tools/TempFolder.h"
#include "tests/tools/ToolRunner.h"

namespace tidewell {
namespace {

TEST(DemoTools, HelpAndUnknownOptionsWriteNoFile) {
    const struct {
        const char* name;
        const char* binary;
        const char* usage;
    } tools[] = {
        {"tidewell-demo", TIDEWELL_DEMO_BINARY, "usage: tidewell-demo OUTPUT.wav"},
        {"tidewell-demo-signal", TIDEWELL_DEMO_SIGNAL_BINARY,
         "usage: tidewell-demo-signal OUTPUT.wav [SECONDS]"},
        {"tidewell-audio-stats", TIDEWELL_AUDIO_STATS_BINARY, "usage: tidewell-audio-stats FILE"},
    };
    const struct {
        const char* argument;
        int exitCode;
        bool usageOnStandardOutput;
    } calls[] = {{"--help", 0, true}, {"-h", 0, true}, {"--bogus", 2, false}};
    for (const auto& tool : tools)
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

} // namespace
} // namespace tidewell
