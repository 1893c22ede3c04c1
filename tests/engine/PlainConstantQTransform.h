#pragma once

#include <memory>

namespace tidewell {

// The constant-Q transform written the plain way, step by step as documented: all transform
// inputs cleared for every analysis, each octave filtered and halved, every FFT bin copied out,
// the kernel sums formed one complex tap at a time. Its FFT is its own instance of the KissFFT
// template, compiled with the compiler's default complex arithmetic, so tests can hold the
// engine's transform (and whatever options it is compiled with) to these doubles.
class PlainConstantQTransform {
public:
    PlainConstantQTransform();
    ~PlainConstantQTransform();

    void SetAnalysisRate(double rate);
    // Overwrites frame (256 samples) and writes 60 note levels, index 0 = C1.
    void Analyse(double frame[256], double noteLevels[60]);

private:
    struct State;
    std::unique_ptr<State> state;
};

} // namespace tidewell
