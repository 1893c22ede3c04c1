#include "engine/Biquad.h"

#include <cmath>

namespace tidewell {

void Biquad::Design(Kind filterKind, double cutOff, double sampleRate) {
    constexpr double kPi = 3.14159265358979323846;
    // The literals 0.707 and 1.414 (not 1/sqrt(2), sqrt(2)) are part of the filter's sound.
    const double K = std::tan(cutOff / sampleRate * kPi);
    const double K2 = std::pow(K, 2);
    const double P = 0.707 * K2;
    const double d = P + K + 0.707;
    k = K;
    kind = filterKind;
    a1 = (K2 - 1.0) * 1.414 / d;
    a2 = (P - K + 0.707) / d;
    if (filterKind == kLowPass) {
        b0 = P / d;
        b1 = (K2 + K2) * 0.707 / d;
        b2 = P / d;
    } else {
        b0 = 0.707 / d;
        b1 = -1.414 / d;
        b2 = 0.707 / d;
    }
    Silence();
}

} // namespace tidewell
