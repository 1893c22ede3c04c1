#pragma once

namespace tidewell {

// The non-finite input guard: a NaN or an infinity would stay in the recursions for good, so a
// pass whose input holds one runs on a copy with those samples at 0.
class FiniteInput {
public:
    static constexpr int kChannelCount = 2;
    static constexpr int kMaxFrames = 256;

    // The pass's input, frames 0 .. frames - 1 of each channel: the host's own when every
    // sample is finite, else the copy (valid until the next call).
    const double* const* Guard(const double* const* inputs, int frames);

private:
    static bool AllFinite(const double* const* inputs, int frames);

    double copies[kChannelCount][kMaxFrames] = {};
    const double* copied[kChannelCount] = {copies[0], copies[1]};
};

} // namespace tidewell
