#pragma once

#include <optional>
#include <string>
#include <vector>

namespace tidewell {

// One "--param KEY=VALUE": KEY is a parameter's name or its id (decimal or 0x hex); the value
// is a plain value, already checked to be a finite number.
struct ParamAssignment {
    std::string key;
    double plainValue = 0.0;
};

// What a tidewell-render command line asks for.
struct RenderOptions {
    std::string inputPath;  // empty when nothing is rendered
    std::string outputPath; // empty when nothing is rendered
    std::string pluginPath; // the bundle; the built default unless --plugin is given
    std::vector<ParamAssignment> params;
    bool listParams = false;
    int blockSize = 512;
    bool use64Bit = false;
    bool bypass = false;
    std::optional<double> tailSeconds; // not given: until the output is silent
    std::string saveStatePath;
    std::string loadStatePath;
    std::string presetPath;
    std::string tuningPath; // the CSV file of the analyses' tunings; empty: none written
    bool showHelp = false;

    bool Renders() const { return !inputPath.empty(); }
};

enum class ParseOutcome { kOk, kHelp, kError };

constexpr int kMaxBlockSize = 65536;
constexpr double kMaxTailSeconds = 3600.0;

// Parses the arguments after the program name. Options may come before, between and after
// INPUT and OUTPUT; "--opt VALUE" and "--opt=VALUE" are both accepted, "--" ends the options.
// On kError, error holds a message for the user.
ParseOutcome ParseRenderArguments(const std::vector<std::string>& args,
                                  const std::string& defaultPluginPath, RenderOptions& options,
                                  std::string& error);

// The --help text.
std::string RenderUsage(const std::string& defaultPluginPath);

// Reads a whole text as a finite decimal number (leading and trailing blanks allowed).
bool ParseFiniteNumber(const std::string& text, double& value);

} // namespace tidewell
