#pragma once

#include "engine/TuningSnapshot.h"
#include "product/TuningSource.h"

namespace tidewell {

// A stand-in for the effect's tuning: hands out the snapshot set last, once.
class FixtureTuning : public TuningSource {
public:
    void Set(const TuningSnapshot& snapshot) {
        next = snapshot;
        fresh = true;
    }
    bool TakeNewestTuning(TuningSnapshot& out) override {
        ++takes;
        if (!fresh) {
            return false;
        }
        out = next;
        fresh = false;
        return true;
    }

    int takes = 0;

private:
    TuningSnapshot next;
    bool fresh = false;
};

// Both channels and the second bank running on an E-major chord. Left: profile E 0.12, G# 0.06,
// B 0.036 (the rest below the average); lines E, E, G# and one fading from C to B, half way; the
// second bank E, E, G#, B. Right: profile B 0.096, E 0.06; lines B, B, G#, E, and the second bank
// the same.
TuningSnapshot EMajorSnapshot();
// A steady line at a pitch class in row 2.
LineTuning SteadyLine(int pitchClass);

} // namespace tidewell
