// The engine's constant-Q transform gives exactly the note levels of the plain step-by-step
// transform, whose FFT is compiled with the default complex arithmetic: for ordinary, loud,
// tiny and overflowing frames, for frames holding infinities and NaN, at both analysis rates,
// over successive frames (the octave filters carry their states) and across a rate change.
#include "engine/ConstantQTransform.h"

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
            engine->SetAnalysisRate(c.rate);
            plain->SetAnalysisRate(c.rate);
            bool someLevel = false;
            for (int f = 0; f < 5; ++f) {
                if (f == 2 && c.rateFromFrame2 != 0.0) {
                    engine->SetAnalysisRate(c.rateFromFrame2);
                    plain->SetAnalysisRate(c.rateFromFrame2);
                }
                double engineFrame[256], plainFrame[256];
                for (int k = 0; k < 256; ++k) {
                    engineFrame[k] = plainFrame[k] = c.signal(f, k);
                }
                double expected[60], actual[60];
                std::memset(actual, 0x5a, sizeof actual); // every level must be written
                plain->Analyse(plainFrame, expected);
                engine->Analyse(engineFrame, actual);
                for (int n = 0; n < 60; ++n) {
                    EXPECT_EQ(std::memcmp(&expected[n], &actual[n], sizeof(double)), 0)
                        << "frame " << f << " note " << n << ": " << expected[n] << " vs "
                        << actual[n];
                    someLevel = someLevel || expected[n] > 0.0;
                }
            }
            EXPECT_TRUE(someLevel || !c.expectSomeLevel);
        }
}

} // namespace

} // namespace tidewell
