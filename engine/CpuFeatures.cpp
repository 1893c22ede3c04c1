#include "engine/CpuFeatures.h"

namespace tidewell {

namespace {

bool DetectWideVectors() {
#if TIDEWELL_WIDE_VECTORS
    // The check includes the system's saving of the wide registers.
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2");
#else
    return false;
#endif
}

bool DetectWideRegisters() {
#if TIDEWELL_WIDE_VECTORS
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("avx512f") &&
           __builtin_cpu_supports("avx512vl");
#else
    return false;
#endif
}

} // namespace

bool CpuRunsWideRegisters() {
    static const bool runs = DetectWideRegisters();
    return runs;
}

bool CpuRunsWideVectors() {
    // Asked once, on the first instance's construction (a thread-safe static).
    static const bool runs = DetectWideVectors();
    return runs;
}

} // namespace tidewell
