#pragma once

#include "engine/StereoLanes.h"
#include "engine/ToneFilter.h"

namespace tidewell {

// The two channels' tone filters run as one over a stretch of samples. The histories live in
// straight arrays for the stretch (nothing is shifted): sample t's input is at inputs[t + 10]
// and its result at outputs[t + 10], with the filters' stored histories in front.
class ToneFilterLanes {
public:
    static constexpr int kMaxSamples = 256;

    // The newest sample's two sums and result. The caller keeps them in locals over a stretch,
    // so that the recursion's previous output stays in a register instead of going through
    // memory on every sample.
    struct Newest {
        Lanes output, feedForward, feedBack;
    };

    // Takes both filters' coefficients and histories. A single filter may be given twice.
    Newest Begin(const ToneFilter& first, const ToneFilter& second);
    // Writes one lane's state back into its filter after count samples (none: unchanged).
    void End(int lane, int count, const Newest& newest, ToneFilter& filter) const;

    // Sets the input of sample t of the stretch (t counts from 0, at most kMaxSamples - 1).
    void SetInput(int t, Lanes v) { inputs[t + ToneFilter::kOrder] = v; }

    // Filters samples first .. first + count - 1, whose inputs are set, into results[0 ..
    // count - 1] (after the output gain). alongside(i) runs with sample first + i: independent
    // work that fills the time the recursion leaves free.
    template <bool wide = false, typename Alongside>
    void Run(int first, int count, Newest& newest, Lanes* results, Alongside&& alongside) {
        Lanes last = newest.output;
        Lanes ff = newest.feedForward;
        Lanes fb = newest.feedBack;
        // One sample's recursion from its feed-forward sum.
        auto step = [&](int t) {
            const Lanes* y = outputs + t + ToneFilter::kOrder;
            // The recursion is the chain that sets the speed, so its first term starts the sum
            // without the exact "0 +": a1 is positive in both sets and the history is never -0,
            // so 0 + a1 * y[n-1] is bit for bit a1 * y[n-1].
            fb = a[0] * last;
            for (int i = 2; i <= ToneFilter::kOrder; ++i) {
                fb += a[i - 1] * y[-i];
            }
            last = fb + ff;
            outputs[t + ToneFilter::kOrder] = last;
            results[t - first] = last * gain;
            alongside(t - first);
        };
        int t = first;
        if (wide) {
            // The wide loops form two samples' feed-forward sums in one 256-bit register: the
            // inputs of samples t - i and t + 1 - i lie side by side. Both inputs must be set
            // when the pair begins, so the caller sets them at least two samples ahead.
            for (; t + 2 <= first + count; t += 2) {
                Quad sums = Quad{0.0, 0.0, 0.0, 0.0};
                for (int i = 0; i <= ToneFilter::kOrder; ++i) {
                    sums += wideB[i] *
                            *reinterpret_cast<const Quad*>(inputs + t + ToneFilter::kOrder - i);
                }
                ff = Lanes{sums[0], sums[1]};
                step(t);
                ff = Lanes{sums[2], sums[3]};
                step(t + 1);
            }
        }
        for (; t < first + count; ++t) {
            const Lanes* x = inputs + t + ToneFilter::kOrder;
            ff = Splat(0.0);
            for (int i = 0; i <= ToneFilter::kOrder; ++i) {
                ff += b[i] * x[-i];
            }
            step(t);
        }
        newest = Newest{last, ff, fb};
    }

private:
    Lanes b[ToneFilter::kOrder + 1];
    Quad wideB[ToneFilter::kOrder + 1]; // each b twice, for two samples at once
    Lanes a[ToneFilter::kOrder];
    Lanes gain = {0.0, 0.0};
    int loadedSets[2] = {-1, -1}; // the coefficient sets in b, wideB and a (none yet)
    Lanes inputs[kMaxSamples + ToneFilter::kOrder];
    Lanes outputs[kMaxSamples + ToneFilter::kOrder];
};

} // namespace tidewell
