#pragma once

namespace tidewell {

// Spectral kernels of the twelve top-octave notes (C5..B5), for the two analysis rates.
// Kernel set 0 belongs to 2400 Hz, set 1 to 2205 Hz; each kernel covers 12 FFT bins of a
// 256-point transform from its start bin. Taps are stored as {real, imaginary}.

constexpr int kKernelSetCount = 2;
constexpr int kPitchClassCount = 12;
constexpr int kKernelTapCount = 12;

extern const int kConstantQStartBins[kKernelSetCount][kPitchClassCount];
extern const double kConstantQKernels[kKernelSetCount][kPitchClassCount][kKernelTapCount][2];

} // namespace tidewell
