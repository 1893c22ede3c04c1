#pragma once

#include <string>
#include <vector>

namespace tidewell {

// A tool's command line: operands only, and --help (or -h) for the usage. Any other
// argument that starts with '-' is an unknown option, refused, so that no output file is ever
// named after an option; after "--" every argument is an operand.
struct CommandLine {
    enum class Outcome { kRun, kHelp, kRefused };
    Outcome outcome = Outcome::kRun;
    std::vector<std::string> operands;
    std::string error; // kRefused: why
};

CommandLine ParseCommandLine(int argc, const char* const* argv, int fewestOperands,
                             int mostOperands);

// Prints what a tool does with a command line that does not run: the usage on standard output
// for --help, the reason and the usage on standard error when refused. Returns the exit code:
// 0 for --help, 2 when refused.
int ReportCommandLine(const CommandLine& line, const char* tool, const char* usage);

} // namespace tidewell
