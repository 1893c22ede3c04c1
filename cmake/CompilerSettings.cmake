# Same results with every compiler and build type: no fast-math, no fused multiply-add.
add_compile_options(-Wall -Wextra -ffp-contract=off -fno-fast-math)
# 256-bit vector types appear in inline code that only the wide (AVX2) loops run; GCC would warn
# at every such function that passing them without AVX differs in ABI, which no call does.
add_compile_options($<$<CXX_COMPILER_ID:GNU>:-Wno-psabi>)
