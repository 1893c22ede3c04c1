#pragma once

#include <climits>
#include <cmath>

namespace tidewell {

// Truncates toward zero into the int range. Values from hosts and files can be anything, so a
// plain cast (undefined outside the range and for NaN) is never used on them.
inline int TruncToInt(double x) {
    if (std::isnan(x)) {
        return 0;
    }
    if (x <= static_cast<double>(INT_MIN)) {
        return INT_MIN;
    }
    if (x >= static_cast<double>(INT_MAX)) {
        return INT_MAX;
    }
    return static_cast<int>(x);
}

} // namespace tidewell
