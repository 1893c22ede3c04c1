#include "engine/ToneFilterLanes.h"

#include <cstring>

namespace tidewell {

ToneFilterLanes::Newest ToneFilterLanes::Begin(const ToneFilter& first, const ToneFilter& second) {
    constexpr int N = ToneFilter::kOrder;
    // The coefficients change only with the rate; most stretches keep the ones loaded.
    const Lanes gains = Lanes{first.outputGain, second.outputGain};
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
        }
        gain = gains;
        loadedSets[0] = first.coefficientSet;
        loadedSets[1] = second.coefficientSet;
    }
    // inputHistory[i] is x[n - i] for i >= 1 at the next call, outputHistory[i] is y[n - 1 - i].
    for (int i = 1; i <= N; ++i) {
        inputs[N - i] = Lanes{first.inputHistory[i], second.inputHistory[i]};
        outputs[N - i] = Lanes{first.outputHistory[i - 1], second.outputHistory[i - 1]};
    }
    // Only the output is read before the first sample writes the others.
    return Newest{outputs[N - 1], Splat(0.0), Splat(0.0)};
}

void ToneFilterLanes::End(int lane, int count, const Newest& newest, ToneFilter& filter) const {
    constexpr int N = ToneFilter::kOrder;
    if (count == 0) {
        return;
    }
    const int last = count - 1 + N; // index of the newest sample
    filter.inputHistory[0] = inputs[last][lane];
    for (int i = 1; i <= N; ++i) {
        filter.inputHistory[i] = inputs[last + 1 - i][lane];
    }
    for (int i = 0; i < N; ++i) {
        filter.outputHistory[i] = outputs[last - i][lane];
    }
    filter.feedForwardSum = newest.feedForward[lane];
    filter.feedBackSum = newest.feedBack[lane];
    filter.lastOutput = newest.output[lane];
}

} // namespace tidewell
