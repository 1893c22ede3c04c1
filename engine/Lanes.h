#pragma once

#include <cmath>
#include <cstring>

#include "engine/CpuFeatures.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if TIDEWELL_WIDE_VECTORS
#include <immintrin.h>
#endif

namespace tidewell {

// Two doubles worked on lane by lane in one SIMD register: the two channels of a frame (lane 0
// channel 0, lane 1 channel 1) or two neighbouring samples of one channel. Every operation is the
// lane-wise IEEE operation of the scalar code (the build forbids contraction into fused
// multiply-adds), so each lane holds exactly the doubles the scalar stage would compute, in the
// same order.
typedef double Lanes __attribute__((vector_size(16), may_alias));
typedef long long LaneBits __attribute__((vector_size(16)));

// Four doubles in one 256-bit register (two frames of lanes, or four neighbouring samples), for
// the loops compiled for wide vectors; elsewhere the compiler splits it in two.
typedef double Quad __attribute__((vector_size(32), may_alias));

// Eight doubles in one 512-bit register, for the loops compiled for AVX-512 (elsewhere the
// compiler would take it apart element by element). Passed by reference only, like Quad.
typedef double Octet __attribute__((vector_size(64), may_alias));
typedef double UnalignedOctet __attribute__((vector_size(64), aligned(8), may_alias));

inline Lanes Splat(double x) {
    return Lanes{x, x};
}

// Neighbouring doubles read and written at any address (a single unaligned move); the
// overload is chosen by the vector's type, a double being a vector of one.
inline void LoadAt(const double* p, double& v) {
    v = *p;
}

inline void StoreAt(double* p, double v) {
    *p = v;
}

inline void LoadAt(const double* p, Lanes& v) {
#if defined(__SSE2__)
    v = _mm_loadu_pd(p);
#else
    std::memcpy(&v, p, sizeof v);
#endif
}

inline void StoreAt(double* p, Lanes v) {
#if defined(__SSE2__)
    _mm_storeu_pd(p, v);
#else
    std::memcpy(p, &v, sizeof v);
#endif
}

// The 256-bit helpers take and give their vectors by reference: a 256-bit value passed between
// functions compiled with and without AVX would change registers. They run inside the wide
// loops only.
TIDEWELL_WIDE_TARGET inline void LoadAt(const double* p, Quad& v) {
#if TIDEWELL_WIDE_VECTORS
    v = _mm256_loadu_pd(p);
#else
    std::memcpy(&v, p, sizeof v);
#endif
}

TIDEWELL_WIDE_TARGET inline void StoreAt(double* p, const Quad& v) {
#if TIDEWELL_WIDE_VECTORS
    _mm256_storeu_pd(p, v);
#else
    std::memcpy(p, &v, sizeof v);
#endif
}

// Two neighbouring frames of lanes as one Quad: frame 0's lanes, then frame 1's.
TIDEWELL_WIDE_TARGET inline void LoadAt(const Lanes* frames, Quad& v) {
    LoadAt(reinterpret_cast<const double*>(frames), v);
}

inline void LoadAt(const double* p, Octet& v) {
    v = *reinterpret_cast<const UnalignedOctet*>(p);
}

// Four neighbouring frames of lanes as one Octet.
inline void LoadAt(const Lanes* frames, Octet& v) {
    LoadAt(reinterpret_cast<const double*>(frames), v);
}

// The vector of neighbouring samples the loops work on: four in the wide copy, two in the
// baseline one.
template <bool wide>
struct SampleVector {
    typedef Lanes Type;
};

template <>
struct SampleVector<true> {
    typedef Quad Type;
};

// Two channels' runs of samples crossed into frames of lanes: {a[0], b[0]}, {a[1], b[1]}.
inline void Interleave(Lanes a, Lanes b, Lanes* frames) {
    frames[0] = __builtin_shufflevector(a, b, 0, 2);
    frames[1] = __builtin_shufflevector(a, b, 1, 3);
}

TIDEWELL_WIDE_TARGET inline void Interleave(const Quad& a, const Quad& b, Lanes* frames) {
    StoreAt(reinterpret_cast<double*>(frames), __builtin_shufflevector(a, b, 0, 4, 1, 5));
    StoreAt(reinterpret_cast<double*>(frames + 2), __builtin_shufflevector(a, b, 2, 6, 3, 7));
}

inline void Interleave(const Octet& a, const Octet& b, Lanes* frames) {
    typedef double UnalignedQuad __attribute__((vector_size(32), aligned(8), may_alias));
    UnalignedQuad* out = reinterpret_cast<UnalignedQuad*>(frames);
    out[0] = __builtin_shufflevector(a, b, 0, 8, 1, 9);
    out[1] = __builtin_shufflevector(a, b, 2, 10, 3, 11);
    out[2] = __builtin_shufflevector(a, b, 4, 12, 5, 13);
    out[3] = __builtin_shufflevector(a, b, 6, 14, 7, 15);
}

// The magnitude and the limits of the saturator, for one value, lanes, a Quad and an Octet;
// written into a result, as the wide forms may not pass their values by value.
inline void AbsInto(double x, double& magnitude) {
    magnitude = std::fabs(x);
}

inline void AbsInto(Lanes x, Lanes& magnitude) {
    magnitude = reinterpret_cast<Lanes>(reinterpret_cast<LaneBits>(x) &
                                        LaneBits{0x7fffffffffffffffLL, 0x7fffffffffffffffLL});
}

inline void AbsInto(const Quad& x, Quad& magnitude) {
    typedef long long QuadBits __attribute__((vector_size(32)));
    const long long mask = 0x7fffffffffffffffLL;
    magnitude =
        reinterpret_cast<Quad>(reinterpret_cast<QuadBits>(x) & QuadBits{mask, mask, mask, mask});
}

inline void AbsInto(const Octet& x, Octet& magnitude) {
    typedef long long OctetBits __attribute__((vector_size(64)));
    const long long m = 0x7fffffffffffffffLL;
    magnitude =
        reinterpret_cast<Octet>(reinterpret_cast<OctetBits>(x) & OctetBits{m, m, m, m, m, m, m, m});
}

// Limits a value into -limit .. limit lane by lane; a NaN passes unchanged.
inline void LimitInPlace(double& x, double limit) {
    x = x >= limit ? limit : (x <= -limit ? -limit : x);
}

inline void LimitInPlace(Lanes& x, double limit) {
#if defined(__SSE2__)
    // maxpd and minpd return their second operand when either one is a NaN.
    x = _mm_min_pd(Splat(limit), _mm_max_pd(Splat(-limit), x));
#else
    const LaneBits above = x >= limit;
    const LaneBits below = x <= -limit;
    const LaneBits inside = reinterpret_cast<LaneBits>(x) & ~(above | below);
    x = reinterpret_cast<Lanes>(inside | (above & reinterpret_cast<LaneBits>(Splat(limit))) |
                                (below & reinterpret_cast<LaneBits>(Splat(-limit))));
#endif
}

TIDEWELL_WIDE_TARGET inline void LimitInPlace(Quad& x, double limit) {
#if TIDEWELL_WIDE_VECTORS
    // As in the lanes: maxpd and minpd return their second operand when either one is a NaN.
    x = _mm256_min_pd(_mm256_set1_pd(limit), _mm256_max_pd(_mm256_set1_pd(-limit), x));
#else
    // Without 256-bit instructions, as two pairs of lanes.
    Lanes low = Lanes{x[0], x[1]};
    Lanes high = Lanes{x[2], x[3]};
    LimitInPlace(low, limit);
    LimitInPlace(high, limit);
    x = Quad{low[0], low[1], high[0], high[1]};
#endif
}

inline void LimitInPlace(Octet& x, double limit) {
    // Selections, which give what the scalar form gives (a NaN passes unchanged).
    const Octet high = x >= limit ? Octet{} + limit : x;
    x = high <= -limit ? Octet{} - limit : high;
}

} // namespace tidewell
