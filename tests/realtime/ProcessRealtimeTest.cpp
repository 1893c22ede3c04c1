// The audio thread's process call allocates, frees and locks nothing beyond the plug-in's own
// lock, whatever the block carries: parameter changes, preset selections and bypass toggles
// inside the block, blocks of no samples, blocks longer than promised and missing buses.

#include "tests/realtime/LockCounter.h"
#include "tests/stress/InProcessEffect.h"

#include "support/AllocationCounter.h"
#include "tools/vst3host/ParameterChanges.h"
#include "tools/vst3host/ProcessBuffers.h"
#include "vst3/Vst3Ids.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace tidewell {

namespace {

// The block size promised to the effect at the start; one block below goes beyond it.
constexpr int32 kMaxBlock = 256;

// Tests the counter itself, because the checks for zero further down mean nothing if it misses
// locks.
TEST(LockCounter, SeesAMutexOtherThanTheIgnoredOne) {
    std::mutex own;
    std::mutex other;
    const void* ownAddress =
        LockCounter::FirstMutexLockedBy([&] { std::lock_guard<std::mutex> g(own); });
    ASSERT_NE(ownAddress, nullptr);
    // The counter stays open to the end of the test, so its counts add up: one lock on each mutex
    // gives one foreign and one ignored.
    LockCounter counter(ownAddress);
    { std::lock_guard<std::mutex> g(own); }
    EXPECT_EQ(counter.ForeignLocks(), 0u);
    { std::lock_guard<std::mutex> g(other); }
    EXPECT_EQ(counter.ForeignLocks(), 1u);
    EXPECT_EQ(counter.IgnoredLocks(), 1u);
}

// One block a host may send, with the buffers and changes it comes with, all made beforehand.
struct Block {
    std::string what;
    std::unique_ptr<ProcessBuffers> buffers;
    std::unique_ptr<ParameterChanges> changes;
    int32 frames;
};

// The parameter is the sample size, 32 or 64 bit, so each test runs once with each.
class ProcessRealtime : public ::testing::TestWithParam<int32> {
protected:
    void SetUp() override {
        ASSERT_TRUE(effect.Start(2, GetParam(), kMaxBlock));
        // Learns the address of this instance's mutex; each test gets its own effect, so it has to
        // be found anew.
        pluginMutex = LockCounter::FirstMutexLockedBy([this] {
            effect.Effect().Lock();
            effect.Effect().Unlock();
        });
        ASSERT_NE(pluginMutex, nullptr);
    }

    // Appends a block with its input already filled. The returned reference points into the vector
    // and holds only until the next Add, which may move the blocks; BuildBlocks finishes with each
    // reference before it adds another.
    Block& Add(const std::string& what, int32 inputs, int32 outputs, int32 frames) {
        Block block;
        block.what = what;
        block.buffers =
            std::make_unique<ProcessBuffers>(inputs, outputs, kMaxBlock * 3, GetParam());
        block.changes = std::make_unique<ParameterChanges>(16, 8);
        block.frames = frames;
        for (int32 c = 0; c < inputs; ++c) {
            for (int32 j = 0; j < kMaxBlock * 3; ++j) {
                // The channel number shifts the phase, so the two inputs carry different samples.
                const double sample = 0.5 * std::sin(0.03 * j + c);
                if (GetParam() == kSample64) {
                    block.buffers->Input64(c)[j] = sample;
                } else {
                    block.buffers->Input32(c)[j] = static_cast<float>(sample);
                }
            }
        }
        blocks.push_back(std::move(block));
        return blocks.back();
    }

