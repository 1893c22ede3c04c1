// ".vstpreset" files as hosts write and read them with the SDK's preset-file code.
#include "tests/vst3/PluginFixture.h"

#include "tools/vst3host/PresetFiles.h"

#include "public.sdk/source/vst/vstpresetfile.h"
#include "vst3/Vst3Ids.h"

#include <chrono>
#include <filesystem>
#include <fstream>

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace tidewell {

namespace {

namespace fs = std::filesystem;

// Values no normalized value reaches exactly, so that only the state bytes restore them.
const std::vector<double> kOddValues = {
    12.345678901234567, 123.45678901234, 98.7654321, 45.678901234, 3.0, 0.0, 17.171717171717, 2.0};
const std::vector<double> kDefaults = {30.0, 110.0, 90.0, 30.0, 2.0, 1.0, 30.0, 0.0};

// A fresh folder in the system's temporary folder, removed with its contents at the end.
class ScratchFolder {
public:
    ScratchFolder() {
        const auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
        path = fs::temp_directory_path() / ("tidewell-presets-" + std::to_string(stamp));
        fs::create_directories(path);
    }
    ~ScratchFolder() {
        std::error_code ignored;
        fs::remove_all(path, ignored);
    }
    fs::path path;
};

std::vector<char> FileBytes(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    return std::vector<char>(std::istreambuf_iterator<char>(file), {});
}

void WriteBytes(const fs::path& path, const std::vector<char>& bytes) {
    std::ofstream file(path, std::ios::binary);
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

class PresetFiles : public PluginFixture {
protected:
    // Saved from this instance with its state set to values and bypass.
    fs::path SaveWith(const std::vector<double>& values, int32 bypass) {
        MemoryStream stream(EncodeState({values, bypass}));
        EXPECT_EQ(Controller()->setState(&stream), kResultOk);
        const fs::path file = folder.path / "saved.vstpreset";
        std::string error;
        EXPECT_TRUE(SavePresetFile(*instance, file.string(), error)) << error;
        return file;
    }

    ScratchFolder folder;
};

} // namespace

TEST_F(PresetFiles, RoundTripIntoASecondLoadOfTheBundleKeepsEveryBit) {
    const fs::path both = SaveWith(kOddValues, 1);
    // As a host that keeps only the component state writes it.
    const fs::path componentOnly = folder.path / "component.vstpreset";
    {
        IBStream* stream = FileStream::open(componentOnly.string().c_str(), "wb");
        ASSERT_NE(stream, nullptr);
        EXPECT_TRUE(
            PresetFile::savePreset(stream, FUID::fromTUID(instance->ClassInfo().cid), Component()));
        stream->release();
    }

    // A copy of the bundle is a module of its own, with instances of its own.
    const fs::path copy = folder.path / "Tidewell.vst3";
    fs::copy(TIDEWELL_BUNDLE_PATH, copy, fs::copy_options::recursive);
    std::string error;
    std::unique_ptr<Vst3Module> second = Vst3Module::Load(copy.string(), error);
    ASSERT_NE(second, nullptr) << error;
    ASSERT_NE(second->Handle(), TidewellModule().Handle());
    for (const fs::path& file : {both, componentOnly}) {
        SCOPED_TRACE(file.filename().string());
        std::unique_ptr<PluginInstance> fresh = PluginInstance::Create(*second, nullptr, error);
        ASSERT_NE(fresh, nullptr) << error;
        ASSERT_TRUE(LoadPresetFile(*fresh, file.string(), error)) << error;
        MemoryStream state;
        ASSERT_EQ(fresh->Controller()->getState(&state), kResultOk);
        EXPECT_EQ(state.Bytes(), EncodeState({kOddValues, 1}));
        EXPECT_DOUBLE_EQ(fresh->Controller()->getParamNormalized(kBypassParamId), 1.0);
    }
}

TEST_F(PresetFiles, FileForAnotherClassOrDamagedIsRefusedAndChangesNothing) {
    const std::vector<char> good = FileBytes(SaveWith(kOddValues, 1));
    ASSERT_GT(good.size(), 48u);
    std::vector<char> otherClass = good;
    otherClass[8] = otherClass[8] == '0' ? '1' : '0'; // the class id's first hex digit
    const std::vector<char> truncated(good.begin(), good.begin() + 40);
    std::vector<char> noMagic = good;
    noMagic[0] = 'X';
    struct Case {
        const char* name;
        std::vector<char> bytes;
        const char* says;
    };
    const Case cases[] = {
        {"another class", otherClass, "another plug-in"},
        {"truncated", truncated, "damaged"},
        {"not a preset", noMagic, "not a VST3 preset"},
        {"empty", {}, "not a VST3 preset"},
    };
    for (const Case& c : cases) {
        Renew();
        const fs::path file = folder.path / "bad.vstpreset";
        WriteBytes(file, c.bytes);
        std::string error;
        EXPECT_FALSE(LoadPresetFile(*instance, file.string(), error)) << c.name;
        EXPECT_NE(error.find(c.says), std::string::npos) << c.name << ": " << error;
        EXPECT_EQ(State().plain, kDefaults) << c.name;
    }
}

} // namespace tidewell
