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

    // The wide loops' two newest pairs of inputs and of outputs (samples t - 2 and t - 1, then
    // t - 3 and t - 2 before the pair at t), kept in registers: a pair's sums then never wait for
    // the stores of the samples just set, which a 256-bit load could not take from the stores.
    struct HistoryPairs {
        Quad lastInputs, inputsBeforeLast;
        Quad lastOutputs, outputsBeforeLast;
    };
    void PairsBefore(int t, HistoryPairs& pairs) const {
        LoadAt(inputs + t + ToneFilter::kOrder - 2, pairs.lastInputs);
        LoadAt(inputs + t + ToneFilter::kOrder - 3, pairs.inputsBeforeLast);
        LoadAt(outputs + t + ToneFilter::kOrder - 2, pairs.lastOutputs);
        LoadAt(outputs + t + ToneFilter::kOrder - 3, pairs.outputsBeforeLast);
    }

    // Samples t and t + 1 at once. The wide loops form both samples' sums of the inputs and of
    // the older outputs in one 256-bit register (the samples t - i and t + 1 - i lie side by
    // side), each lane the same sum as one sample alone; only the newest output's term is left
    // to each sample in turn.
    template <bool wide>
    void TickPair(int t, Lanes first, Lanes second, Lanes& newest, HistoryPairs& pairs,
                  Lanes results[2]) {
        if (!wide) {
            results[0] = Tick(t, first, newest);
            results[1] = Tick(t + 1, second, newest);
            return;
        }
        constexpr int N = ToneFilter::kOrder;
        SetInput(t, first);
        SetInput(t + 1, second);
        const Quad newestInputs = __builtin_shufflevector(first, second, 0, 1, 2, 3);
        const Quad middleInputs =
            __builtin_shufflevector(pairs.lastInputs, newestInputs, 2, 3, 4, 5);
        Quad feedForward = Quad{0.0, 0.0, 0.0, 0.0};
        feedForward += wideB[0] * newestInputs;
        feedForward += wideB[1] * middleInputs;
        feedForward += wideB[2] * pairs.lastInputs;
        feedForward += wideB[3] * pairs.inputsBeforeLast;
        for (int i = 4; i <= N; ++i) {
            Quad pair;
            LoadAt(inputs + t + N - i, pair);
            feedForward += wideB[i] * pair;
        }
        Quad older = wideA[1] * pairs.lastOutputs;
        older += wideA[2] * pairs.outputsBeforeLast;
        for (int i = 4; i <= N; ++i) {
            Quad pair;
            LoadAt(outputs + t + N - i, pair);
            older += wideA[i - 1] * pair;
        }
        const Quad partial = older + feedForward;
        const Lanes y0 = Finish(t, Lanes{partial[0], partial[1]}, newest);
        const Lanes y1 = Finish(t + 1, Lanes{partial[2], partial[3]}, newest);
        const Quad newestOutputs = __builtin_shufflevector(y0, y1, 0, 1, 2, 3);
        pairs = HistoryPairs{newestInputs, middleInputs, newestOutputs,
                             __builtin_shufflevector(pairs.lastOutputs, newestOutputs, 2, 3, 4, 5)};
        results[0] = y0 * gain;
        results[1] = y1 * gain;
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

    // The older outputs' sum: a2 y[n-2] + ... + a10 y[n-10], in that order.
    Lanes OlderFeedBack(int t) const {
        const Lanes* y = outputs + t + ToneFilter::kOrder;
        Lanes sum = a[1] * y[-2];
        for (int i = 3; i <= ToneFilter::kOrder; ++i) {
            sum += a[i - 1] * y[-i];
        }
        return sum;
    }

    // One sample's recursion: the newest output's term comes last, so that the chain from one
    // output to the next is one product and one sum. Returns the output before the gain.
    Lanes Finish(int t, Lanes partial, Lanes& newest) {
        const Lanes output = partial + a[0] * newest;
        outputs[t + ToneFilter::kOrder] = output;
        newest = output;
        return output;
    }

    Lanes Recur(int t, Lanes feedForward, Lanes& newest) {
        return Finish(t, OlderFeedBack(t) + feedForward, newest) * gain;
    }

    Lanes b[ToneFilter::kOrder + 1];
    Quad wideB[ToneFilter::kOrder + 1]; // each b twice, for two samples at once
    Lanes a[ToneFilter::kOrder];
    Quad wideA[ToneFilter::kOrder]; // each a twice
    Lanes gain = {0.0, 0.0};
    int loadedSets[2] = {-1, -1}; // the coefficient sets in b, wideB and a (none yet)
    Lanes inputs[kMaxSamples + ToneFilter::kOrder];
    Lanes outputs[kMaxSamples + ToneFilter::kOrder];
};

} // namespace tidewell
