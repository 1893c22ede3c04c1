/*
 * Checks how host buffers reach the processing code and how results get back. The order of calls
 * matters: the block size and the connections are set first, then inputs and outputs are bound,
 * then RunBlock either processes or bypasses. Double buffers are used in place, while float input
 * is widened into each channel's scratch buffer and float output needs CopyOutToFloat after the
 * block. Unconnected inputs point at their own scratch. The bypass tests add a latency line,
 * buffers shared by input and output, and a mono input.
 */
#include "plugin/IPlugBase.h"
#include "support/AllocationCounter.h"
#include "tests/plugin/TestPlug.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace tidewell {

namespace {

constexpr int kFrames = 8;

// Gives each test a fresh plug with two connected inputs and outputs. Left samples are positive
// and right ones negative, so a mixed-up channel shows at once.
class RoutingTest : public ::testing::Test {
protected:
    RoutingTest() {
        plug.SetMaxBlockSize(kFrames);
        plug.SetInputsConnected(0, 2, true);
        plug.SetOutputsConnected(0, 2, true);
        for (int t = 0; t < kFrames; ++t) {
            left[t] = 0.1 * (t + 1);
            right[t] = -0.3 * (t + 1);
            // The small offset reaches the low bits of the float, whose spacing near 0.1 is about
            // 7.5e-9, which gives the bitwise comparisons more to check than round decimals would.
            leftFloat[t] = 0.1f * static_cast<float>(t + 1) + 1e-7f;
            rightFloat[t] = -0.3f * static_cast<float>(t + 1) - 3e-8f;
        }
    }

    double* InputSeen(int channel) { return plug.InputPointers()[channel]; }

