#include "engine/FiniteInput.h"

#include <cfloat>
#include <cmath>

#include "engine/Lanes.h"

namespace tidewell {

bool FiniteInput::AllFinite(const double* const* inputs, int frames) {
    // A sample is finite when its magnitude is at most the largest double: the comparison is
    // false for infinities and NaNs. Two samples to a register, four registers of masks ANDed
    // independently, so the scan runs at the loads' pace.
    const Lanes largest = Splat(DBL_MAX);
    bool finite = true;
    for (int ch = 0; ch < kChannelCount; ++ch) {
        const double* in = inputs[ch];
        LaneBits masks[4] = {~LaneBits{}, ~LaneBits{}, ~LaneBits{}, ~LaneBits{}};
        int j = 0;
        for (; j + 8 <= frames; j += 8) {
            for (int k = 0; k < 4; ++k) {
                Lanes v, magnitude;
                LoadAt(in + j + 2 * k, v);
                AbsInto(v, magnitude);
                masks[k] &= magnitude <= largest;
            }
        }
        const LaneBits all = (masks[0] & masks[1]) & (masks[2] & masks[3]);
        finite = finite && all[0] != 0 && all[1] != 0;
        for (; j < frames; ++j) {
            finite = finite && std::fabs(in[j]) <= DBL_MAX;
        }
    }
    return finite;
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
