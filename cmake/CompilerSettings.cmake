# Same results with every compiler and build type: no fast-math, no fused multiply-add.
add_compile_options(-Wall -Wextra -ffp-contract=off -fno-fast-math)
# 256-bit vector types appear in inline code that only the wide (AVX2) loops run; GCC would warn
# at every such function that passing them without AVX differs in ABI, which no call does.
add_compile_options($<$<CXX_COMPILER_ID:GNU>:-Wno-psabi>)
# MinGW's GCC cannot align the stack for 32-byte spills, yet emits aligned moves for them; the
# assembler turns every aligned vector move into its unaligned form (the same speed on aligned
# data), so that the wide (AVX2) loops run safely on Windows too.
if(WIN32 AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    add_compile_options(-Wa,-muse-unaligned-vector-move)
endif()
