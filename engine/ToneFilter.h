#pragma once

namespace tidewell {

// Fixed tenth-order IIR that gives the wet signal its colour; one coefficient set per base rate.
class ToneFilter {
public:
    static constexpr int kOrder = 10;

    // Picks the coefficient set for 44100 Hz or (any other rate) 48000 Hz; keeps the histories.
    void SetBaseRate(double rate);

    double Process(double v);

    double BaseRate() const { return baseRate; }
    int CoefficientSet() const { return coefficientSet; }
    double LastOutput() const { return lastOutput; }

    // b0..b10 and a1..a10 of a coefficient set.
    static const double* FeedForwardCoefficients(int set);
    static const double* FeedBackCoefficients(int set);

private:
    // Runs both channels' filters as one and keeps their state in between.
    friend class ToneFilterLanes;

    double baseRate = 48000.0;
    int coefficientSet = 0;
    double inputHistory[kOrder + 1] = {};
    double outputHistory[kOrder] = {};
    double feedForwardSum = 0.0;
    double feedBackSum = 0.0;
    double lastOutput = 0.0;
    double outputGain = 0.3;
};

} // namespace tidewell
