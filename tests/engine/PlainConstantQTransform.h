#pragma once

#include <memory>

namespace tidewell {

// The constant-Q transform written the plain way, step by step as documented: all octave frames
// cleared for every analysis, each octave filtered and halved, each note's time-domain kernel
// formed one spectral tap at a time, and each note's sum formed one sample at a time into four
// partial sums, so tests can hold the engine's transform (both its copies) to these doubles.
// It also reads the levels the spectral way, through a 256-point FFT of each octave's frame
// (its own instance of the KissFFT template) and the spectral kernels, so tests can bound how
// far the time-domain sums stray from that form.
class PlainConstantQTransform {
public:
    PlainConstantQTransform();
    ~PlainConstantQTransform();

    void SetAnalysisRate(double rate);
    // Overwrites frame (256 samples) and writes 60 note levels, index 0 = C1.
    void Analyse(double frame[256], double noteLevels[60]);
    // The same levels through the FFT and the spectral kernels.
    void AnalyseThroughSpectrum(double frame[256], double noteLevels[60]);

private:
    struct State;
    // Fills the five octave frames from the frame, which it overwrites.
    static void PrepareOctaves(State& s, double frame[256]);
    std::unique_ptr<State> state;
};

} // namespace tidewell
