#pragma once

#include "engine/Biquad.h"
#include "engine/Lanes.h"

namespace tidewell {

// Two Biquad sections, one per lane, run as one: the working copy of a stretch, loaded from the
// sections and stored back into them.
struct LaneBiquad {
    Lanes a1, a2, b0, b1, b2, w1, w2;

    void Load(const Biquad& first, const Biquad& second) {
        a1 = Lanes{first.a1, second.a1};
        a2 = Lanes{first.a2, second.a2};
        b0 = Lanes{first.b0, second.b0};
        b1 = Lanes{first.b1, second.b1};
        b2 = Lanes{first.b2, second.b2};
        w1 = Lanes{first.w1, second.w1};
        w2 = Lanes{first.w2, second.w2};
    }
    // The state of one lane back into its section (w0 always equals w1 after a step).
    void Store(int lane, Biquad& section) const {
        section.w0 = section.w1 = w1[lane];
        section.w2 = w2[lane];
    }
    // The recursion alone: advances the state and returns the new intermediate value w.
    Lanes Advance(Lanes x) {
        const Lanes w = SectionRecursion(x, a1, a2, w1, w2);
        w2 = w1;
        w1 = w;
        return w;
    }
    // The output of the step that produced w from the state (previous, beforePrevious): the
    // value Process returns.
    Lanes Output(Lanes w, Lanes previous, Lanes beforePrevious) const {
        return SectionOutput(w, previous, beforePrevious, b0, b1, b2);
    }
    Lanes Process(Lanes x) {
        const Lanes previous = w1;
        const Lanes beforePrevious = w2;
        return Output(Advance(x), previous, beforePrevious);
    }
};

} // namespace tidewell
