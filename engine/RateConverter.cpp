#include "engine/RateConverter.h"

namespace tidewell {

namespace {

constexpr double kCutOff = 7000.0;

} // namespace

void RateConverter::SetRates(double hostRate, int factor) {
    rateFactor = factor;
    antiAliasFilter.DesignLowPass(kCutOff, hostRate);
    interpolationFilters[0].DesignLowPass(kCutOff, hostRate);
    interpolationFilters[1].DesignLowPass(kCutOff, hostRate);
    decimationCounter = 1;
}

} // namespace tidewell
