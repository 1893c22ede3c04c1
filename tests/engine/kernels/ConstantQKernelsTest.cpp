/*
 * Checks the committed constant-Q kernel table in three independent ways: against a fresh run of
 * the design code, by its response to pure sines, and by where each kernel has its largest tap.
 * The sine check goes through the spectrum and magnitude functions as well, so it also covers how
 * start bins and taps are applied together. The checks run over each kernel set and pitch class.
 */
#include "engine/ConstantQKernels.h"
#include "tools/kernels/ConstantQKernelDesign.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstdlib>

namespace tidewell {

namespace {

// The design's own C kernels differ from the reference taps by at most 2.02e-6.
constexpr double kCDesignTolerance = 2.1e-6;
// The derived kernels are printed with 17 significant digits.
constexpr double kPrintedTolerance = 1e-15;

constexpr double kPi = 3.14159265358979323846;

// Builds a unit sine at the note of sineClass, sampled at the set's analysis rate, and returns
// what the kernel of kernelClass reads from its spectrum. The bins run from zero to half the frame
// length inclusive, hence the extra element.
double SineReading(int set, int sineClass, int kernelClass, double phase) {
    const double rate = KernelSetAnalysisRate(set);
    const double w = 2.0 * kPi * KernelNoteFrequency(sineClass) / rate;
    double frame[kDesignFrameLength];
    for (int n = 0; n < kDesignFrameLength; ++n) {
        frame[n] = std::sin(w * n + phase);
    }
    std::complex<double> bins[kDesignFrameLength / 2 + 1];
    RealSpectrum256(frame, bins);
    return KernelMagnitude(bins, kConstantQStartBins[set][kernelClass],
                           kConstantQKernels[set][kernelClass]);
}

TEST(ConstantQKernelTable, CommittedTableIsTheDesignWithReferenceCKernels) {
    for (int set = 0; set < kKernelSetCount; ++set) {
        for (int m = 0; m < kPitchClassCount; ++m) {
            EXPECT_EQ(kConstantQStartBins[set][m], KernelStartBin(set, m));
            double designed[kDesignTaps][2];
            // The array starts uninitialised, so the test stops here if the design fails.
            ASSERT_TRUE(DesignConstantQKernel(set, m, designed));
            for (int j = 0; j < kKernelTapCount; ++j) {
                for (int part = 0; part < 2; ++part) {
                    const double committed = kConstantQKernels[set][m][j][part];
                    SCOPED_TRACE(testing::Message() << "set " << set << " class " << m << " tap "
                                                    << j << " part " << part);
                    // Class 0 must equal the reference taps exactly, and the design only has to
                    // come close to them. The other classes come from the design, so they are held
                    // to it far more tightly.
                    if (m == 0) {
                        EXPECT_EQ(committed, kReferenceCKernels[set][j][part]);
                        EXPECT_NEAR(committed, designed[j][part], kCDesignTolerance);
                    } else {
                        // The tolerance scales with the tap, and the small constant keeps it above
                        // zero where the designed value is zero.
                        EXPECT_NEAR(committed, designed[j][part],
                                    kPrintedTolerance * std::fabs(designed[j][part]) + 1e-19);
                    }
                }
            }
        }
    }
}

TEST(ConstantQKernelTable, UnitSineReadsAboutOnePointSixOnlyInItsOwnKernel) {
    // The reading moves by about one percent with the sine's phase (the negative-frequency half
    // of the spectrum leaks in), so several phases are checked.
    const double phases[] = {0.0, 0.4, 0.8, 1.2, 1.6, 2.0, 2.4, 2.8};
    // The phases cover half a turn in steps of 0.4; adding pi only flips the sine's sign, which a
    // magnitude does not show. With these limits a note reads at least 5.5 times stronger in its
    // own kernel than in another.
    for (int set = 0; set < kKernelSetCount; ++set) {
        for (int sine = 0; sine < kPitchClassCount; ++sine) {
            for (double phase : phases) {
                for (int kernel = 0; kernel < kPitchClassCount; ++kernel) {
                    const double reading = SineReading(set, sine, kernel, phase);
                    SCOPED_TRACE(testing::Message() << "set " << set << " sine " << sine
                                                    << " kernel " << kernel << " phase " << phase);
                    if (kernel == sine) {
                        EXPECT_GE(reading, 1.55);
                        EXPECT_LE(reading, 1.63);
                    } else {
                        EXPECT_LE(reading, 0.28);
                    }
                }
            }
        }
    }
}

TEST(ConstantQKernelTable, LargestTapIsTheBinNearestTheNote) {
    for (int set = 0; set < kKernelSetCount; ++set) {
        for (int m = 0; m < kPitchClassCount; ++m) {
            int largest = 0;
            for (int j = 1; j < kKernelTapCount; ++j) {
                // The magnitude of the complex tap is compared, and a tie keeps the lower index.
                if (std::hypot(kConstantQKernels[set][m][j][0], kConstantQKernels[set][m][j][1]) >
                    std::hypot(kConstantQKernels[set][m][largest][0],
                               kConstantQKernels[set][m][largest][1])) {
                    largest = j;
                }
            }
            EXPECT_TRUE(largest == 5 || largest == 6) << "set " << set << " class " << m;
            const double noteBin =
                KernelNoteFrequency(m) * kDesignFrameLength / KernelSetAnalysisRate(set);
            // The start bin plus the tap index is a spectrum bin. A note at bin 20.4 with a start
            // bin of 15, for example, needs its largest tap at index 5; a start bin off by one
            // would fail here.
            EXPECT_EQ(kConstantQStartBins[set][m] + largest, int(std::lround(noteBin)))
                << "set " << set << " class " << m;
        }
    }
}

} // namespace

} // namespace tidewell
