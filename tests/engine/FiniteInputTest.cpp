/*
 * Feeds two-channel passes to the guard and checks both of its answers. With one NaN or infinity
 * in the pass it must hand back other buffers in which that sample alone is 0; with finite
 * samples, however extreme, it must hand back the caller's own pointer array. The returned pointer
 * therefore tells whether a copy was made.
 */
#include <cfloat>
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "engine/FiniteInput.h"

namespace tidewell {

namespace {

TEST(FiniteInput, ANonFiniteSampleAnywhereInThePassIsCopiedAsZero) {
    // Every pass length up to past two of the scan's eight-sample groups, every position in
    // either channel: the guard copies the pass with that one sample at 0.
    const double values[] = {std::nan(""), -std::nan(""), INFINITY, -INFINITY};
    for (int frames = 1; frames <= 19; ++frames)
        for (int channel = 0; channel < 2; ++channel)
            for (int at = 0; at < frames; ++at)
                for (const double value : values) {
                    SCOPED_TRACE(testing::Message() << frames << " frames, channel " << channel
                                                    << ", frame " << at << ", value " << value);
                    std::vector<double> samples[2];
                    for (int ch = 0; ch < 2; ++ch) {
                        for (int j = 0; j < frames; ++j) {
                            // No sample is 0 and the channels have opposite signs, so a wrongly
                            // cleared sample or swapped channels show: frame 2 holds 0.75 and
                            // -0.75.
                            samples[ch].push_back(0.25 * (j + 1) * (ch == 0 ? 1 : -1));
                        }
                    }
                    samples[channel][at] = value;
                    const double* const inputs[2] = {samples[0].data(), samples[1].data()};
                    FiniteInput guard;
                    const double* const* guarded = guard.Guard(inputs, frames);
                    ASSERT_NE(guarded, inputs);
                    for (int ch = 0; ch < 2; ++ch) {
                        for (int j = 0; j < frames; ++j) {
                            // The input still holds the bad value here, and a NaN compares equal
                            // to nothing, so the 0 is spelled out.
                            const double expected = ch == channel && j == at ? 0.0 : samples[ch][j];
                            EXPECT_EQ(guarded[ch][j], expected) << "channel " << ch << ", " << j;
                        }
                    }
                }
}

TEST(FiniteInput, FiniteExtremesPassWithoutACopy) {
    const double extremes[] = {DBL_MAX, -DBL_MAX, DBL_TRUE_MIN, -0.0, 0.0, -DBL_MIN};
    std::vector<double> left, right;
    // 21 frames make two groups of eight and five left over; the shift by three puts DBL_MAX
    // beside -0.0 in frame 0.
    for (int j = 0; j < 21; ++j) {
        left.push_back(extremes[j % 6]);
        right.push_back(extremes[(j + 3) % 6]);
    }
    const double* const inputs[2] = {left.data(), right.data()};
    FiniteInput guard;
    EXPECT_EQ(guard.Guard(inputs, 21), inputs);
}

} // namespace

} // namespace tidewell
