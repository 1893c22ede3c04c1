#pragma once

#if defined(__SSE2__) || defined(_M_X64)
#include <xmmintrin.h>
#endif

namespace tidewell {

// For the duration of a processing call: subnormal results flush to zero and subnormal operands
// count as zero, so a tail decaying into subnormal numbers costs no more than sound does (on
// many processors each subnormal operation is many times slower). Values below about 2.2e-308
// thus become 0. The caller's mode is restored on the way out.
class FlushSubnormals {
public:
#if defined(__SSE2__) || defined(_M_X64)
    FlushSubnormals() : saved(_mm_getcsr()) {
        _mm_setcsr(saved | kFlushToZero | kDenormalsAreZero);
    }
    ~FlushSubnormals() {
        _mm_setcsr(saved);
    }

    FlushSubnormals(const FlushSubnormals&) = delete;
    FlushSubnormals& operator=(const FlushSubnormals&) = delete;

private:
    static constexpr unsigned kFlushToZero = 0x8000;
    static constexpr unsigned kDenormalsAreZero = 0x0040;
    unsigned saved;
#endif
};

} // namespace tidewell
