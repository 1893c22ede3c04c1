#pragma once

// Builds that can carry a second copy of the hot loops for processors with 256-bit vectors
// (AVX2), chosen at run time. Not on Windows: its compiler cannot align the stack for 32-byte
// spills.
#if defined(__GNUC__) && defined(__x86_64__) && !defined(_WIN32)
#define TIDEWELL_WIDE_VECTORS 1
#define TIDEWELL_WIDE_TARGET __attribute__((target("avx2"), flatten))
#else
#define TIDEWELL_WIDE_VECTORS 0
#define TIDEWELL_WIDE_TARGET
#endif

// True when this build has the wide loops and the processor and the system run AVX2.
bool CpuRunsWideVectors();
