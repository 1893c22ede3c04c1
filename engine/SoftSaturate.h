#pragma once

#include "engine/Lanes.h"

namespace tidewell {

// Odd rational approximation of tanh, mapping every input into (-1, 1); for a double or lane by
// lane. From 1e6 on the rational form is exactly +-1, so the input is limited to +-1e6, which
// also keeps the terms from overflowing to inf/inf; a NaN stays a NaN.
template <typename Value>
inline Value SoftSaturate(Value input) {
    const Value x = Limit(input, 1e6);
    const Value q = x * x;
    const Value a = Abs(x);
    Value u = q * 0.0139332362248817;
    u = u * q;
    u = u + 0.757118539838817;
    u = u * q;
    u = u * a;
    u = u + (a + 0.773062670268356);
    u = u * x;
    return u / (Abs(u) + 0.795956503022967);
}

} // namespace tidewell
