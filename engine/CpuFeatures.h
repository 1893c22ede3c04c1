#pragma once

// Builds that carry a second copy of the hot loops for processors with 256-bit vectors (AVX2),
// chosen at run time. On Windows the compiler cannot align the stack for 32-byte spills; the
// build has the assembler turn aligned vector moves into unaligned ones there
// (-Wa,-muse-unaligned-vector-move), so the wide copy runs safely on every stack.
#if defined(__GNUC__) && defined(__x86_64__)
#define TIDEWELL_WIDE_VECTORS 1
#define TIDEWELL_WIDE_TARGET __attribute__((target("avx2"), flatten))
#else
#define TIDEWELL_WIDE_VECTORS 0
#define TIDEWELL_WIDE_TARGET
#endif

namespace tidewell {

// True when this build has the wide loops and the processor and the system run AVX2. Asked
// once (a thread-safe static); call it off the audio thread first.
bool CpuRunsWideVectors();

} // namespace tidewell
