#include "engine/SoftSaturate.h"

#include <cmath>

namespace tidewell {

double SoftSaturate(double x) {
    // From 1e6 on the rational form is exactly +-1 already; beyond about 6e38 its terms
    // overflow to inf/inf, so large inputs are answered directly.
    if (x >= 1e6) {
        return 1.0;
    }
    if (x <= -1e6) {
        return -1.0;
    }
    const double q = x * x;
    const double a = std::fabs(x);
    double u = q * 0.0139332362248817;
    u = u * q;
    u = u + 0.757118539838817;
    u = u * q;
    u = u * a;
    u = u + (a + 0.773062670268356);
    u = u * x;
    return u / (std::fabs(u) + 0.795956503022967);
}

} // namespace tidewell
