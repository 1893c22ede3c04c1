/*
 * Measures peak, RMS and mean per channel, and where the sound ends, in one walk from the last
 * frame to the first. Going backwards, the first loud sample met fixes the audible end, and the
 * first non-zero one stops the count of trailing silence.
 */
#include "tools/demo/SignalLevels.h"

#include <algorithm>
#include <cmath>

namespace tidewell {

SignalLevels MeasureLevels(const std::vector<float>& interleaved, int channelCount,
                           double audibleThreshold) {
    SignalLevels levels;
    if (channelCount <= 0) {
        return levels;
    }
    const auto channels = static_cast<size_t>(channelCount);
    levels.frames = interleaved.size() / channels;
    levels.channels.assign(channels, ChannelLevels{});
    std::vector<double> sumOfSquares(channels, 0.0), sum(channels, 0.0);
    bool silentSoFar = true; // walking back from the end
    // Compares before it decrements, so the unsigned index stops after frame 0 and an empty signal
    // skips the loop.
    for (size_t frame = levels.frames; frame-- > 0;) {
        bool silentFrame = true;
        for (size_t c = 0; c < channels; ++c) {
            const double x = interleaved[frame * channels + c];
            levels.channels[c].peak = std::max(levels.channels[c].peak, std::fabs(x));
            sumOfSquares[c] += x * x;
            sum[c] += x;
            silentFrame = silentFrame && x == 0.0;
            // Zero means not found yet; a last loud sample in frame 99 sets 100, which earlier
            // frames cannot replace.
            if (levels.audibleFrames == 0 && std::fabs(x) > audibleThreshold) {
                levels.audibleFrames = frame + 1;
            }
        }
        silentSoFar = silentSoFar && silentFrame;
        if (silentSoFar) {
            ++levels.trailingSilence;
        }
    }
    if (levels.frames > 0) {
        for (size_t c = 0; c < channels; ++c) {
            levels.channels[c].rms =
                std::sqrt(sumOfSquares[c] / static_cast<double>(levels.frames));
            levels.channels[c].mean = sum[c] / static_cast<double>(levels.frames);
        }
    }
    return levels;
}

double ToDecibels(double magnitude) {
    // 0.5 gives about -6.02 dB; zero never reaches log10.
    return magnitude > 0.0 ? 20.0 * std::log10(magnitude) : -HUGE_VAL;
}

} // namespace tidewell
