#include "plugin/DecimalText.h"

#include <cmath>
#include <cstdio>

namespace tidewell {

namespace {

constexpr int kMaxDecimals = 6;
constexpr double kPowersOfTen[kMaxDecimals + 1] = {1, 10, 100, 1e3, 1e4, 1e5, 1e6};
// Four times a float's relative rounding error: a float or a trip through the normalized form
// moves a value by less.
constexpr double kTieTolerance = 1.0 / (1 << 22);
// Above this many units a double no longer holds every whole number exactly.
constexpr double kMaxUnits = 4503599627370496.0; // 2^52

int Limited(int decimals) {
    return decimals < 0 ? 0 : (decimals > kMaxDecimals ? kMaxDecimals : decimals);
}

// The whole number of 10^-decimals units nearest the magnitude, ties away from zero.
double RoundedUnits(double magnitude, int decimals) {
    const double scaled = magnitude * kPowersOfTen[decimals];
    const double below = std::floor(scaled);
    return scaled - below >= 0.5 - scaled * kTieTolerance ? below + 1.0 : below;
}

} // namespace

double RoundToDecimals(double value, int decimals) {
    const int d = Limited(decimals);
    if (!std::isfinite(value) || std::fabs(value) * kPowersOfTen[d] >= kMaxUnits) {
        return value;
    }
    const double units = RoundedUnits(std::fabs(value), d);
    return std::copysign(units / kPowersOfTen[d], value);
}

void FormatDecimals(double value, int decimals, char* out, size_t size) {
    const int d = Limited(decimals);
    if (!std::isfinite(value) || std::fabs(value) * kPowersOfTen[d] >= kMaxUnits) {
        std::snprintf(out, size, "%.*f", d, value);
        return;
    }
    const auto units = static_cast<unsigned long long>(RoundedUnits(std::fabs(value), d));
    const auto scale = static_cast<unsigned long long>(kPowersOfTen[d]);
    const char* sign = value < 0.0 && units > 0 ? "-" : "";
    if (d == 0) {
        std::snprintf(out, size, "%s%llu", sign, units);
    } else {
        std::snprintf(out, size, "%s%llu.%0*llu", sign, units / scale, d, units % scale);
    }
}

} // namespace tidewell
