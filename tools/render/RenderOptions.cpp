/*
 * Turns the command line into a RenderOptions in a single pass, then checks that the collected
 * choices fit together. The pass sorts each argument into a file name or an option, finds the
 * option's value, and hands numbers and assignments to small parsers that refuse anything not
 * wholly valid. The first error ends the parse with a message, so the options are complete only
 * when the outcome is kOk. The help text is built here too and has to be kept in step with the
 * options accepted.
 */
#include "tools/render/RenderOptions.h"

#include "tools/render/TuningLog.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace tidewell {

namespace {

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// The second loop stops at first, so text made only of blanks gives an empty string. Blanks inside
// the text stay.
std::string Trimmed(const std::string& text) {
    size_t first = 0;
    size_t last = text.size();
    while (first < last && IsBlank(text[first])) {
        ++first;
    }
    while (last > first && IsBlank(text[last - 1])) {
        --last;
    }
    return text.substr(first, last - first);
}

// Options that take a value.
bool TakesValue(const std::string& name) {
    // An option with a value has to be listed here as well as handled in ParseRenderArguments. If
    // it is missing here, "--name=value" is refused as taking no value, and "--name value" leaves
    // the value to be read as the next argument.
    static const char* const kNames[] = {"--plugin",     "--param",      "--block",  "--tail",
                                         "--save-state", "--load-state", "--preset", "--tuning"};
    for (const char* known : kNames) {
        if (name == known) {
            return true;
        }
    }
    return false;
}

// Where the file name of --save-state, --load-state, --preset or --tuning goes.
std::string& FilePathOption(RenderOptions& options, const std::string& name) {
    // Any name other than the three tested ends up at presetPath, so the caller has to check the
    // name first. The reference points into options, and assigning to it sets the field.
    if (name == "--save-state") {
        return options.saveStatePath;
    }
    if (name == "--tuning") {
        return options.tuningPath;
    }
    return name == "--load-state" ? options.loadStatePath : options.presetPath;
}

bool ParseBlockSize(const std::string& text, int& blockSize, std::string& error) {
    const std::string trimmed = Trimmed(text);
    // Six digits at most keep strtol far from overflow, as 999999 fits any long. Signs and
    // fractions fail the digit test, so "+512" and "512.0" are refused while " 512 " passes.
    // Leading zeros count towards the six: "000512" is accepted and "0000512" is not.
    bool digitsOnly = !trimmed.empty() && trimmed.size() <= 6;
    for (char c : trimmed) {
        digitsOnly = digitsOnly && c >= '0' && c <= '9';
    }
    const long value = digitsOnly ? std::strtol(trimmed.c_str(), nullptr, 10) : 0;
    if (!digitsOnly || value < 1 || value > kMaxBlockSize) {
        error = "--block takes a whole number of samples from 1 to " +
                std::to_string(kMaxBlockSize) + ", not '" + text + "'";
        return false;
    }
    blockSize = static_cast<int>(value);
    return true;
}

// A tail of 0 still fills the optional, which differs from leaving it empty: RenderThrough then
// uses a fixed length of no frames instead of waiting for silence. On failure seconds keeps its
// earlier content.
bool ParseTail(const std::string& text, std::optional<double>& seconds, std::string& error) {
    double value = 0.0;
    if (!ParseFiniteNumber(text, value) || value < 0.0 || value > kMaxTailSeconds) {
        error = "--tail takes a number of seconds from 0 to " +
                std::to_string(static_cast<int>(kMaxTailSeconds)) + ", not '" + text + "'";
        return false;
    }
    seconds = value;
    return true;
}

bool ParseAssignment(const std::string& text, ParamAssignment& assignment, std::string& error) {
    // Splits at the last '=', since a number cannot contain one but a parameter name may:
    // "Wet=Dry=0.5" gives the key "Wet=Dry" and the value "0.5". Whether the plug-in has such a
    // parameter is not checked here.
    const size_t equals = text.rfind('=');
    if (equals == std::string::npos) {
        error = "--param takes NAME=VALUE or ID=VALUE, not '" + text + "'";
        return false;
    }
    const std::string key = Trimmed(text.substr(0, equals));
    const std::string value = text.substr(equals + 1);
    if (key.empty()) {
        error = "--param '" + text + "' names no parameter";
        return false;
    }
    double number = 0.0;
    if (!ParseFiniteNumber(value, number)) {
        error = "the value '" + value + "' for parameter '" + key + "' is not a number";
        return false;
    }
    assignment.key = key;
    assignment.plainValue = number;
    return true;
}

} // namespace

