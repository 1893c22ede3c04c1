#pragma once

namespace tidewell {

// Fixed tenth-order IIR that gives the wet signal its colour; one coefficient set per base rate.
class ToneFilter {
public:
    static constexpr int kOrder = 10;

    // Picks the coefficient set for 44100 Hz or (any other rate) 48000 Hz; keeps the histories.
    void SetBaseRate(double rate);

    // Clears the histories: the filter starts again from silence.
    void Silence();

    double BaseRate() const { return baseRate; }
    int CoefficientSet() const { return coefficientSet; }
    // The newest output, before the output gain.
    double LastOutput() const { return outputHistory[0]; }

    // b0..b10 and a1..a10 of a coefficient set.
    static const double* FeedForwardCoefficients(int set);
    static const double* FeedBackCoefficients(int set);

private:
    // Runs both channels' filters as one and keeps their state in between.
    friend class ToneFilterLanes;

    double baseRate = 48000.0;
    int coefficientSet = 0;
    // inputHistory[i] is x[n - 1 - i] and outputHistory[i] is y[n - 1 - i] for the next sample n.
    double inputHistory[kOrder] = {};
    double outputHistory[kOrder] = {};
    double outputGain = 0.3;
};

} // namespace tidewell
