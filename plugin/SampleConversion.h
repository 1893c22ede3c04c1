#pragma once

namespace tidewell {

// Blocks of samples between the host's 32-bit form and the plug-in's 64-bit one. Where the build
// allows (GCC or clang, x86-64) a second copy compiled for AVX2 converts eight
// samples to a pass; it gives the same values (a float widens exactly, and a double narrows under
// the same rounding and flush modes either way).
class SampleConversion {
public:
    // Asks the processor once; call it off the audio thread first (a thread-safe static).
    static bool RunsWide();

    static void FloatsToDoubles(const float* from, double* to, int count, bool wide);
    static void DoublesToFloats(const double* from, float* to, int count, bool wide);
};

} // namespace tidewell
