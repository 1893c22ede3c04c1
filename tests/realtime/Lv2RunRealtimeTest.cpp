// The LV2 instance's run allocates, frees and locks nothing beyond the plug-in's own lock,
// whatever its ports carry: every parameter changed, values between steps, out of range and
// not numbers, bypass toggled, runs of no frames and runs longer than its internal block, and
// the same buffer as input and output; the display port's events included.

#include "tests/realtime/LockCounter.h"

#include "lv2/Lv2Plugin.h"
#include "support/AllocationCounter.h"
#include "tests/support/TestUridMap.h"

#include <gtest/gtest.h>
#include <lv2/atom/util.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace tidewell {

namespace {

// Two of the largest blocks and 37 frames more, so the longest run cannot fit into two blocks.
constexpr int kFrames = Lv2Plugin::kMaxBlock * 2 + 37;
constexpr uint32_t kDisplayCapacity = 8192;

// What the ports hold for one run, set beforehand.
struct PortRun {
    // Names the run in failure messages.
    std::string what;
    // One value for each parameter, in index order, in plain units and not normalized.
    std::vector<float> params;
    float enabled;
    int frames;
    // When set, the input ports are connected to the output buffers.
    bool inPlace;
};

// Each input layout's plug-in, by its index in the class.
class Lv2RunRealtime : public ::testing::TestWithParam<int> {};

TEST_P(Lv2RunRealtime, RunsAllocateAndLockNothingButThePluginLock) {
    const Lv2PluginClass& tidewell = ProductLv2Class();
    const Lv2Layout& layout = tidewell.layouts[GetParam()];
    TestUridMap uris;
    const LV2_Feature mapFeature = {LV2_URID__map, uris.Map()};
    // The feature list ends with a null pointer, as LV2 requires.
    const LV2_Feature* features[] = {&mapFeature, nullptr};
    std::unique_ptr<Lv2Plugin> plugin(Lv2Plugin::Create(tidewell, layout, 96000.0, features));
    ASSERT_NE(plugin, nullptr);
    IPlugBase& core = plugin->Core();
    // Locking and unlocking once, with nothing else in between, yields the address of the
    // plug-in's mutex. The counters below need it to tell this lock from the others.
    const void* pluginMutex = LockCounter::FirstMutexLockedBy([&] {
        core.Lock();
        core.Unlock();
    });
    ASSERT_NE(pluginMutex, nullptr);

    const Lv2Ports ports(layout.inputs, core.NParams());
    std::vector<float> in[2] = {std::vector<float>(kFrames), std::vector<float>(kFrames)};
    std::vector<float> out[2] = {std::vector<float>(kFrames), std::vector<float>(kFrames)};
    for (int j = 0; j < kFrames; ++j) {
        in[0][j] = static_cast<float>(0.5 * std::sin(0.03 * j));
        in[1][j] = static_cast<float>(0.5 * std::sin(0.05 * j));
    }
    // The control ports keep pointers to these elements. Later runs therefore assign values into
    // the vector and must bring as many as there are parameters, so that its storage stays in
    // place.
    std::vector<float> params(static_cast<size_t>(core.NParams()));
    float enabled = 1.0f;
    // Starts at a value other than the expected 0, so the check after the first run shows that the
    // plug-in wrote the port.
    float latency = -1.0f;
    for (int i = 0; i < core.NParams(); ++i) {
        params[static_cast<size_t>(i)] = static_cast<float>(core.GetParam(i)->DefaultValue());
        plugin->ConnectPort(ports.Param(i), &params[static_cast<size_t>(i)]);
    }
    plugin->ConnectPort(ports.Enabled(), &enabled);
    plugin->ConnectPort(ports.Latency(), &latency);
    // Made of 64-bit words because an atom sequence must be aligned to eight bytes; 8192 bytes are
    // 1024 words.
    std::vector<uint64_t> display(kDisplayCapacity / sizeof(uint64_t));
    auto* sequence = reinterpret_cast<LV2_Atom_Sequence*>(display.data());
    plugin->ConnectPort(ports.Display(), sequence);
    const LV2_URID chunk = uris.Id(LV2_ATOM__Chunk);
    int events = 0;

    // A copy taken before the runs overwrite params.
    const std::vector<float> defaults = params;
    const float nan = std::nanf("");
    // The order matters, since all runs go through one instance: the run after the bypassed one
    // switches it on again, and each run starts from the parameters the one before it left.
    const PortRun runs[] = {
        {"defaults", defaults, 1.0f, 256, false},
        {"every parameter changed", {60, 200, 40, 80, 4, 0, 10, 3}, 1.0f, 256, false},
        {"between steps, out of range", {-5, 400, 250, 5, 1.5f, 0.7f, 99, 9}, 1.0f, 256, false},
        {"not numbers", {nan, nan, HUGE_VALF, -HUGE_VALF, nan, nan, nan, nan}, 1.0f, 256, false},
        {"bypassed", defaults, 0.0f, 256, false},
        {"enabled again, in place", {30, 110, 90, 30, 0, 1, 30, 1}, 1.0f, 256, true},
        {"no frames", {45, 110, 90, 30, 2, 1, 30, 2}, 1.0f, 0, false},
        {"longer than the internal block", defaults, 1.0f, kFrames, false},
    };
    // Rounds enough for the analyser to finish analyses (and retune) inside counted runs.
    for (int round = 0; round < 10; ++round) {
        for (const PortRun& run : runs) {
            for (int c = 0; c < 2; ++c) {
                if (run.inPlace) {
                    // The signal is copied first, because an in-place run overwrites its input;
                    // in[c] stays whole for the following runs.
                    out[c] = in[c];
                }
                // The mono layout has one input port, while both outputs are connected in either
                // layout.
                if (c < layout.inputs) {
                    plugin->ConnectPort(ports.AudioIn(c),
                                        run.inPlace ? out[c].data() : in[c].data());
                }
                plugin->ConnectPort(ports.AudioOut(c), out[c].data());
            }
            params = run.params;
            enabled = run.enabled;
            // The plug-in replaces this header with that of the sequence it writes, so size and
            // type have to be set again before each run.
            sequence->atom = {kDisplayCapacity, chunk};
            // The counters open only now, after the copies and connections, so that they see the
            // run and not its preparation.
            AllocationCounter allocations;
            LockCounter locks(pluginMutex);
            plugin->Run(static_cast<uint32_t>(run.frames));
            // The counts are read into plain variables before the assertions, which may allocate
            // or lock on their own account.
            const std::size_t allocated = allocations.Allocations();
            const std::size_t freed = allocations.Frees();
            const std::size_t foreign = locks.ForeignLocks();
            const std::size_t own = locks.IgnoredLocks();
            ASSERT_EQ(allocated, 0u) << run.what;
            ASSERT_EQ(freed, 0u) << run.what;
            ASSERT_EQ(foreign, 0u) << run.what;
            // A count of zero would mean that the run never took the lock, or that the counter
            // missed it.
            ASSERT_GE(own, 1u) << run.what;
            ASSERT_EQ(latency, 0.0f) << run.what;
            LV2_ATOM_SEQUENCE_FOREACH(sequence, event) {
                ++events;
            }
            for (int c = 0; c < 2; ++c) {
                // A run of no frames skips this loop, as it has no output to check.
                for (int j = 0; j < run.frames; ++j) {
                    ASSERT_TRUE(std::isfinite(out[c][j])) << run.what << ", frame " << j;
                }
            }
        }
    }
    // Events are summed over all rounds, since a single run need not write one. With none at all,
    // the display port's path would have gone uncounted.
    EXPECT_GT(events, 0) << "no display event was written in a counted run";
}

// The values are indices into the class's layouts, and the generator below turns them into
// readable test names.
INSTANTIATE_TEST_SUITE_P(Layouts, Lv2RunRealtime, ::testing::Values(0, 1),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return info.param == 0 ? std::string("StereoIn")
                                                    : std::string("MonoIn");
                         });

} // namespace

} // namespace tidewell
