// tidewell-presets on the built bundle: one ".vstpreset" per program after the defaults, each
// holding exactly what the instance holds with that program selected.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "pluginterfaces/vst/ivstunits.h"
#include "tests/tools/TempFolder.h"
#include "tests/tools/ToolRunner.h"
#include "tools/vst3host/HostApplication.h"
#include "tools/vst3host/MemoryStream.h"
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

namespace fs = std::filesystem;

// This is the id under which the plug-in lists its "Preset" parameter. Sending a value to it
// selects a program.
constexpr ParamID kPresetId = 0x70727374;

// The iterator gives entries in no fixed order, so the names are sorted here. Callers sort their
// own expected lists too, and the two then compare as plain vectors.
std::vector<std::string> PresetFileNames(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

class FactoryPresets : public testing::Test {
protected:
    // gtest builds a new fixture for each test, so the bundle is loaded anew each time. A failed
    // assertion here keeps the test body from running with a null module.
    void SetUp() override {
        std::string error;
        module = Vst3Module::Load(TIDEWELL_TEST_BUNDLE, error);
        ASSERT_TRUE(module) << error;
    }
    // Gives an instance that no earlier step has changed, which lets a test hold one with a
    // program selected beside one with a preset loaded. EXPECT is used because gtest's ASSERT
    // macros cannot stand in a function that returns a value.
    std::unique_ptr<PluginInstance> Fresh() {
        std::string error;
        std::unique_ptr<PluginInstance> plugin = PluginInstance::Create(*module, nullptr, error);
        EXPECT_TRUE(plugin) << error;
        return plugin;
    }
    static std::vector<std::uint8_t> StateOf(PluginInstance& plugin) {
        MemoryStream stream;
        EXPECT_EQ(plugin.Component()->getState(&stream), kResultOk);
        return stream.Bytes();
    }
    // The program names after the defaults, as the instance lists them.
    std::vector<std::string> ProgramNames() {
        std::unique_ptr<PluginInstance> plugin = Fresh();
        FUnknownPtr<IUnitInfo> units(plugin->Controller());
        ProgramListInfo list{};
        EXPECT_EQ(units->getProgramListInfo(0, list), kResultOk);
        std::vector<std::string> names;
        // Program 0 is the defaults and gets no file, so the names start at program 1.
        for (int32 i = 1; i < list.programCount; ++i) {
            String128 name = {};
            units->getProgramName(list.id, i, name);
            names.push_back(Utf16ToUtf8(name));
        }
        return names;
    }

    // Instances are made from this module and held in locals of the tests and helpers, so they are
    // gone before the fixture releases it.
    std::unique_ptr<Vst3Module> module;
};

} // namespace

TEST_F(FactoryPresets, BuildWroteOneFilePerProgramHoldingThatProgram) {
    const std::vector<std::string> programs = ProgramNames();
    ASSERT_EQ(programs.size(), 8u);
    std::vector<std::string> expectedFiles;
    for (const std::string& name : programs) {
        expectedFiles.push_back(name + ".vstpreset");
    }
    std::sort(expectedFiles.begin(), expectedFiles.end());
    EXPECT_EQ(PresetFileNames(TIDEWELL_PRESET_DIR), expectedFiles);

    for (size_t i = 0; i < programs.size(); ++i) {
        SCOPED_TRACE(programs[i]);
        std::unique_ptr<PluginInstance> selected = Fresh();
        ProcessBuffers buffers(2, 2, 1, kSample32);
        ParameterChanges changes;
        // The list has nine programs, the defaults and these eight, so program i + 1 sits at (i +
        // 1) / 8 of the normalized range: i = 0 gives 0.125, i = 7 gives 1.0, and 0.0 would be the
        // defaults.
        changes.AddPoint(kPresetId, 0, static_cast<double>(i + 1) / programs.size());
        // The parameter change travels with a process call, so the selected instance's state is
        // read only after this.
        ASSERT_EQ(selected->Processor()->process(buffers.Prepare(0, &changes)), kResultOk);

        std::unique_ptr<PluginInstance> loaded = Fresh();
        // Taken before the load. If neither selecting nor loading did anything, both instances
        // would still hold the defaults and match; comparing with this copy rules that out.
        const std::vector<std::uint8_t> defaults = StateOf(*loaded);
        std::string error;
        ASSERT_TRUE(LoadPresetFile(
            *loaded, std::string(TIDEWELL_PRESET_DIR) + "/" + programs[i] + ".vstpreset", error))
            << error;
        EXPECT_EQ(StateOf(*loaded), StateOf(*selected));
        EXPECT_NE(StateOf(*loaded), defaults);
    }
}

TEST_F(FactoryPresets, ToolWritesTheSameBytesAgainAndRemovesStaleFiles) {
    TempFolder folder;
    // Two leftovers: a preset file that belongs to no program, which the tool must delete, and a
    // file of another kind, which it must leave alone.
    std::ofstream(folder / "Renamed Long Ago.vstpreset") << "old";
    std::ofstream(folder / "notes.txt") << "kept";
    const ToolResult result =
        RunTool(TIDEWELL_PRESETS_BINARY, {TIDEWELL_TEST_BUNDLE, folder.Path()}, folder.Path());
    ASSERT_EQ(result.exitCode, 0) << result.err;
    std::vector<std::string> expected = PresetFileNames(TIDEWELL_PRESET_DIR);
    expected.push_back("notes.txt");
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(PresetFileNames(folder.Path()), expected);
    // The names already match, so this compares contents: a second run must give the build's files
    // byte for byte, with nothing in them that varies between runs.
    for (const std::string& name : PresetFileNames(TIDEWELL_PRESET_DIR)) {
        EXPECT_EQ(ReadText(folder / name), ReadText(std::string(TIDEWELL_PRESET_DIR) + "/" + name))
            << name;
    }
}

TEST_F(FactoryPresets, FileTheWindowsTestsLoadIsWhatThisBuildWrites) {
    const std::string name = "Deep Low Ring.vstpreset";
    EXPECT_EQ(ReadText(std::string(TIDEWELL_WINDOWS_PRESET_DIR) + "/" + name),
              ReadText(std::string(TIDEWELL_PRESET_DIR) + "/" + name))
        << "copy the build's presets/" << name << " to tests/windows/presets/";
}

TEST_F(FactoryPresets, ToolWithoutABundleFailsWithAMessage) {
    TempFolder folder;
    const ToolResult result =
        RunTool(TIDEWELL_PRESETS_BINARY, {folder / "None.vst3", folder.Path()}, folder.Path());
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_NE(result.err.find("tidewell-presets: error:"), std::string::npos) << result.err;
}

} // namespace tidewell