// Leaves value untouched when it returns false, so callers can keep a default in it.
bool ParseFiniteNumber(const std::string& text, double& value) {
    const std::string trimmed = Trimmed(text);
    if (trimmed.empty()) {
        return false;
    }
    // Decimal numbers only: strtod would also take hex floats, "inf" and "nan".
    for (char c : trimmed) {
        const bool allowed =
            (c >= '0' && c <= '9') || c == '.' || c == '-' || c == '+' || c == 'e' || c == 'E';
        if (!allowed) {
            return false;
        }
    }
    // strtod sets errno on a range error but does not clear it on success, so an older ERANGE
    // would otherwise make a good number fail.
    errno = 0;
    char* end = nullptr;
    const double parsed = std::strtod(trimmed.c_str(), &end);
    // The end check catches text made of allowed characters that is no single number: for "1-2"
    // strtod stops after the 1. "1e999" is refused as out of range.
    if (end != trimmed.c_str() + trimmed.size() || errno == ERANGE || !std::isfinite(parsed)) {
        return false;
    }
    value = parsed;
    return true;
}

ParseOutcome ParseRenderArguments(const std::vector<std::string>& args,
                                  const std::string& defaultPluginPath, RenderOptions& options,
                                  std::string& error) {
    // Starts from defaults, so nothing from an earlier parse into the same object survives.
    options = RenderOptions{};
    options.pluginPath = defaultPluginPath;
    std::vector<std::string> positional;
    bool optionsEnded = false;

    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // An empty argument and a lone "-" count as file names. After "--" everything does, so a
        // file called "--64" can be given.
        if (optionsEnded || arg.size() < 2 || arg[0] != '-' || arg == "-") {
            positional.push_back(arg);
            continue;
        }
        if (arg == "--") {
            optionsEnded = true;
            continue;
        }
        std::string name = arg;
        std::string value;
        bool hasValue = false;
        const size_t equals = arg.find('=');
        // Only names starting with "--" are split, and at the first '='. "--param=Mix=0.5"
        // therefore gives the value "Mix=0.5", which ParseAssignment splits again; "-h=1" stays
        // whole and is reported as unknown.
        if (arg.compare(0, 2, "--") == 0 && equals != std::string::npos) {
            name = arg.substr(0, equals);
            value = arg.substr(equals + 1);
            hasValue = true;
        }
        if (TakesValue(name)) {
            if (!hasValue) {
                if (i + 1 >= args.size()) {
                    error = name + " needs a value";
                    return ParseOutcome::kError;
                }
                // The next argument is taken as it stands, even if it starts with '-': "--tail -1"
                // reaches ParseTail as "-1" and is refused there for its range. Advancing i keeps
                // the loop from reading the value again as an argument of its own.
                value = args[++i];
            }
        } else if (hasValue) {
            error = name + " takes no value";
            return ParseOutcome::kError;
        }

        if (name == "--help" || name == "-h") {
            // Only noted here; parsing goes on, so a bad option elsewhere on the line still gives
            // kError rather than the help.
            options.showHelp = true;
        } else if (name == "--list-params") {
            options.listParams = true;
        } else if (name == "--64") {
            options.use64Bit = true;
        } else if (name == "--bypass") {
            options.bypass = true;
        } else if (name == "--plugin") {
            if (value.empty()) {
                error = "--plugin needs the path of a .vst3 bundle";
                return ParseOutcome::kError;
            }
            options.pluginPath = value;
        } else if (name == "--param") {
            ParamAssignment assignment;
            if (!ParseAssignment(value, assignment, error)) {
                return ParseOutcome::kError;
            }
            // Repeated assignments are all kept, in command-line order. For the other options with
            // a value, the last one given wins.
            options.params.push_back(assignment);
        } else if (name == "--block") {
            if (!ParseBlockSize(value, options.blockSize, error)) {
                return ParseOutcome::kError;
            }
        } else if (name == "--tail") {
            if (!ParseTail(value, options.tailSeconds, error)) {
                return ParseOutcome::kError;
            }
        } else if (name == "--save-state" || name == "--load-state" || name == "--preset" ||
                   name == "--tuning") {
            if (value.empty()) {
                error = name + " needs a file name";
                return ParseOutcome::kError;
            }
            FilePathOption(options, name) = value;
        } else {
            error = "unknown option '" + arg + "'";
            return ParseOutcome::kError;
        }
    }

    // Checked before the file names are counted, so asking for help needs no INPUT or OUTPUT.
    if (options.showHelp) {
        return ParseOutcome::kHelp;
    }
    // Two names or none can pass. None is enough only when parameters are listed or state is
    // saved, as those need no audio; a lone --param or --preset is refused.
    if (positional.size() == 2) {
        options.inputPath = positional[0];
        options.outputPath = positional[1];
    } else if (!positional.empty()) {
        error = positional.size() == 1 ? "an OUTPUT file is needed after the INPUT file"
                                       : "too many files: expected INPUT and OUTPUT";
        return ParseOutcome::kError;
    } else if (!options.listParams && options.saveStatePath.empty()) {
        error = "an INPUT and an OUTPUT file are needed";
        return ParseOutcome::kError;
    }
    // Renders() looks at inputPath, so this check and the next must follow the assignment of the
    // file names above.
    if (options.Renders() && options.listParams) {
        error = "--list-params renders nothing: give it without INPUT and OUTPUT";
        return ParseOutcome::kError;
    }
    if (!options.Renders() && !options.tuningPath.empty()) {
        error = "--tuning writes what a render analyses: give it with INPUT and OUTPUT";
        return ParseOutcome::kError;
    }
    return ParseOutcome::kOk;
}

