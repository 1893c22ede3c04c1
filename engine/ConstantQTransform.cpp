#include "engine/ConstantQTransform.h"

#include <cmath>

#include "engine/ConstantQKernels.h"
#include "engine/RateTable.h"

namespace {

// B4 at the full analysis rate, and the same normalised frequency at each halving.
const double kOctaveCutOffs[4] = {493.883, 246.942, 123.471, 61.7354};

// Filters a signal in place through two cascaded sections, then keeps every second sample.
void LowPassAndHalve(double* signal, int length, Biquad (&pair)[2], double* halved) {
    for (int i = 0; i < length; ++i) {
        signal[i] = pair[1].Process(pair[0].Process(signal[i]));
    }
    for (int i = 0; i < length / 2; ++i) {
        halved[i] = signal[2 * i];
    }
}

} // namespace

ConstantQTransform::ConstantQTransform() : fftPlan(kFrameLength / 2, false) {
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
}

void ConstantQTransform::Transform(int octave) {
    // A 256-point real transform runs as a 128-point complex one; bin 0 and bin 128 come
    // back packed into the real and imaginary parts of the first output.
    fftPlan.transform_real(fftInput[octave], packedOutput);
    double(*bins)[2] = fftOutput[octave];
    bins[0][0] = packedOutput[0].real();
    bins[0][1] = 0.0;
    bins[kBinCount - 1][0] = packedOutput[0].imag();
    bins[kBinCount - 1][1] = 0.0;
    for (int k = 1; k < kFrameLength / 2; ++k) {
        bins[k][0] = packedOutput[k].real();
        bins[k][1] = packedOutput[k].imag();
    }
}

void ConstantQTransform::Analyse(double frame[kFrameLength], double noteLevels[kNoteCount]) {
    // Outside the stretches written below the transform inputs are zero from construction on
    // and nothing writes there, so they are not cleared again.
    for (int i = 0; i < kFrameLength; ++i) {
        fftInput[0][i] = frame[i];
    }

    LowPassAndHalve(frame, 256, octaveFilters[0], octaveSignals0);
    for (int i = 0; i < 128; ++i) {
        fftInput[1][64 + i] = octaveSignals0[i];
    }
    LowPassAndHalve(octaveSignals0, 128, octaveFilters[1], octaveSignals1);
    for (int i = 0; i < 64; ++i) {
        fftInput[2][96 + i] = octaveSignals1[i];
    }
    LowPassAndHalve(octaveSignals1, 64, octaveFilters[2], octaveSignals2);
    for (int i = 0; i < 32; ++i) {
        fftInput[3][112 + i] = octaveSignals2[i];
    }
    LowPassAndHalve(octaveSignals2, 32, octaveFilters[3], octaveSignals3);
    for (int i = 0; i < 16; ++i) {
        fftInput[4][120 + i] = octaveSignals3[i];
    }

    for (int l = 0; l < kOctaveCount; ++l) {
        Transform(l);
        const double(*bins)[2] = fftOutput[l];
        for (int m = 0; m < kPitchClassCount; ++m) {
            const int b = kConstantQStartBins[kernelSet][m];
            const double(*kernel)[2] = kConstantQKernels[kernelSet][m];
            double re = 0.0;
            double im = 0.0;
            for (int j = 0; j < kKernelTapCount; ++j) {
                const double xr = bins[b + j][0];
                const double xi = bins[b + j][1];
                re += xr * kernel[j][0] - xi * kernel[j][1];
                im += xi * kernel[j][0] + xr * kernel[j][1];
            }
            const double level = std::sqrt(re * re + im * im) * octaveScales[l];
            noteLevels[m + octaveOffsets[l]] =
                (levelLow < level && level < levelHigh) ? level : 0.0;
        }
    }
}
