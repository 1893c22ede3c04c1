/*
 * Loads two tone filters' state into the lane arrays before a pass and writes it back afterwards.
 * Begin comes before the pass's first tick; End then reads, one lane per call, what the ticks left
 * in the arrays.
 */
#include "engine/ToneFilterLanes.h"

#include <cstring>

namespace tidewell {

ToneFilterLanes::RecentOutputs ToneFilterLanes::Begin(const ToneFilter& first,
                                                      const ToneFilter& second) {
    constexpr int N = ToneFilter::kOrder;
    // The coefficients change only with the rate; most stretches keep the ones loaded.
    const Lanes gains = Lanes{first.outputGain, second.outputGain};
    // A change in either lane reloads both; the gains are compared as bytes, which yields one
    // answer for the two lanes.
    if (first.coefficientSet != loadedSets[0] || second.coefficientSet != loadedSets[1] ||
        std::memcmp(&gains, &gain, sizeof gain) != 0) {
        const double* b0 = ToneFilter::FeedForwardCoefficients(first.coefficientSet);
        const double* b1 = ToneFilter::FeedForwardCoefficients(second.coefficientSet);
        const double* a0 = ToneFilter::FeedBackCoefficients(first.coefficientSet);
        const double* a1 = ToneFilter::FeedBackCoefficients(second.coefficientSet);
        for (int i = 0; i <= N; ++i) {
            b[i] = Lanes{b0[i], b1[i]};
            wideB[i] = Quad{b0[i], b1[i], b0[i], b1[i]};
        }
        for (int i = 0; i < N; ++i) {
            a[i] = Lanes{a0[i], a1[i]};
            wideA[i] = Quad{a0[i], a1[i], a0[i], a1[i]};
        }
        gain = gains;
        loadedSets[0] = first.coefficientSet;
        loadedSets[1] = second.coefficientSet;
    }
    // The filters store newest first, the arrays oldest first: history 0 goes to index 9, just
    // before sample 0's slot at 10.
    for (int i = 0; i < N; ++i) {
        inputs[N - 1 - i] = Lanes{first.inputHistory[i], second.inputHistory[i]};
        outputs[N - 1 - i] = Lanes{first.outputHistory[i], second.outputHistory[i]};
    }
    return RecentOutputs{outputs[N - 1], outputs[N - 2], outputs[N - 3]};
}

void ToneFilterLanes::End(int lane, int count, ToneFilter& filter) const {
    constexpr int N = ToneFilter::kOrder;
    if (count == 0) {
        return;
    }
    const int last = count - 1 + N; // index of the newest sample
    // With count 4, last is 13: entries 0 to 3 take the new samples in slots 13 to 10, entries 4
    // to 9 the older history from Begin in slots 9 to 4.
    for (int i = 0; i < N; ++i) {
        filter.inputHistory[i] = inputs[last - i][lane];
        filter.outputHistory[i] = outputs[last - i][lane];
    }
}

} // namespace tidewell
