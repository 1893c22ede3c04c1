// IDisplayValues, through which the project's host tools read the tuning after a process call.
#include "tests/vst3/PluginFixture.h"

#include "product/TuningValues.h"

#include <algorithm>
#include <cmath>

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace tidewell {

namespace {

constexpr double kRate = 48000.0;
// Shorter than an analysis period, so a block completes one analysis at most and the count can be
// checked at each step.
constexpr int32 kBlock = 1000;
// 255 analysis samples of 20 host samples each at 48 kHz.
constexpr int kAnalysisPeriod = 5100;

// The index is the pitch class counted from C = 0, so A is 9 and E is 4. Of equal values the first
// wins.
int LoudestClass(const ChannelTuning& channel) {
    return static_cast<int>(
        std::max_element(std::begin(channel.profile), std::end(channel.profile)) -
        std::begin(channel.profile));
}

class DisplayValues : public PluginFixture {};

} // namespace

TEST_F(DisplayValues, HoldTheTuningAfterEachBlockAndNeedRoomForAllOfIt) {
    Start(2, kSample32, kBlock, kRate);
    ASSERT_TRUE(instance->OffersDisplayValues());
    double values[kTuningValueCount];
    TuningSnapshot tuning;
    // A tuning can be read before the first process call: it is at rest with no frames counted.
    ASSERT_EQ(instance->ReadDisplayValues(values, kTuningValueCount), kTuningValueCount);
    ASSERT_TRUE(DecodeTuning(values, kTuningValueCount, tuning));
    EXPECT_TRUE(tuning.atRest);
    EXPECT_EQ(tuning.frames, 0);

    // A (440 Hz) on the left, E (329.63 Hz) on the right.
    ProcessBuffers buffers(2, 2, kBlock, kSample32);
    // Frames handed over so far. The sines take their time from it, so they run on across block
    // borders without a jump in phase.
    int64_t processed = 0;
    for (int block = 0; block < 12; ++block) {
        for (int j = 0; j < kBlock; ++j) {
            const double t = static_cast<double>(processed + j) / kRate;
            buffers.Input32(0)[j] = static_cast<float>(0.3 * std::sin(2 * M_PI * 440.0 * t));
            buffers.Input32(1)[j] = static_cast<float>(0.3 * std::sin(2 * M_PI * 329.63 * t));
        }
        Process(buffers, kBlock);
        processed += kBlock;
        ASSERT_EQ(instance->ReadDisplayValues(values, kTuningValueCount), kTuningValueCount);
        ASSERT_TRUE(DecodeTuning(values, kTuningValueCount, tuning));
        EXPECT_EQ(tuning.frames, processed);
        for (const ChannelTuning& channel : tuning.channels) {
            // Whole periods only: 5000 frames give 0 analyses, 6000 give 1 and 11000 give 2. Both
            // channels must keep the same count.
            EXPECT_EQ(channel.analyses, processed / kAnalysisPeriod);
        }
    }
    EXPECT_FALSE(tuning.atRest);
    EXPECT_EQ(tuning.channelsRunning, 2);
    EXPECT_EQ(LoudestClass(tuning.channels[0]), 9);
    EXPECT_EQ(LoudestClass(tuning.channels[1]), 4);
    // The last analysis must be less than a period old: after 12000 frames its frame lies above
    // 6900, which the second one, due at about 10200, meets and the first, at about 5100, would
    // not.
    EXPECT_GT(tuning.channels[0].analysisFrame, processed - kAnalysisPeriod);

    // Too little room: nothing written.
    std::fill(std::begin(values), std::end(values), -7.0);
    // One slot too few is refused outright with a count of 0, as is a null array, rather than
    // filled as far as it goes.
    EXPECT_EQ(instance->ReadDisplayValues(values, kTuningValueCount - 1), 0);
    EXPECT_EQ(instance->ReadDisplayValues(nullptr, kTuningValueCount), 0);
    EXPECT_TRUE(
        std::all_of(std::begin(values), std::end(values), [](double v) { return v == -7.0; }));
}

} // namespace tidewell
