// The engine's constant-Q transform gives exactly the note levels of the plain step-by-step
// transform, in both its copies: for ordinary, loud, tiny and overflowing frames, for frames
// holding infinities and NaN, at both analysis rates, over successive frames (the octave
// filters carry their states) and across a rate change. Its time-domain sums stay within
// rounding of the spectral form (the FFT of each octave's frame and the spectral kernels).
#include "engine/ConstantQTransform.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "SignalTools.h"
#include "tests/engine/PlainConstantQTransform.h"

namespace tidewell {

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Sample k of frame f.
using FrameSignal = std::function<double(int f, int k)>;

double Noise(int f, int k) {
    std::uint32_t seed = static_cast<std::uint32_t>(f * 7919 + k * 104729 + 17);
    for (int i = 0; i < 3; ++i) {
        seed = seed * 1664525u + 1013904223u;
    }
    return (seed >> 8) / double(1u << 24) - 0.5;
}

double Notes(int f, int k) {
    // A5, E3 and C1 at the 2400 Hz analysis rate, with a little noise.
    const double t = (f * 255 + k) / 2400.0;
    return 0.5 * std::sin(2 * kTestPi * 880.0 * t) + 0.3 * std::sin(2 * kTestPi * 164.81 * t) +
           0.4 * std::sin(2 * kTestPi * 32.703 * t) + 0.01 * Noise(f, k);
}

struct Case {
    const char* name;
    double rate;
    double rateFromFrame2; // 0: unchanged
    bool expectSomeLevel;  // finite frames that must not read as all zeros
    FrameSignal signal;
};

// Sets both transforms to the case's rate and runs its five frames, handing each frame's
// levels to check(frame, first levels, second levels).
template <typename First, typename Second, typename Check>
void RunFrames(const Case& c, First& first, Second& second, Check&& check) {
    first.SetAnalysisRate(c.rate);
    second.SetAnalysisRate(c.rate);
    for (int f = 0; f < 5; ++f) {
        if (f == 2 && c.rateFromFrame2 != 0.0) {
            first.SetAnalysisRate(c.rateFromFrame2);
            second.SetAnalysisRate(c.rateFromFrame2);
        }
        double firstFrame[256], secondFrame[256];
        for (int k = 0; k < 256; ++k) {
            firstFrame[k] = secondFrame[k] = c.signal(f, k);
        }
        double firstLevels[60], secondLevels[60];
        std::memset(firstLevels, 0x5a, sizeof firstLevels); // every level must be written
        std::memset(secondLevels, 0x5a, sizeof secondLevels);
        first.Analyse(firstFrame, firstLevels);
        second.Analyse(secondFrame, secondLevels);
        check(f, firstLevels, secondLevels);
    }
}

// The plain transform read the spectral way.
struct SpectralForm {
    PlainConstantQTransform plain;
    void SetAnalysisRate(double rate) { plain.SetAnalysisRate(rate); }
    void Analyse(double frame[256], double levels[60]) {
        plain.AnalyseThroughSpectrum(frame, levels);
    }
};

const Case kCases[] = {
    {"notes at 2400 Hz", 2400.0, 0.0, true, Notes},
    {"notes at 2205 Hz", 2205.0, 0.0, true, Notes},
    {"noise, rate change to 2205 Hz", 2400.0, 2205.0, true, Noise},
    {"levels of 100 and more", 2400.0, 0.0, true,
     [](int f, int k) { return (f + 1) * 30.0 * Notes(f, k); }},
    {"subnormal samples", 2205.0, 0.0, false, [](int f, int k) { return 1e-310 * Notes(f, k); }},
    {"sums overflowing to infinity", 2400.0, 0.0, false,
     [](int f, int k) { return 1.7e308 * (Noise(f, k) < 0.0 ? -1.0 : 1.0); }},
    {"one infinite sample", 2400.0, 0.0, false,
     [](int f, int k) { return f == 1 && k == 77 ? kInf : Notes(f, k); }},
    {"infinities of both signs", 2205.0, 0.0, false,
     [](int f, int k) { return k == 3 ? kInf : (k == 200 ? -kInf : Noise(f, k)); }},
    {"one NaN sample", 2400.0, 0.0, false,
     [](int f, int k) { return f == 2 && k == 128 ? kNaN : Notes(f, k); }},
    {"NaN beside an infinity", 2400.0, 0.0, false,
     [](int f, int k) { return k == 10 ? kNaN : (k == 11 ? kInf : Notes(f, k)); }},
};

TEST(ConstantQTransformExact, NoteLevelsMatchThePlainTransformBitForBit) {
    // Both copies of the transform: the baseline one and, where the processor has it, the one
    // compiled for AVX2.
    for (const bool wide : {false, true})
        for (const Case& c : kCases) {
            if (wide && !CpuRunsWideVectors()) {
                continue;
            }
            SCOPED_TRACE(std::string(c.name) + (wide ? ", wide" : ""));
            auto engine = std::make_unique<ConstantQTransform>();
            engine->SetWideVectors(wide);
            auto plain = std::make_unique<PlainConstantQTransform>();
            bool someLevel = false;
            RunFrames(c, *plain, *engine, [&](int f, const double* expected, const double* actual) {
                for (int n = 0; n < 60; ++n) {
                    EXPECT_EQ(std::memcmp(&expected[n], &actual[n], sizeof(double)), 0)
                        << "frame " << f << " note " << n << ": " << expected[n] << " vs "
                        << actual[n];
                    someLevel = someLevel || expected[n] > 0.0;
                }
            });
            EXPECT_TRUE(someLevel || !c.expectSomeLevel);
        }
}

TEST(ConstantQTransformExact, NoteLevelsStayWithinRoundingOfTheSpectralForm) {
    // Each level within 1e-14 of the frame's largest level; a level the spectral form stores as
    // 0 (not finite, or outside the range) the same, and the same the other way round.
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        auto engine = std::make_unique<ConstantQTransform>();
        auto spectral = std::make_unique<SpectralForm>();
        RunFrames(c, *spectral, *engine, [&](int f, const double* expected, const double* actual) {
            double largest = 0.0;
            for (int n = 0; n < 60; ++n) {
                largest = std::max(largest, expected[n]);
            }
            for (int n = 0; n < 60; ++n) {
                EXPECT_EQ(expected[n] == 0.0, actual[n] == 0.0) << "frame " << f << " note " << n;
                const double difference = std::fabs(expected[n] - actual[n]);
                EXPECT_LE(difference, 1e-14 * largest) << "frame " << f << " note " << n;
            }
        });
    }
}

} // namespace

} // namespace tidewell
