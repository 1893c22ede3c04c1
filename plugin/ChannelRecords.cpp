/*
 * Sizes and zeroes the bypass delay line, leaving delay at 0 until the storage is known to be
 * there.
 */
#include "plugin/ChannelRecords.h"

#include <climits>
#include <cstring>

namespace tidewell {

bool LatencyLine::Reset(int delaySamples) {
    writePos = 0;
    delay = 0;
    if (delaySamples < 0) {
        delaySamples = 0;
    }
    // Computed in 64 bits: 2 channels of 200,000,000 samples need 3,200,000,000 bytes, more than
    // an int holds.
    const long long bytes = static_cast<long long>(nIn > 0 ? nIn : 0) * delaySamples *
                            static_cast<long long>(sizeof(double));
    if (bytes > INT_MAX) {
        samples.SetUsedSize(0, true);
        return false;
    }
    samples.SetUsedSize(static_cast<int>(bytes), true);
    if (samples.Size() != bytes) {
        samples.SetUsedSize(0, true);
        return false;
    }
    if (bytes > 0) {
        std::memset(samples.Data(), 0, static_cast<size_t>(bytes));
    }
    delay = delaySamples;
    return true;
}

} // namespace tidewell
