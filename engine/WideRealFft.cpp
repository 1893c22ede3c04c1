#include "engine/WideRealFft.h"

#include "engine/CpuFeatures.h"

// Everything the library's header includes comes first, so that only its own code lands in the
// namespace below, and only its own functions take the wide target: the standard library's
// templates keep theirs (an instance compiled for AVX2 could otherwise be the one the linker
// keeps for baseline callers).
#include <complex>
#include <utility>
#include <vector>

namespace tidewell {

#if TIDEWELL_WIDE_VECTORS
#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx2"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("avx2")
#endif
#endif

namespace wide_fft {
#include <kissfft.hh>
} // namespace wide_fft

#if TIDEWELL_WIDE_VECTORS
#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif
#endif

struct WideRealFft::Plan {
    explicit Plan(int complexLength) : fft(static_cast<std::size_t>(complexLength), false) {}
    wide_fft::kissfft<double> fft;
};

// The plan's own code is compiled for AVX2 too, so it is made only where that runs.
WideRealFft::WideRealFft(int complexLength)
    : plan(CpuRunsWideVectors() ? new Plan(complexLength) : nullptr) {}

WideRealFft::~WideRealFft() = default;

void WideRealFft::TransformReal(const double* input, std::complex<double>* output) const {
    plan->fft.transform_real(input, output);
}

} // namespace tidewell