    TestPlug plug;
    double left[kFrames];
    double right[kFrames];
    double outLeft[kFrames] = {};
    double outRight[kFrames] = {};
    float leftFloat[kFrames];
    float rightFloat[kFrames];
    float outLeftFloat[kFrames] = {};
    float outRightFloat[kFrames] = {};
};

TEST_F(RoutingTest, ScratchKeepsItsContentsUnlessTheBlockSizeChanges) {
    InputChannel* channel = plug.GetInChannel(1);
    channel->ScratchData()[3] = 5.0;
    plug.SetMaxBlockSize(kFrames);
    // Setting the same size again must not clear the buffer; the doubled size below gives a zeroed
    // one, so the 5.0 is gone.
    EXPECT_EQ(channel->ScratchData()[3], 5.0);
    plug.SetMaxBlockSize(kFrames * 2);
    EXPECT_EQ(channel->ScratchFrames(), kFrames * 2);
    EXPECT_EQ(channel->ScratchData()[3], 0.0);
    EXPECT_EQ(plug.GetBlockSize(), kFrames * 2);
}

TEST_F(RoutingTest, ResizedScratchIsWhatUnconnectedSlotsPointAt) {
    plug.SetInputsConnected(1, 1, false);
    // A buffer grown from 8 to 100000 frames will most likely move, so a slot that kept the old
    // address would differ from ScratchData.
    plug.SetMaxBlockSize(100000);
    EXPECT_EQ(InputSeen(1), plug.GetInChannel(1)->ScratchData());
}

TEST_F(RoutingTest, UnconnectedInputReadsItsZeroedScratch) {
    // One pointer is enough for a range of two channels, because the unconnected channel takes no
    // entry from the host's array.
    double* host[] = {left};
    plug.SetInputsConnected(0, 1, true);
    plug.SetInputsConnected(1, 1, false);
    plug.BindInputs64(0, 2, host);
    EXPECT_EQ(InputSeen(0), left);
    EXPECT_EQ(InputSeen(1), plug.GetInChannel(1)->ScratchData());
    for (int t = 0; t < kFrames; ++t) {
        EXPECT_EQ(InputSeen(1)[t], 0.0);
    }
    EXPECT_TRUE(plug.IsInChannelConnected(0));
    EXPECT_FALSE(plug.IsInChannelConnected(1));
    EXPECT_FALSE(plug.IsInChannelConnected(2));
}

TEST_F(RoutingTest, SinglePrecisionBindingSkipsUnconnectedChannels) {
    // Channel 0 is unconnected, so the first entry goes to channel 1: host entries are counted
    // over connected channels, not by channel index.
    float* host[] = {rightFloat};
    plug.SetInputsConnected(0, 1, false);
    plug.BindInputs32(0, 2, host, kFrames);
    EXPECT_EQ(InputSeen(1), plug.GetInChannel(1)->ScratchData());
    for (int t = 0; t < kFrames; ++t) {
        EXPECT_EQ(InputSeen(1)[t], static_cast<double>(rightFloat[t]));
        EXPECT_EQ(InputSeen(0)[t], 0.0);
    }
}

TEST_F(RoutingTest, RangesAreCutAtTheLastChannel) {
    plug.SetOutputsConnected(1, 1000, false);
    EXPECT_TRUE(plug.IsOutChannelConnected(0));
    EXPECT_FALSE(plug.IsOutChannelConnected(1));
    // The range covers channels -3 to 0, so only channel 0 is touched.
    plug.SetOutputsConnected(-3, 4, false);
    EXPECT_FALSE(plug.IsOutChannelConnected(0));
    plug.SetOutputsConnected(0, 2147483647, true);
    EXPECT_TRUE(plug.IsOutChannelConnected(1));
}

TEST_F(RoutingTest, BypassInSinglePrecisionIsBitIdentical) {
    float* inputs[] = {leftFloat, rightFloat};
    float* outputs[] = {outLeftFloat, outRightFloat};
    plug.SetBypassed(true);
    plug.BindInputs32(0, 2, inputs, kFrames);
    plug.BindOutputs32(0, 2, outputs);
    plug.RunBlock(kFrames);
    // RunBlock leaves its result in double precision; this call narrows it into the host's float
    // buffers. Each float is exact as a double, so going there and back can keep every bit.
    plug.CopyOutToFloat(kFrames);
    EXPECT_EQ(std::memcmp(outLeftFloat, leftFloat, sizeof(leftFloat)), 0);
    EXPECT_EQ(std::memcmp(outRightFloat, rightFloat, sizeof(rightFloat)), 0);
    EXPECT_EQ(plug.processCalls, 0) << "no processing while bypassed";
}

TEST_F(RoutingTest, BypassWithLatencyDelaysEveryChannel) {
    // The line is created before a latency is set, and the test stops here if that fails.
    ASSERT_TRUE(plug.CreateLatencyLine());
    plug.SetLatencySamples(3);
    double* inputs[] = {left, right};
    double* outputs[] = {outLeft, outRight};
    plug.SetBypassed(true);
    plug.BindInputs64(0, 2, inputs);
    plug.BindOutputs64(0, 2, outputs);
    plug.RunBlock(kFrames);
    for (int t = 0; t < kFrames; ++t) {
        // With a latency of 3 the first three samples come from the empty line, and out[3] is
        // in[0].
        EXPECT_EQ(outLeft[t], t < 3 ? 0.0 : left[t - 3]) << t;
        EXPECT_EQ(outRight[t], t < 3 ? 0.0 : right[t - 3]) << t;
    }
    // The line carries over into the next block.
    plug.RunBlock(kFrames);
    // Three samples before the end of the first block is index 5, whose value is 0.1 * 6.
    EXPECT_EQ(outLeft[0], 0.1 * 6);
}

// The second input's scratch still holds an earlier block's samples; a mono input reaches both
// outputs, with and without latency, also in place.
TEST_F(RoutingTest, BypassOfAMonoInputFeedsEveryOutput) {
    for (int latency : {0, 2}) {
        SCOPED_TRACE(latency);
        TestPlug mono;
        mono.SetMaxBlockSize(kFrames);
        ASSERT_TRUE(mono.CreateLatencyLine());
        mono.SetLatencySamples(latency);
        float* stereoInputs[] = {leftFloat, rightFloat};
        mono.SetInputsConnected(0, 2, true);
        // This stereo block fills the second channel's scratch with the negative right samples;
        // input 1 is disconnected afterwards, so any of them reaching an output would be seen.
        mono.BindInputs32(0, 2, stereoInputs, kFrames);
        mono.SetInputsConnected(1, 1, false);
        mono.SetOutputsConnected(0, 2, true);
        mono.SetBypassed(true);

        std::vector<double> in(left, left + kFrames);
        double* inputs[] = {in.data()};
        // Writing the first output overwrites the input, so the second output must not be read
        // from the input buffer after that.
        double* outputs[] = {in.data(), outRight}; // the first output in place
        mono.BindInputs64(0, 2, inputs);
        mono.BindOutputs64(0, 2, outputs);
        mono.RunBlock(kFrames);
        for (int t = 0; t < kFrames; ++t) {
            const double expected = t < latency ? 0.0 : left[t - latency];
            EXPECT_EQ(in[t], expected) << t;
            EXPECT_EQ(outRight[t], expected) << t;
        }
    }
}

TEST_F(RoutingTest, LatencyBypassWorksInPlace) {
    ASSERT_TRUE(plug.CreateLatencyLine());
    plug.SetLatencySamples(2);
    // The block overwrites left, so the expected samples have to be copied first.
    std::vector<double> original(left, left + kFrames);
    double* buffers[] = {left, right};
    plug.SetBypassed(true);
    plug.BindInputs64(0, 2, buffers);
    plug.BindOutputs64(0, 2, buffers);
    plug.RunBlock(kFrames);
    for (int t = 2; t < kFrames; ++t) {
        EXPECT_EQ(left[t], original[t - 2]);
    }
}

TEST_F(RoutingTest, ProcessingRunsOnTheBoundBuffersWhenNotBypassed) {
    double* inputs[] = {left, right};
    double* outputs[] = {outLeft, outRight};
    plug.BindInputs64(0, 2, inputs);
    plug.BindOutputs64(0, 2, outputs);
    plug.RunBlock(kFrames);
    EXPECT_EQ(plug.processCalls, 1);
    EXPECT_EQ(std::memcmp(outRight, right, sizeof(right)), 0);
}

TEST_F(RoutingTest, InactiveOutputReceivesNothing) {
    float* inputs[] = {leftFloat, rightFloat};
    float* outputs[] = {outLeftFloat, outRightFloat};
    plug.SetOutputsConnected(1, 1, false);
    plug.BindInputs32(0, 2, inputs, kFrames);
    plug.BindOutputs32(0, 1, outputs);
    plug.BindOutputs32(1, 1, outputs + 1);
    plug.RunBlock(kFrames);
    plug.CopyOutToFloat(kFrames);
    EXPECT_EQ(std::memcmp(outLeftFloat, leftFloat, sizeof(leftFloat)), 0);
    // The array starts at zero, so any other number here would have been written by the block.
    for (float sample : outRightFloat) {
        EXPECT_EQ(sample, 0.0f);
    }
}

TEST_F(RoutingTest, OversizedBlockStaysInsideTheScratchBuffers) {
    std::vector<float> big(4 * kFrames, 1.0f);
    // The 7.0 marks frames that were not written. Both channels share this buffer, which does no
    // harm because both carry 1.0.
    std::vector<float> bigOut(4 * kFrames, 7.0f);
    float* inputs[] = {big.data(), big.data()};
    float* outputs[] = {bigOut.data(), bigOut.data()};
    plug.BindInputs32(0, 2, inputs, 4 * kFrames);
    plug.BindOutputs32(0, 2, outputs);
    plug.RunBlock(4 * kFrames);
    plug.CopyOutToFloat(4 * kFrames);
    // Scratch holds 8 frames and the block has 32: frame 7 is the last one copied, and frame 8
    // keeps its mark.
    EXPECT_EQ(bigOut[kFrames - 1], 1.0f);
    EXPECT_EQ(bigOut[kFrames], 7.0f) << "frames past the block size are not processed";
}

TEST_F(RoutingTest, BlocksAllocateNothing) {
    ASSERT_TRUE(plug.CreateLatencyLine());
    plug.SetLatencySamples(2);
    float* inputs[] = {leftFloat, rightFloat};
    float* outputs[] = {outLeftFloat, outRightFloat};
    double* inputs64[] = {left, right};
    double* outputs64[] = {outLeft, outRight};
    // Created after the setup, since the claim covers just the calls in the loop. Anything added
    // to the loop that allocates, such as a container, would count as well.
    AllocationCounter counter;
    // Covers processing and bypass, each with float and with double buffers.
    for (bool bypassed : {false, true}) {
        plug.SetBypassed(bypassed);
        plug.SetInputsConnected(0, 2, true);
        plug.SetOutputsConnected(0, 2, true);
        plug.BindInputs32(0, 2, inputs, kFrames);
        plug.BindOutputs32(0, 2, outputs);
        plug.RunBlock(kFrames);
        plug.CopyOutToFloat(kFrames);
        plug.BindInputs64(0, 2, inputs64);
        plug.BindOutputs64(0, 2, outputs64);
        plug.RunBlock(kFrames);
    }
    EXPECT_EQ(counter.Allocations(), 0u);
}

} // namespace

} // namespace tidewell
