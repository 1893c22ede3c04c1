#include "engine/RestGate.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "engine/Lanes.h"
#include "engine/MonoAverage.h"

namespace tidewell {

namespace {

// Whether a sample the effect takes is 0, a non-finite one taken as 0.
inline bool Silent(double x) {
    return !(std::fabs(x) > 0.0 && std::isfinite(x));
}

// Which of the two samples at x sound (finite and non-zero): all bits of a lane set where one
// does, as Silent says of each.
inline LaneBits PairSounding(const double* x) {
    Lanes v, magnitude;
    LoadAt(x, v);
    AbsInto(v, magnitude);
    return (magnitude > Splat(0.0)) & (magnitude <= Splat(DBL_MAX));
}

// Whether the four samples from x on are all silent.
inline bool FourSilent(const double* x) {
    const LaneBits sounding = PairSounding(x) | PairSounding(x + 2);
    return (sounding[0] | sounding[1]) == 0;
}

inline double Finite(double x) {
    return std::isfinite(x) ? x : 0.0;
}

// Calls count with the test of a frame's silence for the way the frames are taken, so that
// each form's loop tests only what it takes.
template <typename Count>
int WithSilenceTest(const double* const* inputs, RestGate::Taken taken, Count count) {
    const double* first = inputs[0];
    const double* second = inputs[1];
    if (taken.averaged) {
        return count(
            [=](int j) { return MonoAverage(Finite(first[j]), Finite(second[j])) == 0.0; });
    }
    if (taken.secondInputMissing) {
        return count([=](int j) { return Silent(first[j]); });
    }
    return count([=](int j) { return Silent(first[j]) && Silent(second[j]); });
}

} // namespace

void RestGate::SetSampleRate(double rate) {
    // At least one frame, so that the block loop always moves on at any rate a host names.
    const double restFrames = kRestSeconds * rate;
    restAfterFrames = restFrames >= 1.0 ? static_cast<long>(std::min(restFrames, 1e15) + 0.5) : 1;
}

int RestGate::SilenceFrom(const double* const* inputs, int first, int end, Taken taken) {
    // Where each input counts on its own (not averaged), silent runs of four frames are skipped
    // two samples to a register first: the scan that runs over every block at rest.
    int j = first;
    if (!taken.averaged) {
        const bool both = !taken.secondInputMissing;
        while (j + 4 <= end && FourSilent(inputs[0] + j) && (!both || FourSilent(inputs[1] + j))) {
            j += 4;
        }
    }
    return WithSilenceTest(inputs, taken, [&](auto silent) {
        while (j < end && silent(j)) {
            ++j;
        }
        return j - first;
    });
}

int RestGate::SilenceBefore(const double* const* inputs, int first, int end, Taken taken) {
    return WithSilenceTest(inputs, taken, [&](auto silent) {
        int j = end;
        while (j > first && silent(j - 1)) {
            --j;
        }
        return end - j;
    });
}

int RestGate::SilenceAtRest(const double* const* inputs, int first, int end, Taken taken) {
    const int quiet = SilenceFrom(inputs, first, end, taken);
    atRest = first + quiet == end;
    return quiet;
}

int RestGate::PassFrames(const double* const* inputs, int first, int count, Taken taken) {
    const int leading = SilenceFrom(inputs, first, first + count, taken);
    if (silentFrames + leading >= restAfterFrames) {
        const int frames = static_cast<int>(restAfterFrames - silentFrames);
        silentFrames = restAfterFrames;
        return frames;
    }
    if (leading == count) {
        silentFrames += count;
    } else {
        silentFrames = SilenceBefore(inputs, first, first + count, taken);
    }
    return count;
}

} // namespace tidewell
