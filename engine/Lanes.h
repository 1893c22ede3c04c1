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
// the loops compiled for wide vectors; elsewhere the compiler splits it in two. Aligned as Lanes
// are, so that arrays of Lanes can be read two frames at a time.
typedef double Quad __attribute__((vector_size(32), aligned(16), may_alias));
typedef long long QuadBits __attribute__((vector_size(32), aligned(16)));

inline Lanes Splat(double x) {
    return Lanes{x, x};
}

TIDEWELL_WIDE_TARGET inline Quad SplatQuad(double x) {
    return Quad{x, x, x, x};
}

// Neighbouring doubles read and written at any address (a single unaligned move); the
// overload is chosen by the vector's type.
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

TIDEWELL_WIDE_TARGET inline void LoadAt(const double* p, Quad& v) {
#if TIDEWELL_WIDE_VECTORS
    v = _mm256_loadu_pd(p);
#else
    std::memcpy(&v, p, sizeof v);
#endif
}

TIDEWELL_WIDE_TARGET inline void StoreAt(double* p, Quad v) {
#if TIDEWELL_WIDE_VECTORS
    _mm256_storeu_pd(p, v);
#else
    std::memcpy(p, &v, sizeof v);
#endif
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

// Two neighbouring frames of lanes as one Quad: frame 0's lanes, then frame 1's.
TIDEWELL_WIDE_TARGET inline Quad TwoFrames(const Lanes* frames) {
    return *reinterpret_cast<const Quad*>(frames);
}

// Two channels' runs of samples crossed into frames of lanes: {a[0], b[0]}, {a[1], b[1]}.
inline void Interleave(Lanes a, Lanes b, Lanes* frames) {
    frames[0] = __builtin_shufflevector(a, b, 0, 2);
    frames[1] = __builtin_shufflevector(a, b, 1, 3);
}

TIDEWELL_WIDE_TARGET inline void Interleave(Quad a, Quad b, Lanes* frames) {
    *reinterpret_cast<Quad*>(frames) = __builtin_shufflevector(a, b, 0, 4, 1, 5);
    *reinterpret_cast<Quad*>(frames + 2) = __builtin_shufflevector(a, b, 2, 6, 3, 7);
}

inline double Abs(double x) {
    return std::fabs(x);
}

inline Lanes Abs(Lanes x) {
    return reinterpret_cast<Lanes>(reinterpret_cast<LaneBits>(x) &
                                   LaneBits{0x7fffffffffffffffLL, 0x7fffffffffffffffLL});
}

TIDEWELL_WIDE_TARGET inline Quad Abs(Quad x) {
    const long long magnitude = 0x7fffffffffffffffLL;
    return reinterpret_cast<Quad>(reinterpret_cast<QuadBits>(x) &
                                  QuadBits{magnitude, magnitude, magnitude, magnitude});
}

// Limits a value into -limit .. limit lane by lane; a NaN passes unchanged.
inline double Limit(double x, double limit) {
    return x >= limit ? limit : (x <= -limit ? -limit : x);
}

inline Lanes Limit(Lanes x, double limit) {
#if defined(__SSE2__)
    // maxpd and minpd return their second operand when either one is a NaN.
    return _mm_min_pd(Splat(limit), _mm_max_pd(Splat(-limit), x));
#else
    const LaneBits above = x >= limit;
    const LaneBits below = x <= -limit;
    const LaneBits inside = reinterpret_cast<LaneBits>(x) & ~(above | below);
    return reinterpret_cast<Lanes>(inside | (above & reinterpret_cast<LaneBits>(Splat(limit))) |
                                   (below & reinterpret_cast<LaneBits>(Splat(-limit))));
#endif
}

// Compiled into the wide loops only (a 256-bit value passed between wide and baseline code
// would change registers).
TIDEWELL_WIDE_TARGET inline Quad Limit(Quad x, double limit) {
#if TIDEWELL_WIDE_VECTORS
    // As in the lanes: maxpd and minpd return their second operand when either one is a NaN.
    return _mm256_min_pd(SplatQuad(limit), _mm256_max_pd(SplatQuad(-limit), x));
#else
    // Without 256-bit instructions, as two pairs of lanes.
    const Lanes low = Limit(Lanes{x[0], x[1]}, limit);
    const Lanes high = Limit(Lanes{x[2], x[3]}, limit);
    return Quad{low[0], low[1], high[0], high[1]};
#endif
}

} // namespace tidewell
