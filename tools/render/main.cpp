// tidewell-render: renders audio files through a VST3 plug-in, driven as a host drives it.
#include <cstdio>
#include <string>
#include <vector>

#include "tools/render/DefaultPlugin.h"
#include "tools/render/InterruptCleanup.h"
#include "tools/render/RenderCommand.h"
#include "tools/render/RenderOptions.h"

#ifndef TIDEWELL_DEFAULT_BUNDLE
// Lets the program build when the build settings name no bundle.
#define TIDEWELL_DEFAULT_BUNDLE "Tidewell.vst3"
#endif

using namespace tidewell;

int main(int argc, char** argv) {
    InstallInterruptCleanup();
    // The program's own name is left out, so a run without arguments gives an empty list.
    const std::vector<std::string> args(argv + 1, argv + argc);
    const std::string defaultPlugin =
        DefaultPluginPath(RunningProgramPath(), TIDEWELL_DEFAULT_BUNDLE);
    RenderOptions options;
    std::string error;
    // The outcome decides the exit status: help goes to stdout with 0, unusable arguments go to
    // stderr with 2, and otherwise the result of the render command is passed on unchanged.
    switch (ParseRenderArguments(args, defaultPlugin, options, error)) {
    case ParseOutcome::kHelp:
        std::fputs(RenderUsage(defaultPlugin).c_str(), stdout);
        return 0;
    case ParseOutcome::kError:
        std::fprintf(stderr,
                     "tidewell-render: error: %s\n(tidewell-render --help shows the usage)\n",
                     error.c_str());
        return 2;
    case ParseOutcome::kOk:
        break;
    }
    return RunRenderCommand(options, stdout, stderr);
}
