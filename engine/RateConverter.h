#pragma once

#include "engine/Biquad.h"
#include "engine/LaneBiquad.h"

namespace tidewell {

// Lets one channel's wet path run at the base rate when the host runs at a multiple of it:
// an anti-alias low-pass before taking every rateFactor-th sample, zero stuffing and two
// interpolation low-passes after. Holds the channel's state; RateConverterLanes runs it.
class RateConverter {
public:
    // Designs all three sections at the host rate (states 0) and restarts the sample count: the
    // first wet sample comes at frame rateFactor - 1.
    void SetRates(double hostRate, int factor);

    // Clears the three sections' states; the sample count goes on.
    void Silence();

    int RateFactor() const { return rateFactor; }
    // Host frames taken since the last wet sample, plus one.
    int DecimationPhase() const { return decimationCounter; }

private:
    friend class RateConverterLanes;

    int rateFactor = 1;
    Biquad antiAliasFilter;
    Biquad interpolationFilters[2];
    int decimationCounter = 1;
};

// Two channels' rate converters run as one over a stretch of host frames (one converter may be
// given twice; both then share its sample count). With factor 1 nothing needs it.
class RateConverterLanes {
public:
    void Begin(const RateConverter& first, const RateConverter& second);
    // Writes one lane's state back into its converter.
    void End(int lane, RateConverter& converter) const;

    // The anti-alias filter on one host frame; on the frames that carry a wet sample returns
    // true and sets wet to the filtered frame. Only those frames need the filter's output.
    bool Decimate(Lanes frame, Lanes& wet) {
        const Lanes previous = antiAlias.w1;
        const Lanes beforePrevious = antiAlias.w2;
        const Lanes w = antiAlias.Advance(frame);
        if (counter < factor) {
            ++counter;
            return false;
        }
        counter = 1;
        wet = antiAlias.Output(w, previous, beforePrevious);
        return true;
    }

    // Host frames before the next Decimate that returns true.
    int FramesBeforeWetSample() const { return factor - counter; }

    // The interpolation on one host frame, fed the wet sample on the frames that carry one and
    // 0 on the others; restores the level lost to the zeros.
    Lanes Interpolate(Lanes wetOrZero) {
        return interpolation[1].Process(interpolation[0].Process(wetOrZero)) * scale;
    }

    int Factor() const { return factor; }

private:
    LaneBiquad antiAlias;
    LaneBiquad interpolation[2];
    int factor = 1;
    double scale = 1.0;
    int counter = 1;
};

} // namespace tidewell
