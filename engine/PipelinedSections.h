#pragma once

#include "engine/AnalysisFilterLanes.h"
#include "engine/Biquad.h"
#include "engine/LaneBiquad.h"
#include "engine/Lanes.h"

namespace tidewell {

// The wet path's high-pass and the analysers' three input sections, both channels each, run as
// one section of eight lanes in a 512-bit register (the wet path's copy for AVX-512): lanes 0-1
// the high-pass, 2-3, 4-5 and 6-7 the analysers' first, second and third sections. An analysis
// section takes what the one before it gave two steps earlier, so that a step waits on nothing
// of the step just before it but each section's own recursion: step n filters sample n through
// the high-pass and the first section, sample n - 2 through the second and n - 4 through the
// third. Each lane does the IEEE operations of its LaneBiquad, in the same order.
class PipelinedSections {
public:
    // The steps a sample takes from the first analysis section to the third one's value.
    static constexpr int kLag = 4;

    void Load(const LaneBiquad& highPass, const AnalysisFilterLanes& analysis) {
        const LaneBiquad* parts[4] = {&highPass, &analysis.first, &analysis.second,
                                      &analysis.third};
        for (int p = 0; p < 4; ++p) {
            for (int lane = 0; lane < 2; ++lane) {
                const int i = 2 * p + lane;
                a1[i] = parts[p]->a1[lane];
                a2[i] = parts[p]->a2[lane];
                b0[i] = parts[p]->b0[lane];
                b1[i] = parts[p]->b1[lane];
                b2[i] = parts[p]->b2[lane];
                w1[i] = parts[p]->w1[lane];
                w2[i] = parts[p]->w2[lane];
            }
        }
    }

    // The states back, once the stretch's steps and the kLag after it ran.
    void Store(LaneBiquad& highPass, AnalysisFilterLanes& analysis) const {
        LaneBiquad* parts[4] = {&highPass, &analysis.first, &analysis.second, &analysis.third};
        for (int p = 0; p < 4; ++p) {
            parts[p]->w1 = Lanes{w1[2 * p], w1[2 * p + 1]};
            parts[p]->w2 = Lanes{w2[2 * p], w2[2 * p + 1]};
        }
    }

    // Step n of a stretch of count samples, with sample n's line sum and input (any value from
    // count on); returns the high-pass output of sample n and sets analysisValue to the third
    // section's intermediate value of sample n - kLag. The stretch's first kLag steps and the kLag
    // steps after it run only the sections that have a sample (edge = true).
    template <bool edge>
    Lanes Step(int n, int count, Lanes lineSum, Lanes input, Lanes& analysisValue) {
        const Quad fresh = __builtin_shufflevector(lineSum, input, 0, 1, 2, 3);
        const Octet freshWide = __builtin_shufflevector(fresh, fresh, 0, 1, 2, 3, -1, -1, -1, -1);
        const Octet x =
            __builtin_shufflevector(freshWide, outputsBefore, 0, 1, 2, 3, 10, 11, 12, 13);
        const Octet w = SectionRecursion(x, a1, a2, w1, w2);
        const Octet y = SectionOutput(w, w1, w2, b0, b1, b2);
        if (edge) {
            const long long first = n < count ? -1 : 0;
            const long long second = n >= 2 && n < count + 2 ? -1 : 0;
            const long long third = n >= kLag ? -1 : 0;
            const OctetBits running = {first, first, first, first, second, second, third, third};
            w2 = Select(running, w1, w2);
            w1 = Select(running, w, w1);
        } else {
            w2 = w1;
            w1 = w;
        }
        outputsBefore = lastOutputs;
        lastOutputs = y;
        analysisValue = __builtin_shufflevector(w, w, 6, 7);
        return __builtin_shufflevector(y, y, 0, 1);
    }

private:
    typedef long long OctetBits __attribute__((vector_size(64)));

    static Octet Select(const OctetBits& running, const Octet& now, const Octet& before) {
        return reinterpret_cast<Octet>((reinterpret_cast<OctetBits>(now) & running) |
                                       (reinterpret_cast<OctetBits>(before) & ~running));
    }

    Octet a1, a2, b0, b1, b2, w1, w2;
    // The outputs of steps n - 1 and n - 2 before step n: the later sections' inputs.
    Octet lastOutputs = Octet{}, outputsBefore = Octet{};
};

} // namespace tidewell
