#pragma once

#include "engine/Lanes.h"

namespace tidewell {

// Odd rational approximation of tanh, mapping every input into (-1, 1); for a double or lane by
// lane, written into a result (a 256-bit value may not be passed by value, see Lanes.h). From 1e6
// on the rational form is exactly +-1, so the input is limited to +-1e6, which also keeps the
// terms from overflowing to inf/inf; a NaN stays a NaN.
template <typename Value>
inline void SoftSaturateInto(const Value& input, Value& result) {
    Value x = input;
    LimitInPlace(x, 1e6);
    const Value q = x * x;
    Value a;
    AbsInto(x, a);
    Value u = q * 0.0139332362248817;
    u = u * q;
    u = u + 0.757118539838817;
    u = u * q;
    u = u * a;
    u = u + (a + 0.773062670268356);
    u = u * x;
    Value magnitude;
    AbsInto(u, magnitude);
    result = u / (magnitude + 0.795956503022967);
}

inline double SoftSaturate(double input) {
    double result;
    SoftSaturateInto(input, result);
    return result;
}

inline Lanes SoftSaturate(Lanes input) {
    Lanes result;
    SoftSaturateInto(input, result);
    return result;
}

} // namespace tidewell
