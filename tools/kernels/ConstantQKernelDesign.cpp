/*
 * Computes constant-Q kernel taps for any note from the two tabulated C kernels. FitKernelEnvelope
 * turns the tabulated taps into linear equations for the envelope knots, EnvelopeKernel builds a
 * note's taps from those knots, and DesignConstantQKernel runs both and evens out the levels with
 * KernelLevelAt. The fit and the synthesis both go through KnotResponse, so they share one phase
 * origin and one bin convention; changing either changes both together. Nothing is cached, so each
 * design call repeats the fit. RealSpectrum256 and KernelMagnitude are the other half: they take a
 * frame to its spectrum and read a finished kernel against it.
 */
#include "tools/kernels/ConstantQKernelDesign.h"

#include <cmath>
#include <kissfft.hh>
#include <vector>

namespace tidewell {

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kTopOctaveC = 523.2512;
// Phase reference of the temporal kernel, in frame samples.
constexpr double kPhaseOrigin = 257.0;

using Complex = std::complex<double>;

// Weight of knot `knot` at frame position n (linear interpolation between knots).
double KnotWeight(int knot, int n) {
    // With a spacing of 16, n = 20 gives left = 1 and t = 0.25, so knot 1 weighs 0.75, knot 2
    // weighs 0.25 and the others nothing. The last knot sits at n = 256, just past the frame, and
    // still counts through the samples from 241 to 255.
    const int left = n / kEnvelopeKnotSpacing;
    const double t = double(n - left * kEnvelopeKnotSpacing) / kEnvelopeKnotSpacing;
    if (knot == left) {
        return 1.0 - t;
    }
    if (knot == left + 1) {
        return t;
    }
    return 0.0;
}

// DFT at bin k of knot `knot`'s hat function times the note's exponential.
Complex KnotResponse(int knot, double w, int bin) {
    Complex sum(0.0, 0.0);
    for (int n = 0; n < kDesignFrameLength; ++n) {
        const double weight = KnotWeight(knot, n);
        // A hat is non-zero on at most 31 of the 256 samples, so the costly polar call is skipped
        // for the rest.
        if (weight != 0.0) {
            // The note's phase is counted from kPhaseOrigin but the DFT's from n = 0. The fitted
            // knots depend on this offset, so it has to be the same when the kernels are built.
            const double phase = w * (n - kPhaseOrigin) - 2.0 * kPi * bin * n / kDesignFrameLength;
            sum += weight * std::polar(1.0, phase);
        }
    }
    return sum;
}

// For C in set 0 this is 2 pi * 523.2512 / 2400, about 1.37 radians per sample, or bin 55.81 of
// the 256-point DFT.
double NoteRadiansPerSample(int kernelSet, int pitchClass) {
    return 2.0 * kPi * KernelNoteFrequency(pitchClass) / KernelSetAnalysisRate(kernelSet);
}

// Solves the square system a x = b in place by Gaussian elimination with partial pivoting.
bool SolveLinear(std::vector<std::vector<double>>& a, std::vector<double>& b,
                 std::vector<double>& x) {
    // Both a and b are overwritten, so callers must not need them afterwards.
    const int size = int(b.size());
    for (int col = 0; col < size; ++col) {
        int pivot = col;
        for (int row = col + 1; row < size; ++row) {
            if (std::fabs(a[row][col]) > std::fabs(a[pivot][col])) {
                pivot = row;
            }
        }
        // The pivot is the largest magnitude left in the column, so a zero here means that the
        // whole rest of the column is zero and there is no unique solution.
        if (a[pivot][col] == 0.0) {
            return false;
        }
        std::swap(a[col], a[pivot]);
        std::swap(b[col], b[pivot]);
        for (int row = col + 1; row < size; ++row) {
            // Taken before the inner loop, which starts at col and so overwrites a[row][col]
            // itself.
            const double factor = a[row][col] / a[col][col];
            for (int k = col; k < size; ++k) {
                a[row][k] -= factor * a[col][k];
            }
            b[row] -= factor * b[col];
        }
    }
    x.assign(size, 0.0);
    // Back substitution from the last row up: every x[k] with k > row is known by the time row
    // needs it.
    for (int row = size - 1; row >= 0; --row) {
        double sum = b[row];
        for (int k = row + 1; k < size; ++k) {
            sum -= a[row][k] * x[k];
        }
        x[row] = sum / a[row][row];
    }
    return true;
}

} // namespace

