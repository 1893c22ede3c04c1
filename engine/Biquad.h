#pragma once

namespace tidewell {

// The direct form II section's two halves, for one value or one per lane: the recursion that
// gives the new intermediate value w, and the output formed from w and the two before it.
template <typename Value, typename Coefficient>
inline Value SectionRecursion(Value x, Coefficient a1, Coefficient a2, Value w1, Value w2) {
    return x - a1 * w1 - a2 * w2;
}

template <typename Value, typename Coefficient>
inline Value SectionOutput(Value w, Value w1, Value w2, Coefficient b0, Coefficient b1,
                           Coefficient b2) {
    return b0 * w + b1 * w1 + b2 * w2;
}

// Second-order filter section in direct form II, with the engine's fixed design constants.
struct Biquad {
    enum Kind { kLowPass = 0, kHighPass = 2 };

    double a1 = 0.0, a2 = 0.0;
    double b0 = 0.0, b1 = 0.0, b2 = 0.0;
    double w0 = 0.0, w1 = 0.0, w2 = 0.0;
    double k = 0.0;
    int kind = kLowPass;

    // Designs the section for a cut-off at a sample rate and clears its state.
    void Design(Kind filterKind, double cutOff, double sampleRate);
    void DesignLowPass(double cutOff, double sampleRate) { Design(kLowPass, cutOff, sampleRate); }
    void DesignHighPass(double cutOff, double sampleRate) { Design(kHighPass, cutOff, sampleRate); }

    // Clears the state: the section starts again from silence.
    void Silence() { w0 = w1 = w2 = 0.0; }

    double Process(double x) {
        const double w = SectionRecursion(x, a1, a2, w1, w2);
        const double y = SectionOutput(w, w1, w2, b0, b1, b2);
        w2 = w1;
        w1 = w;
        w0 = w;
        return y;
    }
};

} // namespace tidewell
