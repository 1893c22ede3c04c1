// Writes a plug-in's program list as ".vstpreset" files, one per program after the first (the
// defaults), each saved from a real instance by the SDK's preset-file code, exactly as a host
// saves a preset: tidewell-presets BUNDLE OUTPUT_FOLDER.
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "pluginterfaces/vst/ivstunits.h"
#include "tools/cli/CommandLine.h"
#include "tools/vst3host/HostApplication.h"
#include "tools/vst3host/ParameterChanges.h"
#include "tools/vst3host/PluginInstance.h"
#include "tools/vst3host/PresetFiles.h"
#include "tools/vst3host/ProcessBuffers.h"
#include "tools/vst3host/Utf16Text.h"
#include "tools/vst3host/Vst3Module.h"

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace tidewell {

namespace {

int Fail(const std::string& message) {
    std::fprintf(stderr, "tidewell-presets: error: %s\n", message.c_str());
    return 1;
}

// The host's program-change parameter; false when there is none.
bool FindProgramChange(IEditController& controller, ParameterInfo& programChange) {
    for (int32 i = 0; i < controller.getParameterCount(); ++i) {
        if (controller.getParameterInfo(i, programChange) == kResultOk &&
            (programChange.flags & ParameterInfo::kIsProgramChange) != 0) {
            return true;
        }
    }
    return false;
}

// Selects a program as a host does: the program-change parameter's value for it, in a block.
bool SelectProgram(PluginInstance& instance, ParamID programChange, int32 program,
                   int32 stepCount) {
    ProcessBuffers buffers(2, 2, 1, kSample32);
    ParameterChanges changes;
    changes.AddPoint(programChange, 0, static_cast<double>(program) / stepCount);
    return instance.Processor()->process(buffers.Prepare(0, &changes)) == kResultOk;
}

// A program name as a file name that every platform accepts.
std::string FileNameOf(const std::string& program) {
    std::string name = program;
    for (char& c : name) {
        if (std::string("/\\:*?\"<>|").find(c) != std::string::npos) {
            c = '-';
        }
    }
    return name + ".vstpreset";
}

int Run(const std::string& bundle, const std::filesystem::path& folder) {
    std::string error;
    std::unique_ptr<Vst3Module> module = Vst3Module::Load(bundle, error);
    if (!module) {
        return Fail(error);
    }
    auto* host = new HostApplication("tidewell-presets");
    int status = 0;
    {
        std::unique_ptr<PluginInstance> instance = PluginInstance::Create(*module, host, error);
        if (!instance) {
            host->release();
            return Fail(error);
        }
        FUnknownPtr<IUnitInfo> units(instance->Controller());
        ProgramListInfo list{};
        ParameterInfo programChange{};
        if (!units || units->getProgramListInfo(0, list) != kResultOk ||
            !FindProgramChange(*instance->Controller(), programChange)) {
            host->release();
            return Fail("the plug-in offers no program list");
        }
        std::error_code failure;
        std::filesystem::create_directories(folder, failure);
        // Files of programs that no longer exist must not stay behind to be installed.
        for (const auto& entry : std::filesystem::directory_iterator(folder, failure)) {
            if (entry.path().extension() == ".vstpreset") {
                std::filesystem::remove(entry.path(), failure);
            }
        }
        for (int32 program = 1; program < list.programCount && status == 0; ++program) {
            String128 name = {};
            units->getProgramName(list.id, program, name);
            const std::string path = (folder / FileNameOf(Utf16ToUtf8(name))).string();
            if (!SelectProgram(*instance, programChange.id, program, programChange.stepCount)) {
                status = Fail("the plug-in refused program " + std::to_string(program));
            } else if (!SavePresetFile(*instance, path, error)) {
                status = Fail(error);
            }
        }
    }
    host->release();
    return status;
}

} // namespace

} // namespace tidewell

int main(int argc, char** argv) {
    using namespace tidewell;
    const CommandLine line = ParseCommandLine(argc, argv, 2, 2);
    if (line.outcome != CommandLine::Outcome::kRun) {
        return ReportCommandLine(line, "tidewell-presets", "BUNDLE OUTPUT_FOLDER");
    }
    return Run(line.operands[0], line.operands[1]);
}
