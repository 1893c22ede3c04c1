#pragma once

#include "engine/Biquad.h"
#include "engine/CpuFeatures.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if TIDEWELL_WIDE_VECTORS
#include <immintrin.h>
#endif

namespace tidewell {

// Two doubles worked on lane by lane in one SIMD register: lane 0 carries channel 0, lane 1
// channel 1. Every operation is the lane-wise IEEE operation of the scalar code (the build
// forbids contraction into fused multiply-adds), so each lane holds exactly the doubles the
// scalar stage would compute, in the same order.
typedef double Lanes __attribute__((vector_size(16), may_alias));
typedef long long LaneBits __attribute__((vector_size(16)));

inline Lanes Splat(double x) {
    return Lanes{x, x};
}

inline Lanes Abs(Lanes x) {
    return reinterpret_cast<Lanes>(reinterpret_cast<LaneBits>(x) &
                                   LaneBits{0x7fffffffffffffffLL, 0x7fffffffffffffffLL});
}

// Lane-wise a ? b : c for the mask of a comparison.
template <typename Mask>
inline Lanes Select(Mask comparison, Lanes b, Lanes c) {
    const LaneBits mask = reinterpret_cast<LaneBits>(comparison);
    return reinterpret_cast<Lanes>((mask & reinterpret_cast<LaneBits>(b)) |
                                   (~mask & reinterpret_cast<LaneBits>(c)));
}

// The saturator of SoftSaturate, lane by lane. From 1e6 on the rational form is exactly +-1,
// the scalar form's direct answer for large inputs, so the input is limited to +-1e6 (which also
// keeps the terms from overflowing); a NaN passes the limits unchanged.
inline Lanes SoftSaturateLanes(Lanes input) {
#if defined(__SSE2__)
    // maxpd and minpd return their second operand when either one is a NaN.
    const Lanes x = _mm_min_pd(Splat(1e6), _mm_max_pd(Splat(-1e6), input));
#else
    const Lanes x = Select(input >= 1e6, Splat(1e6), Select(input <= -1e6, Splat(-1e6), input));
#endif
    const Lanes q = x * x;
    const Lanes a = Abs(x);
    Lanes u = q * 0.0139332362248817;
    u = u * q;
    u = u + 0.757118539838817;
    u = u * q;
    u = u * a;
    u = u + (a + 0.773062670268356);
    u = u * x;
    return u / (Abs(u) + 0.795956503022967);
}

// Two frames of lanes (frame t's channels 0 and 1, then frame t + 1's) in one 256-bit register,
// for the loops compiled for wide vectors; elsewhere the compiler splits it in two. Loaded and
// stored unaligned, from and into arrays of Lanes.
typedef double Quad __attribute__((vector_size(32), aligned(16), may_alias));
typedef long long QuadBits __attribute__((vector_size(32), aligned(16)));

// SoftSaturateLanes for a Quad: the same limits (a NaN passes them; the comparisons fail) and the
// same operations in the same order. Compiled for the wide loops only (a 256-bit value passed
// between wide and baseline code would change registers).
TIDEWELL_WIDE_TARGET inline Quad SoftSaturateQuad(Quad input) {
#if TIDEWELL_WIDE_VECTORS
    // As in the lanes: maxpd and minpd return their second operand when either one is a NaN.
    const Quad x =
        _mm256_min_pd(Quad{1e6, 1e6, 1e6, 1e6}, _mm256_max_pd(Quad{-1e6, -1e6, -1e6, -1e6}, input));
#else
    const QuadBits above = input >= 1e6;
    const QuadBits below = input <= -1e6;
    const QuadBits limit = reinterpret_cast<QuadBits>(Quad{1e6, 1e6, 1e6, 1e6});
    const QuadBits negativeLimit = reinterpret_cast<QuadBits>(Quad{-1e6, -1e6, -1e6, -1e6});
    const QuadBits inside = reinterpret_cast<QuadBits>(input) & ~(above | below);
    const Quad x = reinterpret_cast<Quad>(inside | (above & limit) | (below & negativeLimit));
#endif
    const QuadBits magnitude = QuadBits{0x7fffffffffffffffLL, 0x7fffffffffffffffLL,
                                        0x7fffffffffffffffLL, 0x7fffffffffffffffLL};
    const Quad q = x * x;
    const Quad a = reinterpret_cast<Quad>(reinterpret_cast<QuadBits>(x) & magnitude);
    Quad u = q * 0.0139332362248817;
    u = u * q;
    u = u + 0.757118539838817;
    u = u * q;
    u = u * a;
    u = u + (a + 0.773062670268356);
    u = u * x;
    const Quad absU = reinterpret_cast<Quad>(reinterpret_cast<QuadBits>(u) & magnitude);
    return u / (absU + 0.795956503022967);
}

// Two Biquad sections, one per lane, run as one.
struct LaneBiquad {
    Lanes a1, a2, b0, b1, b2, w1, w2;

    void Load(const Biquad& first, const Biquad& second) {
        a1 = Lanes{first.a1, second.a1};
        a2 = Lanes{first.a2, second.a2};
        b0 = Lanes{first.b0, second.b0};
        b1 = Lanes{first.b1, second.b1};
        b2 = Lanes{first.b2, second.b2};
        w1 = Lanes{first.w1, second.w1};
        w2 = Lanes{first.w2, second.w2};
    }
    // The state of one lane back into its section (w0 always equals w1 after a step).
    void Store(int lane, Biquad& section) const {
        section.w0 = section.w1 = w1[lane];
        section.w2 = w2[lane];
    }
    // The recursion alone: advances the state and returns the new intermediate value w.
    Lanes Advance(Lanes x) {
        const Lanes w = x - a1 * w1 - a2 * w2;
        w2 = w1;
        w1 = w;
        return w;
    }
    // The output of the step that produced w from the state (previous, beforePrevious): the
    // value Process returns.
    Lanes Output(Lanes w, Lanes previous, Lanes beforePrevious) const {
        return b0 * w + b1 * previous + b2 * beforePrevious;
    }
    Lanes Process(Lanes x) {
        const Lanes w = x - a1 * w1 - a2 * w2;
        const Lanes y = b0 * w + b1 * w1 + b2 * w2;
        w2 = w1;
        w1 = w;
        return y;
    }
};

} // namespace tidewell
