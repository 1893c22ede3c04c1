/*
 * Computes 60 note levels from a 256-sample frame in two ways that share their first stage. That
 * stage low-passes and halves the signal four times, giving five octave frames, each centred in
 * 256 places. One way then multiplies these samples by time-domain kernels, the other transforms
 * each frame and applies the spectral kernels to its bins. Setting the rate prepares the filters
 * and kernels for both, and the filters run on from one frame to the next, so frames must come in
 * order.
 */
#include "tests/engine/PlainConstantQTransform.h"

#include <cmath>
#include <complex>
#include <utility>
#include <vector>

// The FFT template in this file's own unnamed namespace: its functions get internal linkage,
// so the linker cannot fold them into the engine's instance, which may be compiled with other
// options. The standard headers it includes come first, outside the namespace.
namespace {
#include <kissfft.hh>
} // namespace

#include "engine/Biquad.h"
#include "engine/ConstantQKernels.h"
#include "engine/DftTwiddles.h"
#include "engine/RateTable.h"

namespace tidewell {

namespace {

// Each cut-off is about half the one before, as is the rate its filters run at, so all four stages
// cut at the same fraction of their rate.
const double kCutOffs[4] = {493.883, 246.942, 123.471, 61.7354};
const int kOctaveOffsets[5] = {48, 36, 24, 12, 0};
// Octave l sums only 256 >> l samples, so its sums shrink by half per octave; the factor 1 << l
// makes up for it.
const double kOctaveScales[5] = {1.0, 2.0, 4.0, 8.0, 16.0};

// Filters the whole signal in place before taking every second sample, so the signal is lost to
// the caller and the filters also see the samples that are dropped. Halving first would fold the
// upper half of the band into the lower.
void LowPassAndHalve(double* signal, int length, Biquad (&pair)[2], double* halved) {
    for (int i = 0; i < length; ++i) {
        signal[i] = pair[1].Process(pair[0].Process(signal[i]));
    }
    for (int i = 0; i < length / 2; ++i) {
        halved[i] = signal[2 * i];
    }
}

} // namespace

// The filters carry their memory between analyses and the kernels hold until the next rate change;
// the octave signals and frames are scratch that every analysis rewrites.
struct PlainConstantQTransform::State {
    // A real transform of 256 samples runs as a complex one of half the length, hence 128.
    kissfft<double> fft{128, false};
    int kernelSet = 0;
    double kernelReal[12][256] = {};
    double kernelImaginary[12][256] = {};
    Biquad octaveFilters[4][2];
    double octaveSignals0[128] = {};
    double octaveSignals1[64] = {};
    double octaveSignals2[32] = {};
    double octaveSignals3[16] = {};
    double fftInput[5][256] = {};
    std::complex<double> fftOutput[5][129];
};

PlainConstantQTransform::PlainConstantQTransform() : state(new State) {
    // Without a rate set here, the first analysis would run on kernels that are all zero.
    SetAnalysisRate(2400.0);
}

// Defined here because the unique_ptr can delete State only where the type is complete.
PlainConstantQTransform::~PlainConstantQTransform() = default;

void PlainConstantQTransform::SetAnalysisRate(double rate) {
    for (int l = 0; l < 4; ++l) {
        // At 2400 Hz the four stages run at 2400, 1200, 600 and 300 Hz.
        const double octaveRate = rate / static_cast<double>(1 << l);
        state->octaveFilters[l][0].DesignLowPass(kCutOffs[l], octaveRate);
        state->octaveFilters[l][1].DesignLowPass(kCutOffs[l], octaveRate);
    }
    // Only a rate that truncates to 2205 selects set 1; any other rate uses set 0.
    state->kernelSet = TruncateRate(rate) == 2205 ? 1 : 0;
    // k[n] = sum over taps j of K_j W^((b + j) n), one complex product at a time.
    for (int m = 0; m < kPitchClassCount; ++m) {
        const int b = kConstantQStartBins[state->kernelSet][m];
        const double(*kernel)[2] = kConstantQKernels[state->kernelSet][m];
        for (int n = 0; n < 256; ++n) {
            double re = 0.0;
            double im = 0.0;
            for (int j = 0; j < kKernelTapCount; ++j) {
                // The twiddles repeat every 256 steps, so the index is reduced to 0 to 255: bin 10
                // at sample 30 gives 300, which reads entry 44.
                const DftTwiddle w = DftTwiddle256(((b + j) * n) % 256);
                re += kernel[j][0] * w.real - kernel[j][1] * w.imaginary;
                im += kernel[j][0] * w.imaginary + kernel[j][1] * w.real;
            }
            state->kernelReal[m][n] = re;
            state->kernelImaginary[m][n] = im;
        }
    }
}

void PlainConstantQTransform::PrepareOctaves(State& s, double frame[256]) {
    // The spectral way transforms all 256 places, so the margins around the shorter octaves have
    // to be zero.
    for (auto& input : s.fftInput) {
        for (double& x : input) {
            x = 0.0;
        }
    }
    // Copied before the filtering below overwrites the frame. The same order holds at each later
    // stage: an octave signal is stored first and then filtered for the next one.
    for (int i = 0; i < 256; ++i) {
        s.fftInput[0][i] = frame[i];
    }
    LowPassAndHalve(frame, 256, s.octaveFilters[0], s.octaveSignals0);
    for (int i = 0; i < 128; ++i) {
        s.fftInput[1][64 + i] = s.octaveSignals0[i];
    }
    LowPassAndHalve(s.octaveSignals0, 128, s.octaveFilters[1], s.octaveSignals1);
    for (int i = 0; i < 64; ++i) {
        s.fftInput[2][96 + i] = s.octaveSignals1[i];
    }
    LowPassAndHalve(s.octaveSignals1, 64, s.octaveFilters[2], s.octaveSignals2);
    for (int i = 0; i < 32; ++i) {
        s.fftInput[3][112 + i] = s.octaveSignals2[i];
    }
    LowPassAndHalve(s.octaveSignals2, 32, s.octaveFilters[3], s.octaveSignals3);
    for (int i = 0; i < 16; ++i) {
        s.fftInput[4][120 + i] = s.octaveSignals3[i];
    }
}

void PlainConstantQTransform::Analyse(double frame[256], double noteLevels[60]) {
    State& s = *state;
    PrepareOctaves(s, frame);
    for (int l = 0; l < 5; ++l) {
        // Octave l's samples: the 256 >> l in the middle of its frame.
        const int length = 256 >> l;
        // Gives 0, 64, 96, 112 and 120, the same offsets at which the octaves were stored.
        const int first = (256 - length) / 2;
        for (int m = 0; m < kPitchClassCount; ++m) {
            double partialRe[4] = {0.0, 0.0, 0.0, 0.0};
            double partialIm[4] = {0.0, 0.0, 0.0, 0.0};
            for (int n = first; n < first + length; ++n) {
                partialRe[n % 4] += s.fftInput[l][n] * s.kernelReal[m][n];
                partialIm[n % 4] += s.fftInput[l][n] * s.kernelImaginary[m][n];
            }
            // Floating-point sums depend on their order, so regrouping these additions or the four
            // partial sums can change the last bits that tests compare.
            const double re = (partialRe[0] + partialRe[2]) + (partialRe[1] + partialRe[3]);
            const double im = (partialIm[0] + partialIm[2]) + (partialIm[1] + partialIm[3]);
            const double level = std::sqrt(re * re + im * im) * kOctaveScales[l];
            // A level of 100 or more becomes 0 instead of being clipped, and so does a NaN, which
            // fails both comparisons. Pitch class 9 of octave 1 lands at index 45.
            noteLevels[m + kOctaveOffsets[l]] = (-100.0 < level && level < 100.0) ? level : 0.0;
        }
    }
}

// Runs the same octave filters as the time-domain way, so passing one frame through both on a
// single object advances the filters twice; comparing the two ways takes two objects with the same
// history.
void PlainConstantQTransform::AnalyseThroughSpectrum(double frame[256], double noteLevels[60]) {
    State& s = *state;
    PrepareOctaves(s, frame);
    for (int l = 0; l < 5; ++l) {
        std::complex<double> packed[128];
        s.fft.transform_real(s.fftInput[l], packed);
        std::complex<double>* bins = s.fftOutput[l];
        // The real transform packs two purely real bins into its first output, bin 0 as the real
        // part and bin 128 as the imaginary part. They are separated so that the kernels can index
        // bins 0 to 128 directly.
        bins[0] = std::complex<double>(packed[0].real(), 0.0);
        bins[128] = std::complex<double>(packed[0].imag(), 0.0);
        for (int k = 1; k < 128; ++k) {
            bins[k] = packed[k];
        }
        for (int m = 0; m < kPitchClassCount; ++m) {
            const int b = kConstantQStartBins[s.kernelSet][m];
            const double(*kernel)[2] = kConstantQKernels[s.kernelSet][m];
            double re = 0.0;
            double im = 0.0;
            // This is the time-domain sum with the order of summation swapped: samples first, in
            // the transform, then taps. The results differ only by rounding. The start bins must
            // keep b + j at 128 or below.
            for (int j = 0; j < kKernelTapCount; ++j) {
                const double xr = bins[b + j].real();
                const double xi = bins[b + j].imag();
                re += xr * kernel[j][0] - xi * kernel[j][1];
                im += xi * kernel[j][0] + xr * kernel[j][1];
            }
            const double level = std::sqrt(re * re + im * im) * kOctaveScales[l];
            noteLevels[m + kOctaveOffsets[l]] = (-100.0 < level && level < 100.0) ? level : 0.0;
        }
    }
}

} // namespace tidewell
