// Draws Tidewell's editor for a set of parameter values without a window system and writes the
// 665 x 140 picture as PNG.
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>

#include "editor/IGraphicsOffscreen.h"
#include "product/Tidewell.h"
#include "product/TidewellEditor.h"
#include "tools/snapshot/PngWriter.h"

namespace tidewell {

namespace {

void PrintUsage(FILE* to) {
    std::fprintf(to, "usage: tidewell-snapshot [--param NAME=VALUE]... OUTPUT.png\n"
                     "Draws the editor at the parameters' defaults, or at the plain values given\n"
                     "(for example --param \"Mix=45\" --param \"Reverb Pitch=3\").\n");
}

// Sets a parameter from "NAME=VALUE"; false with a message when the text is not usable.
bool ApplyParameter(Tidewell& effect, const char* assignment) {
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
        if (end == equals + 1 || *end != '\0' || errno != 0 || !std::isfinite(value)) {
            std::fprintf(stderr, "tidewell-snapshot: '%s' is not a number\n", equals + 1);
            return false;
        }
        if (value < record->Min() || value > record->Max()) {
            std::fprintf(stderr, "tidewell-snapshot: %s must lie between %g and %g\n",
                         record->Name(), record->Min(), record->Max());
            return false;
        }
        record->SetValue(value);
        effect.OnParamUpdated(i);
        return true;
    }
    std::fprintf(stderr, "tidewell-snapshot: no parameter named '%s'\n", name.c_str());
    return false;
}

} // namespace

} // namespace tidewell

using namespace tidewell;

int main(int argc, char** argv) {
    auto effect = std::unique_ptr<Tidewell>(new (std::nothrow) Tidewell());
    if (!effect || !effect->SelectPreset(0)) {
        std::fprintf(stderr, "tidewell-snapshot: cannot create the effect\n");
        return 1;
    }
    const char* output = nullptr;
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
            if (!ApplyParameter(*effect, argv[++i])) {
                return 2;
            }
        } else if (output == nullptr && argv[i][0] != '-') {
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

    IGraphicsOffscreen editor(effect.get(), kTidewellEditorWidth, kTidewellEditorHeight,
                              kTidewellEditorFramesPerSecond);
    BuildTidewellEditor(editor, *effect);
    for (int i = 0; i < effect->NParams(); ++i) {
        editor.SetControlsFromPlugin(i, effect->GetParam(i)->CurrentNormalized());
    }
    editor.PrepareSurface();
    editor.OpenWindow(nullptr);
    if (!editor.PaintAll() || editor.Screen() == nullptr) {
        std::fprintf(stderr, "tidewell-snapshot: the editor could not be drawn\n");
        return 1;
    }
    char error[512];
    if (!WritePng(*editor.Screen(), output, error, sizeof error)) {
        std::fprintf(stderr, "tidewell-snapshot: %s\n", error);
        return 1;
    }
    std::printf("%s\n", output);
    return 0;
}
