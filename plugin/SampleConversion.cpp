#include "plugin/SampleConversion.h"

#if defined(__GNUC__) && defined(__x86_64__) && !defined(_WIN32)
#define TIDEWELL_WIDE_CONVERSION 1
#include <immintrin.h>
#else
#define TIDEWELL_WIDE_CONVERSION 0
#endif

namespace {

#if TIDEWELL_WIDE_CONVERSION
__attribute__((target("avx2"))) void FloatsToDoublesWide(const float* from, double* to, int count) {
    int t = 0;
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
        _mm256_storeu_ps(to + t, _mm256_set_m128(high, low));
    }
    for (; t < count; ++t) {
        to[t] = static_cast<float>(from[t]);
    }
}
#endif

bool Detect() {
#if TIDEWELL_WIDE_CONVERSION
    // The check includes the system's saving of the wide registers.
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2");
#else
    return false;
#endif
}

} // namespace

bool SampleConversion::RunsWide() {
    static const bool wide = Detect();
    return wide;
}

void SampleConversion::FloatsToDoubles(const float* from, double* to, int count, bool wide) {
#if TIDEWELL_WIDE_CONVERSION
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
#if TIDEWELL_WIDE_CONVERSION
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
