#pragma once

#include <complex>

#include <kissfft.hh>

#include "engine/Biquad.h"

// Five-octave constant-Q transform of a 256-sample analysis frame: the frame and four
// low-passed, halved versions of it each go through a 256-point real FFT, and twelve spectral
// kernels per octave read out the levels of the 60 notes C1..B5.
class ConstantQTransform {
public:
    static constexpr int kFrameLength = 256;
    static constexpr int kBinCount = kFrameLength / 2 + 1;
    static constexpr int kOctaveCount = 5;
    static constexpr int kNoteCount = 60;

    // Makes the FFT plan; the only allocation of the analyser.
    ConstantQTransform();

    void SetAnalysisRate(double rate);
    // Overwrites frame (256 samples) and writes 60 note levels, index 0 = C1.
    void Analyse(double frame[kFrameLength], double noteLevels[kNoteCount]);

    double AnalysisRate() const { return analysisRate; }
    int KernelSet() const { return kernelSet; }

private:
    void Transform(int octave);

    double analysisRate = 2400.0;
    int kernelSet = 0;
    kissfft<double> fftPlan;
    int octaveOffsets[kOctaveCount] = {48, 36, 24, 12, 0};
    Biquad octaveFilters[4][2];
    double octaveSignals0[128] = {};
    double octaveSignals1[64] = {};
    double octaveSignals2[32] = {};
    double octaveSignals3[16] = {};
    double fftInput[kOctaveCount][kFrameLength] = {};
    std::complex<double> packedOutput[kFrameLength / 2];
    double fftOutput[kOctaveCount][kBinCount][2] = {};
    double octaveScales[kOctaveCount] = {1.0, 2.0, 4.0, 8.0, 16.0};
    double levelLow = -100.0;
    double levelHigh = 100.0;
};
