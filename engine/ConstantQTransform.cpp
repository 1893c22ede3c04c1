#include "engine/ConstantQTransform.h"

#include <cmath>
#include <cstring>

#include "engine/DftTwiddles.h"
#include "engine/RateTable.h"

namespace tidewell {

namespace {

// B4 at the full analysis rate, and the same normalised frequency at each halving.
const double kOctaveCutOffs[4] = {493.883, 246.942, 123.471, 61.7354};

// One octave's two cascaded sections over a pair of samples: the even sample's output is the
// halved signal's next sample; the odd sample only advances the second section's state (its
// output there is not kept).
struct OctaveHalver {
    Biquad first, second;

    double Pair(double even, double odd) {
        const double kept = second.Process(first.Process(even));
        const double x = first.Process(odd);
        const double w = x - second.a1 * second.w1 - second.a2 * second.w2;
        second.w2 = second.w1;
        second.w1 = w;
        return kept;
    }
};

// The four octaves' halvings as one wavefront: octave l + 1 takes each pair of octave l's
// halved samples as soon as it is written, so that the octaves' recursions overlap instead of
// running one after the other. Octave l's signal (256 >> l samples) is centred in input[l], and
// its halved signal goes to the middle of input[l + 1], which is where octave l + 1 reads it.
// The sections are locals, so their state stays in registers although the arrays could alias.
void HalveOctaves(double (&input)[5][256], Biquad (&filters)[4][2]) {
    OctaveHalver h0{filters[0][0], filters[0][1]}, h1{filters[1][0], filters[1][1]};
    OctaveHalver h2{filters[2][0], filters[2][1]}, h3{filters[3][0], filters[3][1]};
    const double* s0 = input[0];
    double* s1 = input[1] + 64;
    double* s2 = input[2] + 96;
    double* s3 = input[3] + 112;
    double* s4 = input[4] + 120;
    // Eight pairs of octave 0 feed four of octave 1, two of octave 2 and one of octave 3.
    for (int k = 0; k < 128; k += 8) {
        for (int i = 0; i < 8; i += 2) {
            s1[k + i] = h0.Pair(s0[2 * (k + i)], s0[2 * (k + i) + 1]);
            s1[k + i + 1] = h0.Pair(s0[2 * (k + i) + 2], s0[2 * (k + i) + 3]);
            s2[(k + i) / 2] = h1.Pair(s1[k + i], s1[k + i + 1]);
            if (i == 2 || i == 6) {
                s3[(k + i) / 4] = h2.Pair(s2[(k + i) / 2 - 1], s2[(k + i) / 2]);
            }
        }
        s4[k / 8] = h3.Pair(s3[k / 4], s3[k / 4 + 1]);
    }
    const OctaveHalver* halvers[4] = {&h0, &h1, &h2, &h3};
    for (int l = 0; l < 4; ++l) {
        filters[l][0] = halvers[l]->first;
        filters[l][1] = halvers[l]->second;
        filters[l][1].w0 = filters[l][1].w1;
    }
}

// The frame's sum against a note's kernel over samples [first, first + length), length a
// multiple of 4: four partial sums, sample n going to sum n mod 4, joined as
// (p0 + p2) + (p1 + p3). The baseline copy keeps p0, p1 in one pair of lanes and p2, p3 in the
// other, the wide copy all four in one register: the same doubles.
template <bool wide>
inline void NoteSum(const double* x, const double* kernelReal, const double* kernelImaginary,
                    int first, int length, double& re, double& im) {
    Lanes lowRe = Splat(0.0), lowIm = Splat(0.0), highRe = Splat(0.0), highIm = Splat(0.0);
    if (wide) {
        Quad sumRe = Quad{0.0, 0.0, 0.0, 0.0};
        Quad sumIm = sumRe;
        for (int n = first; n < first + length; n += 4) {
            Quad samples, kr, ki;
            LoadAt(x + n, samples);
            LoadAt(kernelReal + n, kr);
            LoadAt(kernelImaginary + n, ki);
            sumRe += samples * kr;
            sumIm += samples * ki;
        }
        lowRe = __builtin_shufflevector(sumRe, sumRe, 0, 1);
        highRe = __builtin_shufflevector(sumRe, sumRe, 2, 3);
        lowIm = __builtin_shufflevector(sumIm, sumIm, 0, 1);
        highIm = __builtin_shufflevector(sumIm, sumIm, 2, 3);
    } else {
        for (int n = first; n < first + length; n += 4) {
            Lanes low, high, kr, ki;
            LoadAt(x + n, low);
            LoadAt(x + n + 2, high);
            LoadAt(kernelReal + n, kr);
            LoadAt(kernelImaginary + n, ki);
            lowRe += low * kr;
            lowIm += low * ki;
            LoadAt(kernelReal + n + 2, kr);
            LoadAt(kernelImaginary + n + 2, ki);
            highRe += high * kr;
            highIm += high * ki;
        }
    }
    const Lanes joinedRe = lowRe + highRe;
    const Lanes joinedIm = lowIm + highIm;
    re = joinedRe[0] + joinedRe[1];
    im = joinedIm[0] + joinedIm[1];
}

} // namespace

ConstantQTransform::ConstantQTransform() {
    SetAnalysisRate(2400.0);
}

void ConstantQTransform::SetAnalysisRate(double rate) {
    analysisRate = rate;
    for (int l = 0; l < 4; ++l) {
        const double octaveRate = rate / static_cast<double>(1 << l);
        octaveFilters[l][0].DesignLowPass(kOctaveCutOffs[l], octaveRate);
        octaveFilters[l][1].DesignLowPass(kOctaveCutOffs[l], octaveRate);
    }
    const int set = TruncateRate(rate) == 2205 ? 1 : 0;
    // Made again only when the set changes: the processor prepares its stages again at rest.
    if (set != kernelSet) {
        kernelSet = set;
        MakeNoteKernels();
    }
}

void ConstantQTransform::MakeNoteKernels() {
    for (int pitchClass = 0; pitchClass < kPitchClassCount; ++pitchClass) {
        const int startBin = kConstantQStartBins[kernelSet][pitchClass];
        const double(*taps)[2] = kConstantQKernels[kernelSet][pitchClass];
        NoteKernel& kernel = noteKernels[pitchClass];
        for (int n = 0; n < kFrameLength; ++n) {
            double re = 0.0;
            double im = 0.0;
            for (int j = 0; j < kKernelTapCount; ++j) {
                const DftTwiddle w = DftTwiddle256((startBin + j) * n);
                re += taps[j][0] * w.real - taps[j][1] * w.imaginary;
                im += taps[j][0] * w.imaginary + taps[j][1] * w.real;
            }
            kernel.real[n] = re;
            kernel.imaginary[n] = im;
        }
    }
}

void ConstantQTransform::Analyse(const double frame[kFrameLength], double noteLevels[kNoteCount]) {
    std::memcpy(octaveSignals[0], frame, sizeof octaveSignals[0]);
    AnalyseOctaves(noteLevels);
}

void ConstantQTransform::AnalyseRing(const double ring[kFrameLength], int first,
                                     double noteLevels[kNoteCount]) {
    const int head = kFrameLength - first;
    std::memcpy(octaveSignals[0], ring + first, head * sizeof(double));
    std::memcpy(octaveSignals[0] + head, ring, first * sizeof(double));
    AnalyseOctaves(noteLevels);
}

template <bool wide>
inline void ConstantQTransform::TransformOctaves(double noteLevels[kNoteCount]) {
    // Octave l + 1's frame holds octave l's halved signal centred, at 128 - length / 4.
    HalveOctaves(octaveSignals, octaveFilters);

    for (int l = 0; l < kOctaveCount; ++l) {
        const int length = kFrameLength >> l;
        const int first = (kFrameLength - length) / 2;
        for (int pitchClass = 0; pitchClass < kPitchClassCount; ++pitchClass) {
            const NoteKernel& kernel = noteKernels[pitchClass];
            double re, im;
            NoteSum<wide>(octaveSignals[l], kernel.real, kernel.imaginary, first, length, re, im);
            const double level = std::sqrt(re * re + im * im) * octaveScales[l];
            noteLevels[pitchClass + octaveOffsets[l]] =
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

// The same code compiled for AVX2.
TIDEWELL_WIDE_TARGET void ConstantQTransform::TransformOctavesWide(double noteLevels[kNoteCount]) {
    TransformOctaves<true>(noteLevels);
}

} // namespace tidewell
