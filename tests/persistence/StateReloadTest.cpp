// A state saved by one load of the bundle and restored by another, as a host does when it
// closes a project and opens it again: every parameter comes back bit for bit, and so does the
// bypass flag, for values at the ends of the ranges, on the steps and in between.

#include "tools/vst3host/HostApplication.h"
#include "tools/vst3host/MemoryStream.h"
#include "tools/vst3host/ParameterChanges.h"
#include "tools/vst3host/PluginInstance.h"
#include "tools/vst3host/ProcessBuffers.h"
#include "tools/vst3host/Vst3Module.h"
#include "vst3/Vst3Ids.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace tidewell {

namespace {

constexpr int kParamCount = 8;
constexpr std::size_t kStateBytes = kParamCount * 8 + 4;
const double kMin[kParamCount] = {0, 0, 0, 10, 0, 0, 0, 0};
const double kMax[kParamCount] = {100, 310, 250, 91, 4, 1, 50, 4};

// One project's settings, given either as the host's normalized values (automation) or as
// the plain values of a state file.
struct Settings {
    std::string what;
    bool plainValues;
    double values[kParamCount];
    bool bypassed;
};

std::vector<std::uint8_t> EncodeState(const double (&plain)[kParamCount], bool bypassed) {
    std::vector<std::uint8_t> bytes;
    for (double value : plain) {
        std::uint64_t bits = 0;
        std::memcpy(&bits, &value, sizeof(bits));
        for (int i = 0; i < 8; ++i) {
            bytes.push_back(static_cast<std::uint8_t>(bits >> (8 * i)));
        }
    }
    for (int i = 0; i < 4; ++i) {
        bytes.push_back(i == 0 && bypassed ? 1 : 0);
    }
    return bytes;
}

std::uint64_t Bits(double value) {
    std::uint64_t bits = 0;
    std::memcpy(&bits, &value, sizeof(bits));
    return bits;
}

std::vector<Settings> SettingsTable() {
    std::vector<Settings> table;
    table.push_back({"lowest ends", false, {0, 0, 0, 0, 0, 0, 0, 0}, false});
    table.push_back({"highest ends", false, {1, 1, 1, 1, 1, 1, 1, 1}, true});
    for (int step = 0; step <= 4; ++step) {
        const double n = step / 4.0;
        table.push_back(
            {"step " + std::to_string(step), false, {n, n, n, n, n, n, n, n}, step % 2 == 1});
    }
    table.push_back({"plain lowest ends", true, {0, 0, 0, 10, 0, 0, 0, 0}, false});
    table.push_back({"plain highest ends", true, {100, 310, 250, 91, 4, 1, 50, 4}, true});
    table.push_back(
        {"plain hundredths", true, {0.01, 309.99, 12.34, 90.99, 3, 0, 49.99, 1}, false});
    std::mt19937_64 random(20240518);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    for (int r = 0; r < 12; ++r) {
        Settings host{"random host values " + std::to_string(r), false, {}, r % 3 == 0};
        Settings file{"random plain values " + std::to_string(r), true, {}, r % 2 == 0};
        for (int i = 0; i < kParamCount; ++i) {
            host.values[i] = unit(random);
            file.values[i] = kMin[i] + unit(random) * (kMax[i] - kMin[i]);
            if (i == 4 || i == 5 || i == 7) {
                file.values[i] = static_cast<int>(file.values[i]);
            }
        }
        table.push_back(host);
        table.push_back(file);
    }
    return table;
}

// What the first load saved for one settings case.
struct Saved {
    std::vector<std::uint8_t> state;
    std::uint64_t normalizedBits[kParamCount];
    double bypass;
};

class StateAcrossReload : public ::testing::Test {
protected:
    std::unique_ptr<Vst3Module> Load() {
        std::string error;
        std::unique_ptr<Vst3Module> module = Vst3Module::Load(TIDEWELL_TEST_BUNDLE, error);
        EXPECT_NE(module, nullptr) << error;
        return module;
    }

    std::unique_ptr<PluginInstance> Create(Vst3Module& module) {
        std::string error;
        std::unique_ptr<PluginInstance> instance = PluginInstance::Create(module, host, error);
        EXPECT_NE(instance, nullptr) << error;
        return instance;
    }