// The block limits come from their constants and follow a change by themselves. The default of
// 512, the one second of silence and the 30 s cap are plain text here and must be edited by hand
// when the values behind them change.
std::string RenderUsage(const std::string& defaultPluginPath) {
    return "Usage: tidewell-render [OPTIONS] INPUT OUTPUT\n"
           "       tidewell-render [--plugin PATH] --list-params\n"
           "       tidewell-render [OPTIONS] --save-state FILE\n"
           "\n"
           "Renders an audio file through a VST3 plug-in, loaded and driven as a host does.\n"
           "INPUT: WAV, AIFF or FLAC, mono or stereo. OUTPUT: .wav or .flac, at the input's\n"
           "sample rate, with the input's channels and sample format where the output format\n"
           "allows it (otherwise 32-bit float WAV or 24-bit FLAC).\n"
           "\n"
           "Options:\n"
           "  --plugin PATH        the .vst3 bundle (default: " +
           defaultPluginPath +
           ")\n"
           "  --param NAME=VALUE   set a parameter by name (or by id, ID=VALUE) to a plain\n"
           "                       value, as --list-params shows it; may be repeated\n"
           "  --list-params        list the parameters: ids, ranges, defaults, units, texts\n"
           "  --block N            samples per process call, 1 to " +
           std::to_string(kMaxBlockSize) +
           " (default 512)\n"
           "  --64                 process 64-bit samples (default 32-bit)\n"
           "  --bypass             render with the plug-in bypassed\n"
           "  --tail SECONDS       process this much silence after the input ends (0: the\n"
           "                       output is as long as the input). By default the render\n"
           "                       goes on until the output has been silent for a second,\n"
           "                       for at most the tail the plug-in reports (none when it\n"
           "                       reports none, 30 s when it reports an endless one), and\n"
           "                       keeps the ringing up to its last sound. Silent: every\n"
           "                       sample is 0 in the output's sample format (24-bit for\n"
           "                       finer formats)\n"
           "  --preset FILE        load a .vstpreset file (as hosts save them) first\n"
           "  --load-state FILE    load the plug-in's state bytes before --param values apply\n"
           "  --save-state FILE    save the plug-in's state bytes after rendering\n"
           "  --tuning FILE.csv    write a row for every analysis that retunes a channel:\n"
           "                       its time, the channel, each delay line's note, octave and\n"
           "                       crossfade, and the pitch-class profile (Tidewell only;\n"
           "                       process calls then hold at most " +
           std::to_string(kTuningBlockFrames) +
           " samples)\n"
           "  -h, --help           show this text\n"
           "\n"
           "A progress bar is drawn on standard error when it is a terminal. The output, state\n"
           "and tuning files appear only when rendering succeeded.\n";
}

} // namespace tidewell
