/*
 * Matches the whole-number part of a host rate: 44100.9 finds the 44100 row, 44099.9 the default.
 */
#include "engine/RateTable.h"

#include <cmath>

namespace tidewell {

long long TruncateRate(double rate) {
    // The negated test also catches NaN, which fails every comparison, before the cast.
    if (!(std::fabs(rate) < 1e15)) {
        return 0; // NaN, infinities and absurd values match no table row
    }
    return static_cast<long long>(rate);
}

WetPathRate LookUpWetPathRate(double hostRate) {
    switch (TruncateRate(hostRate)) {
    case 44100:
        return {1, 44100.0};
    case 48000:
        return {1, 48000.0};
    case 88200:
        return {2, 44100.0};
    case 96000:
        return {2, 48000.0};
    case 192000:
        return {4, 48000.0};
    case 384000:
        return {8, 48000.0};
    default:
        return {1, 48000.0};
    }
}

} // namespace tidewell
