/*
 * Sorts a tool's arguments into operands, a help request or a refusal, then turns either of the
 * last two into console text and an exit code; ReportCommandLine is meant for outcomes other than
 * kRun.
 */
#include "tools/cli/CommandLine.h"

#include <cstdio>

namespace tidewell {

CommandLine ParseCommandLine(int argc, const char* const* argv, int fewestOperands,
                             int mostOperands) {
    CommandLine line;
    bool optionsEnded = false;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (!optionsEnded && argument == "--") {
            optionsEnded = true;
        } else if (!optionsEnded && (argument == "--help" || argument == "-h")) {
            line.outcome = CommandLine::Outcome::kHelp;
            // Returns before the operand count is checked, so --help works without the required
            // operands.
            return line;
        } else if (!optionsEnded && argument.size() > 1 && argument[0] == '-') {
            line.outcome = CommandLine::Outcome::kRefused;
            line.error = "unknown option " + argument;
            return line;
        } else {
            // A lone "-" and an empty argument also land here, because the option test needs more
            // than one character.
            line.operands.push_back(argument);
        }
    }
    const int operands = static_cast<int>(line.operands.size());
    // Both bounds are inclusive: with 1 and 2, three operands are refused.
    if (operands < fewestOperands || operands > mostOperands) {
        line.outcome = CommandLine::Outcome::kRefused;
        line.error = operands < fewestOperands ? "too few arguments" : "too many arguments";
    }
    return line;
}

int ReportCommandLine(const CommandLine& line, const char* tool, const char* usage) {
    if (line.outcome == CommandLine::Outcome::kHelp) {
        std::printf("usage: %s %s\n", tool, usage);
        return 0;
    }
    std::fprintf(stderr, "%s: %s\nusage: %s %s\n", tool, line.error.c_str(), tool, usage);
    return 2;
}

} // namespace tidewell