    // The host's automation reaches the effect inside a block.
    static void Automate(PluginInstance& instance, const Settings& settings) {
        std::string error;
        ASSERT_TRUE(instance.StartProcessing(2, MakeProcessSetup(44100, 64, kSample32), error))
            << error;
        ProcessBuffers buffers(2, 2, 64, kSample32);
        ParameterChanges changes;
        for (int i = 0; i < kParamCount; ++i) {
            changes.AddPoint(static_cast<ParamID>(i), 0, settings.values[i]);
        }
        changes.AddPoint(kBypassParamId, 0, settings.bypassed ? 1.0 : 0.0);
        ASSERT_EQ(instance.Processor()->process(buffers.Prepare(64, &changes)), kResultOk);
        instance.StopProcessing();
    }

    static Saved Save(PluginInstance& instance) {
        Saved saved;
        MemoryStream stream;
        EXPECT_EQ(instance.Controller()->getState(&stream), kResultOk);
        saved.state = stream.Bytes();
        for (int i = 0; i < kParamCount; ++i) {
            saved.normalizedBits[i] =
                Bits(instance.Controller()->getParamNormalized(static_cast<ParamID>(i)));
        }
        saved.bypass = instance.Controller()->getParamNormalized(kBypassParamId);
        return saved;
    }

    void TearDown() override { host->release(); }

    HostApplication* host = new HostApplication("Test Host");
};

TEST_F(StateAcrossReload, EveryParameterAndTheBypassFlagComeBackBitForBit) {
    const std::vector<Settings> table = SettingsTable();
    std::vector<Saved> saved;

    // First load: each project sets its values and is saved.
    {
        std::unique_ptr<Vst3Module> module = Load();
        ASSERT_NE(module, nullptr);
        for (const Settings& settings : table) {
            std::unique_ptr<PluginInstance> instance = Create(*module);
            ASSERT_NE(instance, nullptr);
            if (settings.plainValues) {
                MemoryStream stream(EncodeState(settings.values, settings.bypassed));
                ASSERT_EQ(instance->Controller()->setState(&stream), kResultOk) << settings.what;
            } else {
                Automate(*instance, settings);
            }
            saved.push_back(Save(*instance));
            ASSERT_EQ(saved.back().state.size(), kStateBytes) << settings.what;
            EXPECT_EQ(saved.back().bypass, settings.bypassed ? 1.0 : 0.0) << settings.what;
            if (settings.plainValues) {
                // A state file's values inside their ranges are taken as they are.
                EXPECT_EQ(saved.back().state, EncodeState(settings.values, settings.bypassed))
                    << settings.what;
            }
        }
    } // instances released, then the module unloaded

    // Second load: each project is opened again in a new instance, set up for processing
    // first (setupProcessing clears the bypass flag, so a state read before it would lose it).
    std::unique_ptr<Vst3Module> module = Load();
    ASSERT_NE(module, nullptr);
    for (std::size_t c = 0; c < table.size(); ++c) {
        std::unique_ptr<PluginInstance> instance = Create(*module);
        ASSERT_NE(instance, nullptr);
        std::string error;
        ASSERT_TRUE(instance->StartProcessing(2, MakeProcessSetup(48000, 128, kSample64), error))
            << error;
        MemoryStream stream(saved[c].state);
        ASSERT_EQ(instance->Controller()->setState(&stream), kResultOk) << table[c].what;
        const Saved restored = Save(*instance);
        EXPECT_EQ(restored.state, saved[c].state) << table[c].what;
        for (int i = 0; i < kParamCount; ++i) {
            EXPECT_EQ(restored.normalizedBits[i], saved[c].normalizedBits[i])
                << table[c].what << ", parameter " << i;
        }
        EXPECT_EQ(restored.bypass, saved[c].bypass) << table[c].what;
        // Processing keeps what was restored.
        ProcessBuffers buffers(2, 2, 128, kSample64);
        ASSERT_EQ(instance->Processor()->process(buffers.Prepare(128)), kResultOk);
        EXPECT_EQ(Save(*instance).state, saved[c].state) << table[c].what;
    }
}

} // namespace

} // namespace tidewell
