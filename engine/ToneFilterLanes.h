#pragma once

#include "engine/Lanes.h"
#include "engine/ToneFilter.h"

namespace tidewell {

// The two channels' tone filters run as one over the samples of a pass. The histories live in
// straight arrays for the pass (nothing is shifted): sample t's input is at inputs[t + 10] and
// its result at outputs[t + 10], with the filters' stored histories in front.
class ToneFilterLanes {
public:
    static constexpr int kMaxSamples = 256;

    // Takes both filters' coefficients and histories (a single filter may be given twice) and
    // returns the newest output. The caller keeps it in a local over a stretch, so that the
    // recursion's previous output stays in a register instead of going through memory.
    Lanes Begin(const ToneFilter& first, const ToneFilter& second);
    // Writes one lane's state back into its filter after count samples (none: unchanged).
    void End(int lane, int count, ToneFilter& filter) const;

    // Sample t's result (after the output gain) from its input; the samples before it are done.
    Lanes Tick(int t, Lanes input, Lanes& newest) {
        SetInput(t, input);
        return Recur(t, FeedForward(t), newest);
    }

    // The wide loops' two newest pairs of inputs (samples t - 2 and t - 1, then t - 3 and t - 2
    // before the pair at t), kept in registers: a pair's feed-forward sum then never waits for
    // the stores of the inputs just set, which a 256-bit load could not take from the stores.
    struct InputPairs {
        Quad last, beforeLast;
    };
    void PairsBefore(int t, InputPairs& pairs) const {
        LoadAt(inputs + t + ToneFilter::kOrder - 2, pairs.last);
        LoadAt(inputs + t + ToneFilter::kOrder - 3, pairs.beforeLast);
    }

    // Samples t and t + 1 at once. The wide loops form both feed-forward sums in one 256-bit
    // register (the inputs of samples t - i and t + 1 - i lie side by side), each lane the
    // same sum as one sample alone.
    template <bool wide>
    void TickPair(int t, Lanes first, Lanes second, Lanes& newest, InputPairs& pairs,
                  Lanes results[2]) {
        if (!wide) {
            results[0] = Tick(t, first, newest);
            results[1] = Tick(t + 1, second, newest);
            return;
        }
        SetInput(t, first);
        SetInput(t + 1, second);
        const Quad newestPair = __builtin_shufflevector(first, second, 0, 1, 2, 3);
        const Quad middlePair = __builtin_shufflevector(pairs.last, newestPair, 2, 3, 4, 5);
        Quad sums = Quad{0.0, 0.0, 0.0, 0.0};
        sums += wideB[0] * newestPair;
        sums += wideB[1] * middlePair;
        sums += wideB[2] * pairs.last;
        sums += wideB[3] * pairs.beforeLast;
        for (int i = 4; i <= ToneFilter::kOrder; ++i) {
            Quad pair;
            LoadAt(inputs + t + ToneFilter::kOrder - i, pair);
            sums += wideB[i] * pair;
        }
        pairs = InputPairs{newestPair, middlePair};
        results[0] = Recur(t, Lanes{sums[0], sums[1]}, newest);
        results[1] = Recur(t + 1, Lanes{sums[2], sums[3]}, newest);
    }

private:
    void SetInput(int t, Lanes v) { inputs[t + ToneFilter::kOrder] = v; }

    Lanes FeedForward(int t) const {
        const Lanes* x = inputs + t + ToneFilter::kOrder;
        Lanes sum = Splat(0.0);
        for (int i = 0; i <= ToneFilter::kOrder; ++i) {
            sum += b[i] * x[-i];
        }
        return sum;
    }

    // One sample's recursion from its feed-forward sum: the chain that sets the pace.
    Lanes Recur(int t, Lanes feedForward, Lanes& newest) {
        const Lanes* y = outputs + t + ToneFilter::kOrder;
        // The sum starts without the exact "0 +": a1 is positive in both sets and the history
        // is never -0, so 0 + a1 * y[n-1] is bit for bit a1 * y[n-1].
        Lanes feedBack = a[0] * newest;
        for (int i = 2; i <= ToneFilter::kOrder; ++i) {
            feedBack += a[i - 1] * y[-i];
        }
        const Lanes output = feedBack + feedForward;
        outputs[t + ToneFilter::kOrder] = output;
        newest = output;
        return output * gain;
    }

    Lanes b[ToneFilter::kOrder + 1];
    Quad wideB[ToneFilter::kOrder + 1]; // each b twice, for two samples at once
    Lanes a[ToneFilter::kOrder];
    Lanes gain = {0.0, 0.0};
    int loadedSets[2] = {-1, -1}; // the coefficient sets in b, wideB and a (none yet)
    Lanes inputs[kMaxSamples + ToneFilter::kOrder];
    Lanes outputs[kMaxSamples + ToneFilter::kOrder];
};

} // namespace tidewell
