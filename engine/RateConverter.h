#pragma once

#include "engine/Biquad.h"

namespace tidewell {

// Lets one channel's wet path run at the base rate when the host runs at a multiple of it:
// an anti-alias low-pass before taking every rateFactor-th sample, zero stuffing and two
// interpolation low-passes after. With factor 1 no filter runs.
class RateConverter {
public:
    // Designs all three sections at the host rate (states 0) and restarts the sample count.
    void SetRates(double hostRate, int factor);

    // Runs on every host sample.
    double AntiAlias(double x) { return rateFactor >= 2 ? antiAliasFilter.Process(x) : x; }

    // True on the host sample that carries a wet-path sample; the first comes at frame
    // rateFactor - 1 after SetRates.
    bool TakeWetSample() {
        if (decimationCounter < rateFactor) {
            ++decimationCounter;
            return false;
        }
        decimationCounter = 1;
        return true;
    }

    // Runs on every host sample with the wet sample or 0, restoring the level lost to zeros.
    double Interpolate(double m) {
        if (rateFactor <= 1) {
            return m;
        }
        return interpolationFilters[1].Process(interpolationFilters[0].Process(m)) * rateFactor;
    }

    int RateFactor() const { return rateFactor; }

    // For processing both channels' converters as one.
    Biquad& AntiAliasFilter() { return antiAliasFilter; }
    Biquad& InterpolationFilter(int index) { return interpolationFilters[index]; }
    int& DecimationCounter() { return decimationCounter; }
    int DecimationCounter() const { return decimationCounter; }

private:
    int rateFactor = 1;
    Biquad antiAliasFilter;
    Biquad interpolationFilters[2];
    int decimationCounter = 1;
};

} // namespace tidewell
