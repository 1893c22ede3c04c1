// A factory preset file as the Linux build writes it, loaded by the Windows module: one set of
// files serves both platforms.
#include "tests/vst3/PluginFixture.h"

#include "tools/vst3host/PresetFiles.h"

using namespace Steinberg;

namespace tidewell {

namespace {

class LinuxPresetFile : public PluginFixture {};

} // namespace

TEST_F(LinuxPresetFile, LoadsWithEveryValueOfThePreset) {
    const std::string path =
        std::string(TIDEWELL_SOURCE_ROOT) + "/tests/windows/presets/Deep Low Ring.vstpreset";
    std::string error;
    ASSERT_TRUE(LoadPresetFile(*instance, path, error)) << error;
    const StateValues loaded = State();
    EXPECT_EQ(loaded.plain, (std::vector<double>{45.0, 100.0, 110.0, 85.0, 0.0, 1.0, 30.0, 0.0}));
    EXPECT_EQ(loaded.bypass, 0);
}

} // namespace tidewell
