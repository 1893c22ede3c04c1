// Draws Tidewell's editor for a set of parameter values without a window system and writes the
// picture as PNG: 665 x 260 at scale 1, round(665 s) x round(260 s) at scale s. With a chord, the
// effect first plays it, so that the tuning display shows what the effect made of it.
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "editor/IGraphicsOffscreen.h"
#include "product/Tidewell.h"
#include "product/TidewellEditor.h"
#include "tools/snapshot/ChordSignal.h"
#include "tools/snapshot/PngWriter.h"

namespace tidewell {

namespace {

constexpr double kChordSeconds = 2.0;
constexpr double kChordSampleRate = 48000.0;
constexpr int kChordBlock = 512;

void PrintUsage(FILE* to) {
    std::fprintf(to,
                 "usage: tidewell-snapshot [--scale S] [--readout NAME] [--param NAME=VALUE]...\n"
                 "                         [--chord CHORD] OUTPUT.png\n"
                 "Draws the editor at the parameters' defaults, or at the plain values given\n"
                 "(for example --param \"Mix=45\" --param \"Reverb Pitch=3\"), at the display\n"
                 "scale S (1 to 4, default 1), with the value readout of the parameter NAME\n"
                 "shown as when the pointer rests on its control. With --chord, the effect\n"
                 "first plays the chord (\"E\", \"Am\", \"F#m\", \"Bb\": a triad struck once)\n"
                 "for %.1f seconds at 48 kHz, and the tuning display shows what it hears and\n"
                 "where its combs ring at the end; without it, the display is at rest.\n",
                 kChordSeconds);
}

// The scale from its text; false with a message when it is not one the editor draws at.
bool ReadScale(const char* text, double& scale) {
    char* end = nullptr;
    errno = 0;
    scale = std::strtod(text, &end);
    // Refuses text with no number, trailing characters and values out of double's range. The
    // negated comparisons also refuse NaN, for which every ordered comparison is false. The scale
    // has been overwritten by then, so callers must not use it after a failure.
    if (end == text || *end != '\0' || errno != 0 || !(scale >= IGraphics::kMinScale) ||
        !(scale <= IGraphics::kMaxScale)) {
        std::fprintf(stderr,
                     "tidewell-snapshot: the scale must be a number from 1 to 4, got '%s'\n", text);
        return false;
    }
    return true;
}

// Rests the pointer on the control of the named parameter until its readout shows; false with a
// message when no control has that parameter.
bool ShowReadout(IGraphicsOffscreen& editor, IManualEditorClock& clock, Tidewell& effect,
                 const char* name) {
    // The first control in index order whose parameter has exactly this name is used; later ones
    // with the same parameter are not reached.
    for (int i = 0; i < editor.NControls(); ++i) {
        const IControl* control = editor.GetControl(i);
        const IParamRecord* param = effect.GetParam(control->ParamIndex());
        // The null test must come first, because the name is read through the record.
        if (param == nullptr || std::strcmp(param->Name(), name) != 0) {
            continue;
        }
        const IBounds& r = control->Rect();
        // The middle of the control is converted to device coordinates, so the pointer meets the
        // control at any display scale.
        editor.OnMouseOver(editor.ToDevice((r.left + r.right) / 2),
                           editor.ToDevice((r.top + r.bottom) / 2), IMouseState());
        // The clock is moved by hand, so no real time passes. The order matters: the pointer
        // arrives, the hover delay elapses, and then the tick lets the editor act on it.
        clock.Advance(IValueReadout::kHoverDelayMs);
        editor.Tick();
        return true;
    }
    std::fprintf(stderr, "tidewell-snapshot: no control for a parameter named '%s'\n", name);
    return false;
}

// Sets a parameter from "NAME=VALUE"; false with a message when the text is not usable.
bool ApplyParameter(Tidewell& effect, const char* assignment) {
    // Splits at the last '=', so a name may itself contain one: "A=B=3" sets "A=B" to 3. An empty
    // name is refused.
    const char* equals = std::strrchr(assignment, '=');
    if (equals == nullptr || equals == assignment) {
        std::fprintf(stderr, "tidewell-snapshot: expected NAME=VALUE, got '%s'\n", assignment);
        return false;
    }
    const std::string name(assignment, equals);
    for (int i = 0; i < effect.NParams(); ++i) {
        IParamRecord* record = effect.GetParam(i);
        if (name != record->Name()) {
            continue;
        }
        char* end = nullptr;
        errno = 0;
        const double value = std::strtod(equals + 1, &end);
        // "Mix=" fails because no digits are consumed, and "Mix=45x" because of what follows them.
        // strtod accepts "inf" and "nan", so the finite test is needed to refuse those.
        if (end == equals + 1 || *end != '\0' || errno != 0 || !std::isfinite(value)) {
            std::fprintf(stderr, "tidewell-snapshot: '%s' is not a number\n", equals + 1);
            return false;
        }
        // Both limits are allowed values. A value outside them is an error rather than being
        // clamped, so the picture never shows a setting other than the one asked for.
        if (value < record->Min() || value > record->Max()) {
            std::fprintf(stderr, "tidewell-snapshot: %s must lie between %g and %g\n",
                         record->Name(), record->Min(), record->Max());
            return false;
        }
        // The value is stored before the effect is told that this parameter changed.
        record->SetValue(value);
        effect.OnParamUpdated(i);
        return true;
    }
    std::fprintf(stderr, "tidewell-snapshot: no parameter named '%s'\n", name.c_str());
    return false;
}

// Plays the named chord through the effect, in blocks as a host sends them; false with a
// message when the name is not a chord.
bool PlayChord(Tidewell& effect, const char* name) {
    Chord chord;
    if (!ParseChord(name, chord)) {
        std::fprintf(stderr, "tidewell-snapshot: '%s' is not a chord such as E, Am or F#m\n", name);
        return false;
    }
    // The rate is set and the effect reset before the first block, so that the chord is processed
    // at the rate it was generated for.
    effect.SetSampleRate(kChordSampleRate);
    effect.OnReset();
    std::vector<double> signal = MakeChordSignal(chord, kChordSampleRate, kChordSeconds);
    std::vector<double> left(kChordBlock), right(kChordBlock);
    for (size_t first = 0; first < signal.size(); first += kChordBlock) {
        // The last block may be short: 96000 frames make 187 blocks of 512 and one of 256.
        const int frames = static_cast<int>(
            signal.size() - first < kChordBlock ? signal.size() - first : kChordBlock);
        // Both channels read the same samples. The outputs are overwritten by each block and then
        // dropped, since only the state left in the effect is wanted.
        double* inputs[2] = {signal.data() + first, signal.data() + first};
        double* outputs[2] = {left.data(), right.data()};
        effect.ProcessBlock(inputs, outputs, frames);
    }
    return true;
}

} // namespace

} // namespace tidewell

