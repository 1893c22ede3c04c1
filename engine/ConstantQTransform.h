#pragma once

#include "engine/Biquad.h"
#include "engine/ConstantQKernels.h"
#include "engine/CpuFeatures.h"
#include "engine/Lanes.h"

namespace tidewell {

// Five-octave constant-Q transform of a 256-sample analysis frame: the frame and four
// low-passed, halved versions of it, and twelve note kernels per octave that read out the
// levels of the 60 notes C1..B5.
//
// A note's spectral kernel (12 bins of a 256-point DFT) is taken back into the time domain
// once per kernel set: k[n] = sum over taps j of K_j W^((b + j) n), W = e^(-2 pi i / 256). The
// kernel's sum over the frame's spectrum is then the frame's sum against k[n], over the samples
// that are not zero (octave l holds 256 >> l of them): no transform of the whole frame.
class ConstantQTransform {
public:
    static constexpr int kFrameLength = 256;
    static constexpr int kOctaveCount = 5;
    static constexpr int kNoteCount = 60;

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
    // A note's kernel in the time domain, real and imaginary parts apart.
    struct NoteKernel {
        double real[kFrameLength];
        double imaginary[kFrameLength];
    };

    void MakeNoteKernels();
    // The octaves of the frame already in octaveSignals[0].
    void AnalyseOctaves(double noteLevels[kNoteCount]);
    template <bool wide>
    void TransformOctaves(double noteLevels[kNoteCount]);
    TIDEWELL_WIDE_TARGET void TransformOctavesWide(double noteLevels[kNoteCount]);

    double analysisRate = 2400.0;
    int kernelSet = -1; // the set in noteKernels (none yet)
    int octaveOffsets[kOctaveCount] = {48, 36, 24, 12, 0};
    Biquad octaveFilters[4][2];
    // Each octave's signal centred in its frame; each halved signal is written straight into
    // the middle of the next octave's frame, and the rest stays zero from construction on.
    double octaveSignals[kOctaveCount][kFrameLength] = {};
    NoteKernel noteKernels[kPitchClassCount];
    double octaveScales[kOctaveCount] = {1.0, 2.0, 4.0, 8.0, 16.0};
    double levelLow = -100.0;
    double levelHigh = 100.0;
    bool wideVectors = CpuRunsWideVectors();
};

} // namespace tidewell
