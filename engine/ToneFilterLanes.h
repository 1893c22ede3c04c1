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

    // The three newest outputs (before the gain), which the recursion's last three terms take:
    // the caller keeps them in locals over a stretch, so that the chain from one output to the
    // next stays in registers instead of going through memory.
    struct RecentOutputs {
        Lanes last, beforeLast, third; // y[n - 1], y[n - 2], y[n - 3] for the next sample n
    };

    // Takes both filters' coefficients and histories (a single filter may be given twice) and
    // returns their newest outputs.
    RecentOutputs Begin(const ToneFilter& first, const ToneFilter& second);
    // Writes one lane's state back into its filter after count samples (none: unchanged).
    void End(int lane, int count, ToneFilter& filter) const;

    // Sample t's result (after the output gain) from its input; the samples before it are done.
    Lanes Tick(int t, Lanes input, RecentOutputs& recent) {
        SetInput(t, input);
        return Finish(t, FeedForward(t) + OlderFeedBack(t), recent) * gain;
    }

    // The wide loops' newest pairs of inputs (samples t - 2 and t - 1, then t - 3 and t - 2
    // before the pair at t) and of outputs (t - 2 and t - 1, then t - 4 and t - 3), kept in
    // registers: a pair's sums then never wait for the stores of the samples just set, which a
    // 256-bit load could not take from the stores.
    struct HistoryPairs {
        Quad lastInputs, inputsBeforeLast;
        Quad lastOutputs, outputsTwoBack;
    };
    void PairsBefore(int t, HistoryPairs& pairs) const {
        LoadAt(inputs + t + ToneFilter::kOrder - 2, pairs.lastInputs);
        LoadAt(inputs + t + ToneFilter::kOrder - 3, pairs.inputsBeforeLast);
        LoadAt(outputs + t + ToneFilter::kOrder - 2, pairs.lastOutputs);
        LoadAt(outputs + t + ToneFilter::kOrder - 4, pairs.outputsTwoBack);
    }

    // Samples t and t + 1 at once. The wide loops form both samples' feed-forward sums and
    // their sums of the outputs four and more samples back in one 256-bit register (the samples
    // t - i and t + 1 - i lie side by side), each lane the same sum as one sample alone; the
    // last three outputs' terms are left to each sample in turn.
    template <bool wide>
    void TickPair(int t, Lanes first, Lanes second, RecentOutputs& recent, HistoryPairs& pairs,
                  Lanes results[2]) {
        if (!wide) {
            results[0] = Tick(t, first, recent);
            results[1] = Tick(t + 1, second, recent);
            return;
        }
        constexpr int N = ToneFilter::kOrder;
        SetInput(t, first);
        SetInput(t + 1, second);
        const Quad newestInputs = __builtin_shufflevector(first, second, 0, 1, 2, 3);
        const Quad middleInputs =
            __builtin_shufflevector(pairs.lastInputs, newestInputs, 2, 3, 4, 5);
        Quad feedForward;
        LoadAt(inputs + t, feedForward);
        feedForward = wideB[N] * feedForward;
        for (int i = N - 1; i >= 4; --i) {
            Quad pair;
            LoadAt(inputs + t + N - i, pair);
            feedForward += wideB[i] * pair;
        }
        feedForward += wideB[3] * pairs.inputsBeforeLast;
        feedForward += wideB[2] * pairs.lastInputs;
        feedForward += wideB[1] * middleInputs;
        feedForward += wideB[0] * newestInputs;
        Quad older;
        LoadAt(outputs + t, older);
        older = wideA[N - 1] * older;
        for (int i = N - 1; i >= 5; --i) {
            Quad pair;
            LoadAt(outputs + t + N - i, pair);
            older += wideA[i - 1] * pair;
        }
        older += wideA[3] * pairs.outputsTwoBack;
        const Quad partial = feedForward + older;
        const Lanes y0 = Finish(t, Lanes{partial[0], partial[1]}, recent);
        const Lanes y1 = Finish(t + 1, Lanes{partial[2], partial[3]}, recent);
        pairs = HistoryPairs{newestInputs, middleInputs,
                             __builtin_shufflevector(y0, y1, 0, 1, 2, 3), pairs.lastOutputs};
        results[0] = y0 * gain;
        results[1] = y1 * gain;
    }

private:
    void SetInput(int t, Lanes v) { inputs[t + ToneFilter::kOrder] = v; }

    // The inputs oldest first, b10 x[n-10] + ... + b0 x[n]: the newest input, which comes from
    // the stages just before, is wanted last.
    Lanes FeedForward(int t) const {
        const Lanes* x = inputs + t + ToneFilter::kOrder;
        Lanes sum = b[ToneFilter::kOrder] * x[-ToneFilter::kOrder];
        for (int i = ToneFilter::kOrder - 1; i >= 0; --i) {
            sum += b[i] * x[-i];
        }
        return sum;
    }

    // The outputs four and more samples back, oldest first: a10 y[n-10] + ... + a4 y[n-4].
    Lanes OlderFeedBack(int t) const {
        const Lanes* y = outputs + t + ToneFilter::kOrder;
        Lanes sum = a[ToneFilter::kOrder - 1] * y[-ToneFilter::kOrder];
        for (int i = ToneFilter::kOrder - 1; i >= 4; --i) {
            sum += a[i - 1] * y[-i];
        }
        return sum;
    }

    // One sample's recursion from its partial sum: the three newest outputs' terms come last,
    // the newest one's last of all, so that the chain from one output to the next is one product
    // and one sum. Returns the output before the gain.
    Lanes Finish(int t, Lanes partial, RecentOutputs& recent) {
        const Lanes output =
            ((partial + a[2] * recent.third) + a[1] * recent.beforeLast) + a[0] * recent.last;
        outputs[t + ToneFilter::kOrder] = output;
        recent = RecentOutputs{output, recent.last, recent.beforeLast};
        return output;
    }

    Lanes b[ToneFilter::kOrder + 1];
    Quad wideB[ToneFilter::kOrder + 1]; // each b twice, for two samples at once
    Lanes a[ToneFilter::kOrder];
    Quad wideA[ToneFilter::kOrder]; // each a twice
    Lanes gain = {0.0, 0.0};
    int loadedSets[2] = {-1, -1}; // the coefficient sets in b, wideB, a and wideA (none yet)
    Lanes inputs[kMaxSamples + ToneFilter::kOrder];
    Lanes outputs[kMaxSamples + ToneFilter::kOrder];
};

} // namespace tidewell