const double kReferenceCKernels[kDesignKernelSets][kDesignTaps][2] = {
    {{0.00018807, 0.00102285},
     {0.00025698, 0.00122957},
     {0.00037196, 0.00154204},
     {0.0005972, 0.00206875},
     {0.00119352, 0.00314017},
     {0.00469295, 0.00634052},
     {0.01089882, -0.00583456},
     {0.00010496, -0.00512764},
     {-0.00024996, -0.0027597},
     {-0.00026988, -0.00187934},
     {-0.00025371, -0.0014219},
     {-0.00023436, -0.00114192}},
    {{-0.00010318, 0.00104587},
     {-0.00009375, 0.00126852},
     {-0.00006824, 0.00160973},
     {0.00000827, 0.00219804},
     {0.00031858, 0.00344882},
     {0.00344994, 0.00771357},
     {0.01153586, -0.00368186},
     {0.00137761, -0.00459798},
     {0.00049751, -0.00263421},
     {0.0002523, -0.00184027},
     {0.00014625, -0.00141341},
     {0.00008927, -0.00114718}},
};

double KernelSetAnalysisRate(int kernelSet) {
    return kernelSet == 0 ? 2400.0 : 2205.0;
}

double KernelNoteFrequency(int pitchClass) {
    // Dividing by 12.0 keeps the exponent fractional. Pitch class 9 gives 523.2512 * 2^0.75, about
    // 880 Hz.
    return kTopOctaveC * std::pow(2.0, pitchClass / 12.0);
}

// C of set 0 lies at bin 55.81, so its taps start at 55 - 5 = 50 and the note falls between taps 5
// and 6. The highest start, 109, ends at bin 120, inside the 0..128 that RealSpectrum256 delivers;
// any new entry must keep start + 11 within 128.
const int kKernelStartBins[kDesignKernelSets][kDesignPitchClasses] = {
    {50, 54, 57, 61, 65, 69, 73, 78, 83, 88, 94, 100},
    {55, 59, 63, 67, 71, 76, 80, 85, 91, 97, 103, 109},
};

int KernelStartBin(int kernelSet, int pitchClass) {
    // No range check: kernelSet must be 0 or 1 and pitchClass 0 to 11.
    return kKernelStartBins[kernelSet][pitchClass];
}

bool FitKernelEnvelope(double knots[kEnvelopeKnotCount]) {
    // Real least squares over the re and im parts of all 24 reference taps.
    std::vector<std::vector<double>> rows;
    std::vector<double> targets;
    for (int set = 0; set < kDesignKernelSets; ++set) {
        // Pitch class 0, because the reference taps are those of C.
        const double w = NoteRadiansPerSample(set, 0);
        const int start = KernelStartBin(set, 0);
        for (int j = 0; j < kDesignTaps; ++j) {
            std::vector<double> re(kEnvelopeKnotCount), im(kEnvelopeKnotCount);
            for (int knot = 0; knot < kEnvelopeKnotCount; ++knot) {
                // A tap is the sum over the knots of knot value times this response. The knot
                // values are real, so the real and imaginary parts give two separate real
                // equations: 2 sets * 12 taps * 2 parts = 48 equations for 17 unknowns.
                const Complex r = KnotResponse(knot, w, start + j);
                re[knot] = r.real();
                im[knot] = r.imag();
            }
            rows.push_back(re);
            targets.push_back(kReferenceCKernels[set][j][0]);
            rows.push_back(im);
            targets.push_back(kReferenceCKernels[set][j][1]);
        }
    }
    // Normal equations: with A the rows and b the targets, this accumulates A^T A (17 by 17) and
    // A^T b, whose solution minimises the summed squared error.
    std::vector<std::vector<double>> normal(kEnvelopeKnotCount,
                                            std::vector<double>(kEnvelopeKnotCount, 0.0));
    std::vector<double> rhs(kEnvelopeKnotCount, 0.0);
    for (size_t r = 0; r < rows.size(); ++r) {
        for (int i = 0; i < kEnvelopeKnotCount; ++i) {
            for (int k = 0; k < kEnvelopeKnotCount; ++k) {
                normal[i][k] += rows[r][i] * rows[r][k];
            }
            rhs[i] += rows[r][i] * targets[r];
        }
    }
    std::vector<double> solution;
    // On failure knots is left untouched.
    if (!SolveLinear(normal, rhs, solution)) {
        return false;
    }
    for (int i = 0; i < kEnvelopeKnotCount; ++i) {
        knots[i] = solution[i];
    }
    return true;
}

