#pragma once

#include <algorithm>

namespace tidewell {

// A gain that moves linearly from the value it had reached to a new one over a fixed number of
// samples after each change, and holds it exactly once there.
class LevelRamp {
public:
    explicit LevelRamp(double value) : start(value), target(value) {}

    // Samples of a ramp (at least 1); ends any ramp in flight.
    void SetLength(int samples) {
        length = std::max(1, samples);
        Hold(target);
    }
    // Ends a ramp in flight at its new value.
    void Settle() { Hold(target); }
    // Takes the value at once.
    void Hold(double value) {
        start = target = value;
        done = length;
    }
    // A ramp to the value from the one reached; the value a ramp already moves to (or holds)
    // leaves it as it is.
    void MoveTo(double value) {
        if (value == target) {
            return;
        }
        start = At(0);
        target = value;
        done = 0;
    }
    double Target() const { return target; }
    bool Moving() const { return done < length; }
    // Samples from now to the ramp's last one (0 when it holds): the k-th sample from now is
    // part of the ramp while k <= SamplesLeft().
    int SamplesLeft() const { return length - done; }
    // The value at the k-th sample (k = 1, 2, ...) from now.
    double At(int k) const {
        const int step = done + k;
        return step >= length ? target : start + (target - start) * step / length;
    }
    // Moves on by the samples of a block.
    void Advance(int samples) { done = std::min(length, done + samples); }

private:
    double start = 0.0;
    double target = 0.0;
    int length = 1;
    int done = 1; // samples of the ramp passed
};

} // namespace tidewell
