#include "engine/FiniteInput.h"

#include <cmath>
#include <cstdint>
#include <cstring>

namespace tidewell {

bool FiniteInput::AllFinite(const double* const* inputs, int frames) {
    // NaN and infinity have every exponent bit set; integer tests of the bits vectorise.
    constexpr std::uint64_t kExponent = 0x7ff0000000000000u;
    std::uint64_t nonFinite = 0;
    for (int ch = 0; ch < kChannelCount; ++ch) {
        const double* in = inputs[ch];
        for (int j = 0; j < frames; ++j) {
            std::uint64_t bits;
            std::memcpy(&bits, in + j, sizeof bits);
            nonFinite |= (bits & kExponent) == kExponent;
        }
    }
    return nonFinite == 0;
}

const double* const* FiniteInput::Guard(const double* const* inputs, int frames) {
    if (AllFinite(inputs, frames)) {
        return inputs;
    }
    for (int ch = 0; ch < kChannelCount; ++ch) {
        for (int j = 0; j < frames; ++j) {
            const double x = inputs[ch][j];
            copies[ch][j] = std::isfinite(x) ? x : 0.0;
        }
    }
    return copied;
}

} // namespace tidewell
