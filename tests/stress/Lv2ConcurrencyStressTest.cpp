// An LV2 instance saving its state on a host thread while its audio thread runs, as the state
// extension allows: every saved state is whole (68 bytes of values the ports carried and a
// bypass flag) and the output stays finite.

#include "lv2/Lv2Plugin.h"
#include "tests/support/TestUridMap.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace tidewell {

namespace {

constexpr int kFrames = 128;

LV2_State_Status Store(LV2_State_Handle handle, uint32_t /*key*/, const void* value, size_t size,
                       uint32_t /*type*/, uint32_t /*flags*/) {
    const auto* bytes = static_cast<const unsigned char*>(value);
    static_cast<std::vector<unsigned char>*>(handle)->assign(bytes, bytes + size);
    return LV2_STATE_SUCCESS;
}

TEST(Lv2ConcurrencyStress, StateSavedWhileRunningIsWholeAndOutputFinite) {
    TestUridMap uris;
    const LV2_Feature mapFeature = {LV2_URID__map, uris.Map()};
    const LV2_Feature* features[] = {&mapFeature, nullptr};
    const Lv2PluginClass& tidewell = ProductLv2Class();
    std::unique_ptr<Lv2Plugin> plugin(
        Lv2Plugin::Create(tidewell, tidewell.layouts[0], 48000.0, features));
    ASSERT_NE(plugin, nullptr);

    const int nParams = plugin->Core().NParams();
    const Lv2Ports ports(2, nParams);
    std::vector<float> in(kFrames, 0.25f), outLeft(kFrames), outRight(kFrames);
    std::vector<float> params(static_cast<size_t>(nParams));
    for (int i = 0; i < nParams; ++i) {
        params[static_cast<size_t>(i)] =
            static_cast<float>(plugin->Core().GetParam(i)->DefaultValue());
        plugin->ConnectPort(ports.Param(i), &params[static_cast<size_t>(i)]);
    }
    float enabled = 1.0f;
    float latency = 0.0f;
    plugin->ConnectPort(ports.Enabled(), &enabled);
    plugin->ConnectPort(ports.Latency(), &latency);
    plugin->ConnectPort(ports.AudioIn(0), in.data());
    plugin->ConnectPort(ports.AudioIn(1), in.data());
    plugin->ConnectPort(ports.AudioOut(0), outLeft.data());
    plugin->ConnectPort(ports.AudioOut(1), outRight.data());

    std::atomic<bool> done{false};
    std::atomic<bool> finite{true};
    // The audio thread: Mix walks through whole percentages, bypass toggles now and then.
    std::thread audio([&] {
        for (int run = 0; run < 4000; ++run) {
            params[0] = static_cast<float>(run % 101);
            enabled = run % 50 < 5 ? 0.0f : 1.0f;
            plugin->Run(kFrames);
            for (int j = 0; j < kFrames; ++j) {
                if (!std::isfinite(outLeft[j]) || !std::isfinite(outRight[j])) {
                    finite = false;
                }
            }
        }
        done = true;
    });
    // Checked after the audio thread ends, so that a failure never leaves it running.
    int saves = 0;
    int torn = 0;
    while (!done) {
        std::vector<unsigned char> bytes;
        if (plugin->SaveState(Store, &bytes) != LV2_STATE_SUCCESS ||
            bytes.size() != 8u * nParams + 4u) {
            ++torn;
            continue;
        }
        double mix = 0.0;
        std::memcpy(&mix, bytes.data(), sizeof mix); // little-endian, as this machine is
        const unsigned char* flag = bytes.data() + 8 * nParams;
        // A whole percentage the audio thread set, through its 0..1 form.
        if (std::fabs(mix - std::round(mix)) > 1e-9 || mix < 0.0 || mix > 100.0 || flag[0] > 1 ||
            (flag[1] | flag[2] | flag[3]) != 0) {
            ++torn;
        }
        ++saves;
    }
    audio.join();
    EXPECT_TRUE(finite);
    EXPECT_GT(saves, 0);
    EXPECT_EQ(torn, 0);
}

} // namespace

} // namespace tidewell
