#pragma once

#include <complex>

#include <kissfft.hh>

#include "engine/Biquad.h"
#include "engine/ConstantQKernels.h"
#include "engine/CpuFeatures.h"
#include "engine/Lanes.h"
#include "engine/WideRealFft.h"

namespace tidewell {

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
    // Reads a frame of 256 samples and writes 60 note levels, index 0 = C1.
    void Analyse(const double frame[kFrameLength], double noteLevels[kNoteCount]);
    // The same for the frame that starts at ring[first] and runs on round the 256-sample ring.
    void AnalyseRing(const double ring[kFrameLength], int first, double noteLevels[kNoteCount]);

    // Whether the transform runs its copy compiled for AVX2 (the same doubles); on by default
    // where the processor has it, and only there.
    void SetWideVectors(bool on) { wideVectors = on && CpuRunsWideVectors(); }
    bool WideVectors() const { return wideVectors; }

    double AnalysisRate() const { return analysisRate; }

private:
    // The octaves of the frame already in fftInput[0].
    void AnalyseOctaves(double noteLevels[kNoteCount]);
    template <bool wide>
    void TransformOctaves(double noteLevels[kNoteCount]);
    TIDEWELL_WIDE_TARGET void TransformOctavesWide(double noteLevels[kNoteCount]);

    // A kernel tap {re, im} as two lane pairs: {re, re} and {-im, im}.
    struct KernelTap {
        Lanes real, imaginary;
    };

    double analysisRate = 2400.0;
    int kernelSet = 0;
    kissfft<double> fftPlan;
    WideRealFft wideFftPlan;
    int octaveOffsets[kOctaveCount] = {48, 36, 24, 12, 0};
    Biquad octaveFilters[4][2];
    // Transform input per octave; each halved signal is written straight into the middle of
    // the next octave's input, and the rest stays zero from construction on.
    double fftInput[kOctaveCount][kFrameLength] = {};
    // Bins 1..127 of the current octave's transform (bin 0 and bin 128, packed into the first
    // entry, lie outside every kernel).
    std::complex<double> fftOutput[kFrameLength / 2];
    KernelTap kernelTaps[kPitchClassCount][kKernelTapCount] = {};
    double octaveScales[kOctaveCount] = {1.0, 2.0, 4.0, 8.0, 16.0};
    double levelLow = -100.0;
    double levelHigh = 100.0;
    bool wideVectors = CpuRunsWideVectors();
};

} // namespace tidewell
