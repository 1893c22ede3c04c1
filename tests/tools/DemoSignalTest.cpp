#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "tools/demo/DemoSignal.h"
#include "tools/demo/SignalLevels.h"

namespace tidewell {
namespace {

struct DemoLength {
    double sampleRate;
    double seconds;
};

class DemoSignalEnd : public ::testing::TestWithParam<DemoLength> {};

// The demo's input must end as a played chord ends: the last chord decays, then there is
// digital silence, so the reverb's own tail is all that is heard after it.
TEST_P(DemoSignalEnd, LastChordDecaysIntoExactSilence) {
    const auto [rate, seconds] = GetParam();
    const std::vector<float> signal = MakePluckedChords(rate, seconds);
    const SignalLevels whole = MeasureLevels(signal, 2, 0.0);
    const size_t silence = std::min<size_t>(static_cast<size_t>(0.5 * rate), whole.frames / 8);
    EXPECT_GE(whole.trailingSilence, silence);

    // The quarter second before the silence is at least 40 dB below the signal's peak.
    const size_t soundEnd = whole.frames - whole.trailingSilence;
    const size_t window = static_cast<size_t>(0.25 * rate);
    ASSERT_GT(soundEnd, window);
    const std::vector<float> lastSound(signal.begin() + 2 * (soundEnd - window),
                                       signal.begin() + 2 * soundEnd);
    const SignalLevels end = MeasureLevels(lastSound, 2, 0.0);
    for (int c = 0; c < 2; ++c) {
        EXPECT_LT(ToDecibels(end.channels[c].peak), ToDecibels(whole.channels[c].peak) - 40.0)
            << "channel " << c;
    }
}

// Every channel is centred on zero: below -80 dBFS, far under anything a meter or a
// high-pass would show.
TEST_P(DemoSignalEnd, HasNoDcOffset) {
    const auto [rate, seconds] = GetParam();
    const SignalLevels levels = MeasureLevels(MakePluckedChords(rate, seconds), 2, 0.0);
    for (int c = 0; c < 2; ++c) {
        EXPECT_LT(std::fabs(levels.channels[c].mean), 1e-4) << "channel " << c;
        EXPECT_GT(levels.channels[c].rms, 0.01) << "channel " << c;
    }
}

INSTANTIATE_TEST_SUITE_P(DemoLengths, DemoSignalEnd,
                         ::testing::Values(DemoLength{48000.0, 17.0}, DemoLength{48000.0, 14.0},
                                           DemoLength{44100.0, 9.5}, DemoLength{48000.0, 2.0}));

TEST(SignalLevels, MeasuresPeakRmsDcAndWhereTheSoundEnds) {
    // Two channels, four frames: the last two silent, the second below the threshold.
    const std::vector<float> signal = {0.5f, -0.25f, 0.0f, 0.0625f, 0.0f, 0.0f, 0.0f, 0.0f};
    const SignalLevels levels = MeasureLevels(signal, 2, 0.1);
    EXPECT_EQ(levels.frames, 4u);
    EXPECT_EQ(levels.trailingSilence, 2u);
    EXPECT_EQ(levels.audibleFrames, 1u);
    EXPECT_DOUBLE_EQ(levels.channels[0].peak, 0.5);
    EXPECT_DOUBLE_EQ(levels.channels[0].rms, 0.25);
    EXPECT_DOUBLE_EQ(levels.channels[0].mean, 0.125);
    EXPECT_DOUBLE_EQ(levels.channels[1].mean, (-0.25 + 0.0625) / 4);
    EXPECT_DOUBLE_EQ(ToDecibels(0.1), -20.0);
}

} // namespace
} // namespace tidewell
