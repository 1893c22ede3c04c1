/*
 * Converts sample blocks between float and double, either one sample at a time or through AVX2
 * copies. The caller gets the choice from RunsWide and passes it back as wide with each block, so
 * the processor is not queried per conversion.
 */
#include "plugin/SampleConversion.h"

#include "engine/CpuFeatures.h"

#if TIDEWELL_WIDE_VECTORS
#include <immintrin.h>
#endif

namespace tidewell {

namespace {

#if TIDEWELL_WIDE_VECTORS
// Compiled for AVX2 whatever the rest of the build targets, so it may run only where RunsWide
// returned true.
__attribute__((target("avx2"))) void FloatsToDoublesWide(const float* from, double* to, int count) {
    int t = 0;
    // Eight samples take two registers of four doubles. With 19 samples, two passes convert 16 and
    // the loop below the last 3.
    for (; t + 8 <= count; t += 8) {
        _mm256_storeu_pd(to + t, _mm256_cvtps_pd(_mm_loadu_ps(from + t)));
        _mm256_storeu_pd(to + t + 4, _mm256_cvtps_pd(_mm_loadu_ps(from + t + 4)));
    }
    for (; t < count; ++t) {
        to[t] = static_cast<double>(from[t]);
    }
}

__attribute__((target("avx2"))) void DoublesToFloatsWide(const double* from, float* to, int count) {
    int t = 0;
    for (; t + 8 <= count; t += 8) {
        const __m128 low = _mm256_cvtpd_ps(_mm256_loadu_pd(from + t));
        const __m128 high = _mm256_cvtpd_ps(_mm256_loadu_pd(from + t + 4));
        // The upper half is the first argument.
        _mm256_storeu_ps(to + t, _mm256_set_m128(high, low));
    }
    for (; t < count; ++t) {
        to[t] = static_cast<float>(from[t]);
    }
}
#endif

} // namespace

bool SampleConversion::RunsWide() {
    return CpuRunsWideVectors();
}

void SampleConversion::FloatsToDoubles(const float* from, double* to, int count, bool wide) {
#if TIDEWELL_WIDE_VECTORS
    if (wide) {
        FloatsToDoublesWide(from, to, count);
        return;
    }
#else
    (void)wide;
#endif
    for (int t = 0; t < count; ++t) {
        to[t] = static_cast<double>(from[t]);
    }
}

void SampleConversion::DoublesToFloats(const double* from, float* to, int count, bool wide) {
#if TIDEWELL_WIDE_VECTORS
    if (wide) {
        DoublesToFloatsWide(from, to, count);
        return;
    }
#else
    (void)wide;
#endif
    for (int t = 0; t < count; ++t) {
        to[t] = static_cast<float>(from[t]);
    }
}

} // namespace tidewell
