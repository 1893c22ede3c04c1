# Same results with every compiler and build type: no fast-math, no fused multiply-add.
add_compile_options(-Wall -Wextra -ffp-contract=off -fno-fast-math)
