#pragma once

#include "engine/LaneBiquad.h"
#include "engine/PitchClassAnalyser.h"

namespace tidewell {

// The analysers' three input sections of both channels run as one (one analyser may be given
// twice); small enough to live in registers over a loop.
struct AnalysisFilterLanes {
    LaneBiquad first, second, third;

    void Load(PitchClassAnalyser& left, PitchClassAnalyser& right) {
        first.Load(left.InputFilters()[0], right.InputFilters()[0]);
        second.Load(left.InputFilters()[1], right.InputFilters()[1]);
        third.Load(left.InputFilters()[2], right.InputFilters()[2]);
    }
    void Store(int lane, PitchClassAnalyser& analyser) const {
        first.Store(lane, analyser.InputFilters()[0]);
        second.Store(lane, analyser.InputFilters()[1]);
        third.Store(lane, analyser.InputFilters()[2]);
    }
    // One frame through the sections, the last one's recursion only: its output is formed
    // later, on the samples the analysers take (it would lengthen the chain of every sample).
    Lanes Tick(Lanes x) { return third.Advance(second.Process(first.Process(x))); }
};

} // namespace tidewell