using namespace tidewell;

int main(int argc, char** argv) {
    // With nothrow, a failed allocation gives null and is reported below. Preset 0 is selected
    // before the arguments are read, so that --param values override it.
    auto effect = std::unique_ptr<Tidewell>(new (std::nothrow) Tidewell());
    if (!effect || !effect->SelectPreset(0)) {
        std::fprintf(stderr, "tidewell-snapshot: cannot create the effect\n");
        return 1;
    }
    const char* output = nullptr;
    const char* readout = nullptr;
    const char* chord = nullptr;
    double scale = 1.0;
    // Parameters are applied as they are met, so the last value given for a name wins. The chord,
    // the readout and the output are only remembered, so the chord is played with every parameter
    // already set, wherever --chord stands.
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            PrintUsage(stdout);
            return 0;
        }
        if (std::strcmp(argv[i], "--param") == 0) {
            if (i + 1 >= argc) {
                PrintUsage(stderr);
                return 2;
            }
            // Stepping the index here consumes the value, so the loop does not take it for an
            // option of its own.
            if (!ApplyParameter(*effect, argv[++i])) {
                return 2;
            }
        } else if (std::strcmp(argv[i], "--chord") == 0) {
            if (i + 1 >= argc) {
                PrintUsage(stderr);
                return 2;
            }
            chord = argv[++i];
        } else if (std::strcmp(argv[i], "--scale") == 0 || std::strcmp(argv[i], "--readout") == 0) {
            if (i + 1 >= argc) {
                PrintUsage(stderr);
                return 2;
            }
            // The two options differ at index 2: 'r' in "--readout", 's' in "--scale".
            if (argv[i][2] == 'r') {
                readout = argv[++i];
            } else if (!ReadScale(argv[++i], scale)) {
                return 2;
            }
        } else if (output == nullptr && argv[i][0] != '-') {
            // Only one output is accepted: a second plain argument falls through to the usage
            // message, as does an unknown option.
            output = argv[i];
        } else {
            PrintUsage(stderr);
            return 2;
        }
    }
    if (output == nullptr) {
        PrintUsage(stderr);
        return 2;
    }

    // Played before the editor is built, so that the first tick finds the tuning. A bad chord name
    // ends with status 2, like other unusable arguments; failures to create, draw or write end
    // with 1.
    if (chord != nullptr && !PlayChord(*effect, chord)) {
        return 2;
    }

    IGraphicsOffscreen editor(effect.get(), kTidewellEditorWidth, kTidewellEditorHeight,
                              kTidewellEditorFramesPerSecond);
    IManualEditorClock clock;
    BuildTidewellEditor(editor, *effect, effect.get(), &clock);
    for (int i = 0; i < effect->NParams(); ++i) {
        // Copies the effect's current values into the controls, in normalized form, so that the
        // picture shows what the preset and --param set.
        editor.SetControlsFromPlugin(i, effect->GetParam(i)->CurrentNormalized());
    }
    editor.PrepareSurface();
    editor.SetContentScale(scale);
    editor.OpenWindow(nullptr);
    editor.Tick(); // the display takes the tuning the chord left
    // Must come before painting, or the readout would be missing from the picture.
    if (readout != nullptr && !ShowReadout(editor, clock, *effect, readout)) {
        return 2;
    }
    if (!editor.PaintAll() || editor.Screen() == nullptr) {
        std::fprintf(stderr, "tidewell-snapshot: the editor could not be drawn\n");
        return 1;
    }
    char error[512];
    if (!WritePng(*editor.Screen(), output, error, sizeof error)) {
        std::fprintf(stderr, "tidewell-snapshot: %s\n", error);
        return 1;
    }
    // The path is printed only once the image is written, so a script can take it from stdout.
    std::printf("%s\n", output);
    return 0;
}