    // Builds the blocks in the order in which they are processed. The effect keeps its state
    // between them, so one block can set up the next.
    void BuildBlocks() {
        Add("plain block", 2, 2, kMaxBlock);
        Block& all = Add("every parameter changed inside the block", 2, 2, kMaxBlock);
        for (ParamID id = 0; id < 8; ++id) {
            // Every parameter gets a point at the start and one in the middle; id 2, for example,
            // goes to 0.2 and then to 0.8.
            all.changes->AddPoint(id, 0, 0.1 * id);
            all.changes->AddPoint(id, kMaxBlock / 2, 1.0 - 0.1 * id);
        }
        Block& bypassOn = Add("bypass on in mid-block", 2, 2, kMaxBlock);
        // Bypass is still on when this block ends, which is what makes the next one, without
        // changes of its own, a bypassed block.
        bypassOn.changes->AddPoint(kBypassParamId, 100, 1.0);
        bypassOn.changes->AddPoint(0, 10, 0.7);
        Add("bypassed block", 2, 2, kMaxBlock);
        Block& bypassOff = Add("bypass off in mid-block", 2, 2, kMaxBlock);
        // Switches bypass on again at the first sample, so the switch back at sample 200 does not
        // depend on the block before.
        bypassOff.changes->AddPoint(kBypassParamId, 0, 1.0);
        bypassOff.changes->AddPoint(kBypassParamId, 200, 0.0);
        Block& preset = Add("preset selected inside the block", 2, 2, kMaxBlock);
        // The preset is followed one sample later by bypass, so two kinds of change fall close
        // together in one block.
        preset.changes->AddPoint(kPresetParamId, 30, 0.0);
        preset.changes->AddPoint(kBypassParamId, 31, 1.0);
        preset.changes->AddPoint(kBypassParamId, 60, 0.0);
        Block& odd = Add("unknown ids and values that are not numbers", 2, 2, kMaxBlock);
        // Besides the unknown id, the normalized values here lie outside 0 to 1: no number,
        // infinity and -7.
        odd.changes->AddPoint(12345, 0, 0.5);
        odd.changes->AddPoint(1, 0, std::nan(""));
        odd.changes->AddPoint(2, 0, HUGE_VAL);
        odd.changes->AddPoint(3, 0, -7.0);
        odd.changes->AddPoint(kPresetParamId, 0, 1.0);
        // With no samples to process, the change at offset 0 is all this block carries.
        Block& empty = Add("block of no samples with changes", 2, 2, 0);
        empty.changes->AddPoint(4, 0, 1.0);
        Add("block shorter than the largest", 2, 2, 17);
        // Three times the promised size; the buffers of every block are made large enough for it.
        Add("block longer than promised", 2, 2, kMaxBlock * 3);
        Add("no input bus", 0, 2, kMaxBlock);
        Add("no output bus", 2, 0, kMaxBlock);
        Add("mono input into stereo", 1, 2, kMaxBlock);
        Add("no buses at all", 0, 0, kMaxBlock);
        Block& pitch = Add("pitch and time switched after the others", 2, 2, kMaxBlock);
        pitch.changes->AddPoint(4, 5, 0.0);
        pitch.changes->AddPoint(7, 5, 1.0);
        pitch.changes->AddPoint(5, 5, 0.0);
    }

    InProcessEffect effect;
    const void* pluginMutex = nullptr;
    std::vector<Block> blocks;
};

TEST_P(ProcessRealtime, BlocksAllocateAndLockNothingButThePluginLock) {
    // All buffers and change lists are made here, before a counter opens.
    BuildBlocks();
    // Rounds enough for the analyser to finish analyses (and retune) inside counted blocks.
    for (int round = 0; round < 40; ++round) {
        for (Block& block : blocks) {
            // Prepared outside the counted stretch, so work done for the host's side is not
            // charged to the effect.
            ProcessData& data = block.buffers->Prepare(block.frames, block.changes.get());
            AllocationCounter allocations;
            LockCounter locks(pluginMutex);
            const tresult result = effect.Processor()->process(data);
            // Both counters are read before the assertions, whose own allocations or locks would
            // otherwise be counted.
            const std::size_t allocated = allocations.Allocations();
            const std::size_t freed = allocations.Frees();
            const std::size_t foreign = locks.ForeignLocks();
            const std::size_t own = locks.IgnoredLocks();
            // Blocks with missing buses, odd values or too many samples must be accepted as well.
            ASSERT_EQ(result, kResultOk) << block.what;
            ASSERT_EQ(allocated, 0u) << block.what;
            ASSERT_EQ(freed, 0u) << block.what;
            ASSERT_EQ(foreign, 0u) << block.what;
            // The counter did see the block run under the plug-in's lock.
            ASSERT_GE(own, 1u) << block.what;
        }
    }
}

// Names the two runs by sample type, so a failure shows which one it was.
INSTANTIATE_TEST_SUITE_P(SampleSizes, ProcessRealtime, ::testing::Values(kSample32, kSample64),
                         [](const ::testing::TestParamInfo<int32>& info) {
                             return info.param == kSample64 ? std::string("Double")
                                                            : std::string("Float");
                         });

} // namespace

} // namespace tidewell
