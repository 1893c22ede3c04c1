#pragma once

#include <complex>

namespace tidewell {

// Design of the constant-Q spectral kernels in engine/ConstantQKernels.cpp.
//
// Every kernel is the 256-point DFT, read on 12 bins, of one temporal kernel
//     t[n] = g[n] * exp(i * w * (n - 257)),  n = 0..255,  w = 2 pi f / analysisRate,
// where f is the top-octave note and g is a real envelope shared by all 24 kernels: it peaks at
// n = 0 and falls to about zero at the end of the frame. The envelope is piecewise linear with a
// knot every 16 samples; its 17 knot values are the least-squares solution that reproduces the
// two reference C kernels (kReferenceCKernels) together. Each kernel is then scaled so that the
// spectrum of a unit sine at its own note reads the same level as its set's C kernel does.

constexpr int kDesignKernelSets = 2;
constexpr int kDesignPitchClasses = 12;
constexpr int kDesignTaps = 12;
constexpr int kDesignFrameLength = 256;
constexpr int kEnvelopeKnotSpacing = 16;
constexpr int kEnvelopeKnotCount = kDesignFrameLength / kEnvelopeKnotSpacing + 1;

// The reference C kernels of set 0 (2400 Hz) and set 1 (2205 Hz), tap by tap {re, im}.
extern const double kReferenceCKernels[kDesignKernelSets][kDesignTaps][2];

double KernelSetAnalysisRate(int kernelSet);
// Equal-tempered from C5 = 523.2512 Hz; pitch class 0 = C5 .. 11 = B5.
double KernelNoteFrequency(int pitchClass);
// First bin of each kernel, as laid down with the reference kernels: the bin below the note
// minus 5, except for G of set 1, whose note (bin 91.02) sits on tap 6 instead of tap 5.
extern const int kKernelStartBins[kDesignKernelSets][kDesignPitchClasses];
int KernelStartBin(int kernelSet, int pitchClass);

// Least-squares envelope knots (value at n = 16 * i), fitted to both reference C kernels.
// Returns false when the normal equations are singular.
bool FitKernelEnvelope(double knots[kEnvelopeKnotCount]);

// Unscaled kernel of the envelope for (kernelSet, pitchClass), 12 taps from the start bin.
void EnvelopeKernel(const double knots[kEnvelopeKnotCount], int kernelSet, int pitchClass,
                    std::complex<double> taps[kDesignTaps]);

// Level read by a kernel from the positive-frequency half of a unit sine's spectrum at f; this
// part does not depend on the sine's phase.
double KernelLevelAt(const std::complex<double> taps[kDesignTaps], int startBin, double frequency,
                     double analysisRate);

// The designed kernel of (kernelSet, pitchClass). Returns false if the envelope fit fails.
bool DesignConstantQKernel(int kernelSet, int pitchClass, double taps[kDesignTaps][2]);

// Forward 256-point real FFT (KissFFT, double precision), bins 0..128, unscaled.
void RealSpectrum256(const double frame[kDesignFrameLength],
                     std::complex<double> bins[kDesignFrameLength / 2 + 1]);

// |sum_j X[b + j] * K[j]| with the complex product taken without conjugation.
double KernelMagnitude(const std::complex<double> bins[kDesignFrameLength / 2 + 1], int startBin,
                       const double taps[kDesignTaps][2]);

} // namespace tidewell
