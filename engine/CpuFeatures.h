#pragma once

// Builds that carry a second copy of the hot loops for processors with 256-bit vectors (AVX2),
// chosen at run time. On Windows the compiler cannot align the stack for 32-byte spills; the
// build has the assembler turn aligned vector moves into unaligned ones there
// (-Wa,-muse-unaligned-vector-move), so the wide copy runs safely on every stack.
#if defined(__GNUC__) && defined(__x86_64__)
#define TIDEWELL_WIDE_VECTORS 1
#define TIDEWELL_WIDE_TARGET __attribute__((target("avx2"), flatten))
// The same 256-bit code where the processor also has AVX-512VL: its 32 vector registers hold
// what the 16 of AVX2 reload from memory (the tone filter's coefficients), and the saturator
// takes eight samples to a 512-bit register; the same IEEE operations and so the same doubles.
#define TIDEWELL_WIDE_REGISTERS_TARGET __attribute__((target("avx2,avx512f,avx512vl"), flatten))
#else
#define TIDEWELL_WIDE_VECTORS 0
#define TIDEWELL_WIDE_TARGET
#define TIDEWELL_WIDE_REGISTERS_TARGET
#endif

namespace tidewell {

// True when this build has the wide loops and the processor and the system run AVX2. Asked
// once (a thread-safe static); call it off the audio thread first.
bool CpuRunsWideVectors();
// True when, besides, the processor and the system run AVX-512F and AVX-512VL (the system saves
// the upper registers). The same rules as CpuRunsWideVectors.
bool CpuRunsWideRegisters();

} // namespace tidewell
