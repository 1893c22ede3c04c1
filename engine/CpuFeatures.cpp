#include "engine/CpuFeatures.h"

bool CpuRunsWideVectors() {
#if TIDEWELL_WIDE_VECTORS
    // The check includes the system's saving of the wide registers.
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2");
#else
    return false;
#endif
}
