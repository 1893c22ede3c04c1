/*
 * Sets up and clears the filters around the reduced-rate path, and copies two channels' states
 * into lanes with Begin and back, one lane at a time, with End.
 */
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
    // With factor 4 the count runs 1, 2, 3, 4, so Decimate first returns true on the fourth frame.
    decimationCounter = 1;
}

void RateConverter::Silence() {
    antiAliasFilter.Silence();
    interpolationFilters[0].Silence();
    interpolationFilters[1].Silence();
}

void RateConverterLanes::Begin(const RateConverter& first, const RateConverter& second) {
    antiAlias.Load(first.antiAliasFilter, second.antiAliasFilter);
    for (int i = 0; i < 2; ++i) {
        interpolation[i].Load(first.interpolationFilters[i], second.interpolationFilters[i]);
    }
    // Factor and count come from the first converter alone, so both must agree.
    factor = first.rateFactor;
    scale = factor;
    counter = first.decimationCounter;
}

void RateConverterLanes::End(int lane, RateConverter& converter) const {
    antiAlias.Store(lane, converter.antiAliasFilter);
    for (int i = 0; i < 2; ++i) {
        interpolation[i].Store(lane, converter.interpolationFilters[i]);
    }
    converter.decimationCounter = counter;
}

} // namespace tidewell
