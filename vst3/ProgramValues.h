#pragma once

#include <cmath>

namespace tidewell {

// The "Preset" parameter as hosts count programs: n programs are n - 1 steps, and the
// normalized value i / (n - 1) selects program i, 1.0 the last. Hosts send that value in single
// precision, so a program is the nearest step, not the one below.

// value in 0..1; programs at least 1.
inline int ProgramFromNormalized(double value, int programs) {
    if (programs <= 1) {
        return 0;
    }
    return static_cast<int>(std::floor(value * (programs - 1) + 0.5));
}

inline double NormalizedOfProgram(int program, int programs) {
    return programs > 1 ? static_cast<double>(program) / (programs - 1) : 0.0;
}

} // namespace tidewell
