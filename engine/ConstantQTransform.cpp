#include "engine/ConstantQTransform.h"

#include <cmath>
#include <cstring>

#include "engine/RateTable.h"

namespace {

// B4 at the full analysis rate, and the same normalised frequency at each halving.
const double kOctaveCutOffs[4] = {493.883, 246.942, 123.471, 61.7354};

// Filters a signal through two cascaded sections and writes every second output (the even
// samples). The odd samples only advance the second section's state; its output there is not
// kept. Sections in locals, so their state stays in registers although the arrays could alias.
void LowPassAndHalve(const double* signal, int length, Biquad (&pair)[2], double* halved) {
    Biquad first = pair[0];
    Biquad second = pair[1];
    for (int i = 0; i < length; i += 2) {
        halved[i / 2] = second.Process(first.Process(signal[i]));
        const double x = first.Process(signal[i + 1]);
        const double w = x - second.a1 * second.w1 - second.a2 * second.w2;
        second.w2 = second.w1;
        second.w1 = w;
    }
    second.w0 = second.w1;
    pair[0] = first;
    pair[1] = second;
}

inline Lanes SwapLanes(Lanes x) {
#if defined(__SSE2__)
    return _mm_shuffle_pd(x, x, 1);
#else
    return Lanes{x[1], x[0]};
#endif
}

} // namespace

ConstantQTransform::ConstantQTransform()
    : fftPlan(kFrameLength / 2, false), wideFftPlan(kFrameLength / 2) {
    SetAnalysisRate(2400.0);
}

void ConstantQTransform::SetAnalysisRate(double rate) {
    analysisRate = rate;
    for (int l = 0; l < 4; ++l) {
        const double octaveRate = rate / static_cast<double>(1 << l);
        octaveFilters[l][0].DesignLowPass(kOctaveCutOffs[l], octaveRate);
        octaveFilters[l][1].DesignLowPass(kOctaveCutOffs[l], octaveRate);
    }
    kernelSet = TruncateRate(rate) == 2205 ? 1 : 0;
    for (int m = 0; m < kPitchClassCount; ++m) {
        for (int j = 0; j < kKernelTapCount; ++j) {
            const double* tap = kConstantQKernels[kernelSet][m][j];
            kernelTaps[m][j].real = Lanes{tap[0], tap[0]};
            kernelTaps[m][j].imaginary = Lanes{-tap[1], tap[1]};
        }
    }
}

void ConstantQTransform::Analyse(const double frame[kFrameLength], double noteLevels[kNoteCount]) {
    std::memcpy(fftInput[0], frame, sizeof fftInput[0]);
    AnalyseOctaves(noteLevels);
}

void ConstantQTransform::AnalyseRing(const double ring[kFrameLength], int first,
                                     double noteLevels[kNoteCount]) {
    const int head = kFrameLength - first;
    std::memcpy(fftInput[0], ring + first, head * sizeof(double));
    std::memcpy(fftInput[0] + head, ring, first * sizeof(double));
    AnalyseOctaves(noteLevels);
}

template <bool wide>
inline void ConstantQTransform::TransformOctaves(double noteLevels[kNoteCount]) {
    // Octave l + 1's input holds octave l's halved signal centred, at 128 - length / 4.
    for (int l = 0; l < 4; ++l) {
        const int length = kFrameLength >> l;
        const double* signal = fftInput[l] + (kFrameLength - length) / 2;
        LowPassAndHalve(signal, length, octaveFilters[l],
                        fftInput[l + 1] + (kFrameLength - length / 2) / 2);
    }

    for (int l = 0; l < kOctaveCount; ++l) {
        if (wide) {
            wideFftPlan.TransformReal(fftInput[l], fftOutput);
        } else {
            fftPlan.transform_real(fftInput[l], fftOutput);
        }
        const double* bins = reinterpret_cast<const double*>(fftOutput);
        for (int m = 0; m < kPitchClassCount; ++m) {
            // {re, im} in the lanes: re += xr kr - xi ki as xr kr + xi (-ki), and
            // im += xi kr + xr ki, each lane summed in the order of the scalar form.
            const double* x = bins + 2 * kConstantQStartBins[kernelSet][m];
            const KernelTap* taps = kernelTaps[m];
            Lanes sum = {0.0, 0.0};
            for (int j = 0; j < kKernelTapCount; ++j) {
                Lanes bin;
                std::memcpy(&bin, x + 2 * j, sizeof bin);
                sum = sum + (bin * taps[j].real + SwapLanes(bin) * taps[j].imaginary);
            }
            const double re = sum[0];
            const double im = sum[1];
            const double level = std::sqrt(re * re + im * im) * octaveScales[l];
            noteLevels[m + octaveOffsets[l]] =
                (levelLow < level && level < levelHigh) ? level : 0.0;
        }
    }
}

void ConstantQTransform::AnalyseOctaves(double noteLevels[kNoteCount]) {
#if TIDEWELL_WIDE_VECTORS
    if (wideVectors) {
        TransformOctavesWide(noteLevels);
        return;
    }
#endif
    TransformOctaves<false>(noteLevels);
}

// The same code compiled for AVX2, with the FFT's own wide copy.
TIDEWELL_WIDE_TARGET void ConstantQTransform::TransformOctavesWide(double noteLevels[kNoteCount]) {
    TransformOctaves<true>(noteLevels);
}
