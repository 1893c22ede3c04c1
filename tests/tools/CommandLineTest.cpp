/*
 * Runs a table of argument lists through ParseCommandLine and compares the outcome, operands and
 * error text of each row.
 */
#include "tools/cli/CommandLine.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace tidewell {
namespace {

TEST(DemoCommandLine, TakesOperandsAndRefusesEveryOptionButHelp) {
    typedef CommandLine::Outcome Outcome;
    const struct {
        std::vector<const char*> arguments;
        Outcome outcome;
        std::vector<std::string> operands;
        std::string error;
    } cases[] = {
        {{"out.wav"}, Outcome::kRun, {"out.wav"}, ""},
        {{"out.wav", "12"}, Outcome::kRun, {"out.wav", "12"}, ""},
        {{"--help"}, Outcome::kHelp, {}, ""},
        {{"out.wav", "-h"}, Outcome::kHelp, {}, ""},
        {{"--bogus", "out.wav"}, Outcome::kRefused, {}, "unknown option --bogus"},
        {{"out.wav", "-5"}, Outcome::kRefused, {}, "unknown option -5"},
        {{"--", "--help"}, Outcome::kRun, {"--help"}, ""},
        {{"-"}, Outcome::kRun, {"-"}, ""},
        {{}, Outcome::kRefused, {}, "too few arguments"},
        {{"a.wav", "1", "b"}, Outcome::kRefused, {}, "too many arguments"},
    };
    for (const auto& c : cases) {
        // The program's name comes first and counts, so two operands make a count of 3. No null
        // pointer follows the last argument, as one would in main, so the parser must stop at the
        // count.
        std::vector<const char*> argv = {"tool"};
        argv.insert(argv.end(), c.arguments.begin(), c.arguments.end());
        std::string shown;
        for (const char* argument : c.arguments) {
            shown += std::string(" ") + argument;
        }
        SCOPED_TRACE(shown);
        // The 1 and 2 bound the number of operands: none is too few, three are too many.
        const CommandLine line = ParseCommandLine(static_cast<int>(argv.size()), argv.data(), 1, 2);
        EXPECT_EQ(line.outcome, c.outcome);
        // Operands matter only for a run; with out.wav -h one precedes the option, and the row
        // doesn't say whether it is kept.
        if (c.outcome == Outcome::kRun) {
            EXPECT_EQ(line.operands, c.operands);
        }
        EXPECT_EQ(line.error, c.error);
    }
}

} // namespace
} // namespace tidewell