void EnvelopeKernel(const double knots[kEnvelopeKnotCount], int kernelSet, int pitchClass,
                    Complex taps[kDesignTaps]) {
    const double w = NoteRadiansPerSample(kernelSet, pitchClass);
    const int start = KernelStartBin(kernelSet, pitchClass);
    for (int j = 0; j < kDesignTaps; ++j) {
        taps[j] = Complex(0.0, 0.0);
        for (int knot = 0; knot < kEnvelopeKnotCount; ++knot) {
            // The DFT is linear, so weighting each hat's response by its knot value gives the
            // transform of the whole envelope without building the temporal kernel.
            taps[j] += knots[knot] * KnotResponse(knot, w, start + j);
        }
    }
}

double KernelLevelAt(const Complex taps[kDesignTaps], int startBin, double frequency,
                     double analysisRate) {
    const double w = 2.0 * kPi * frequency / analysisRate;
    Complex sum(0.0, 0.0);
    for (int j = 0; j < kDesignTaps; ++j) {
        // Positive-frequency half of the DFT of sin(w n): (1 / 2i) sum_n exp(i (w - 2 pi k / N) n).
        Complex half(0.0, 0.0);
        // Distance between the sine and this tap's bin in radians per sample. At zero all 256
        // terms add in phase; further away they mostly cancel.
        const double step = w - 2.0 * kPi * (startBin + j) / kDesignFrameLength;
        for (int n = 0; n < kDesignFrameLength; ++n) {
            half += std::polar(1.0, step * n);
        }
        half /= Complex(0.0, 2.0);
        sum += half * taps[j];
    }
    // Shifting the sine's phase multiplies every half by the same unit factor, which the magnitude
    // removes.
    return std::abs(sum);
}

bool DesignConstantQKernel(int kernelSet, int pitchClass, double taps[kDesignTaps][2]) {
    double knots[kEnvelopeKnotCount];
    if (!FitKernelEnvelope(knots)) {
        return false;
    }
    const double rate = KernelSetAnalysisRate(kernelSet);
    Complex reference[kDesignTaps];
    // The reference level comes from the fitted C kernel, not from the table, so that both levels
    // carry the same fitting error and their ratio compares like with like.
    EnvelopeKernel(knots, kernelSet, 0, reference);
    const double referenceLevel =
        KernelLevelAt(reference, KernelStartBin(kernelSet, 0), KernelNoteFrequency(0), rate);

    Complex kernel[kDesignTaps];
    EnvelopeKernel(knots, kernelSet, pitchClass, kernel);
    const int start = KernelStartBin(kernelSet, pitchClass);
    const double level = KernelLevelAt(kernel, start, KernelNoteFrequency(pitchClass), rate);
    // C is its own reference and stays unscaled. Otherwise, a reference level of 0.5 and a note
    // level of 0.4 give a factor of 1.25.
    const double scale = pitchClass == 0 ? 1.0 : referenceLevel / level;
    for (int j = 0; j < kDesignTaps; ++j) {
        taps[j][0] = scale * kernel[j].real();
        taps[j][1] = scale * kernel[j].imag();
    }
    return true;
}

void RealSpectrum256(const double frame[kDesignFrameLength],
                     Complex bins[kDesignFrameLength / 2 + 1]) {
    // KissFFT's real transform: a half-length complex plan, packed output (bin N/2 in dst[0].imag).
    kissfft<double> fft(kDesignFrameLength / 2, false);
    std::vector<Complex> packed(kDesignFrameLength / 2);
    fft.transform_real(frame, packed.data());
    // For real input, bins 0 and 128 have no imaginary part, which is how the two fit into one
    // complex slot; they are separated here.
    bins[0] = Complex(packed[0].real(), 0.0);
    bins[kDesignFrameLength / 2] = Complex(packed[0].imag(), 0.0);
    for (int k = 1; k < kDesignFrameLength / 2; ++k) {
        bins[k] = packed[k];
    }
}

double KernelMagnitude(const Complex bins[kDesignFrameLength / 2 + 1], int startBin,
                       const double taps[kDesignTaps][2]) {
    double re = 0.0;
    double im = 0.0;
    for (int j = 0; j < kDesignTaps; ++j) {
        // startBin + 11 must not exceed 128, the last bin in the array.
        const Complex x = bins[startBin + j];
        re += x.real() * taps[j][0] - x.imag() * taps[j][1];
        im += x.imag() * taps[j][0] + x.real() * taps[j][1];
    }
    return std::sqrt(re * re + im * im);
}

} // namespace tidewell
