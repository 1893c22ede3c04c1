#!/usr/bin/env bash
# Sanitizer builds of the test suite, after the plain build and tests (scripts/test.sh):
#  - AddressSanitizer + UndefinedBehaviorSanitizer (clang): the whole suite, the fuzz corpora
#    included, then every fuzz target for a bounded time from its corpus;
#  - ThreadSanitizer (clang): the tests that run threads against each other.
# Everything, the VST3 SDK library included, is built with the sanitizer's flags.
# TIDEWELL_FUZZ_SECONDS sets each fuzz target's time (default 45), TIDEWELL_SANITIZER_BUILDS
# the folder that holds the two build folders (default build/).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
builds="${TIDEWELL_SANITIZER_BUILDS:-$root/build}"
jobs="$(nproc)"
fuzz_seconds="${TIDEWELL_FUZZ_SECONDS:-45}"
cc=clang-14
cxx=clang++-14

# The shared sanitizer runtime: the VST3 module is a shared object, linked with --no-undefined,
# so it cannot rely on a runtime linked statically into the host program.
asan_runtime="$("$cc" -print-file-name=libclang_rt.asan-x86_64.so)"
runtime_dir="$(dirname "$asan_runtime")"

configure() { # build-dir compile-flags link-flags extra-cmake-args...
    local dir="$1" compile="$2" link="$3"
    shift 3
    CC="$cc" CXX="$cxx" cmake -S "$root" -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DTIDEWELL_BUILD_TESTS=ON -DTIDEWELL_BUILD_BENCHMARKS=OFF \
        -DCMAKE_C_FLAGS="$compile" -DCMAKE_CXX_FLAGS="$compile" \
        -DCMAKE_EXE_LINKER_FLAGS="$link" -DCMAKE_SHARED_LINKER_FLAGS="$link" \
        -DCMAKE_MODULE_LINKER_FLAGS="$link" "$@"
}

# --- AddressSanitizer + UndefinedBehaviorSanitizer ---
asan_build="$builds/sanitize-address"
asan_flags="-fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer"
configure "$asan_build" "$asan_flags -fsanitize=fuzzer-no-link" \
    "-fsanitize=address,undefined -shared-libsan -Wl,-rpath,$runtime_dir" \
    -DTIDEWELL_BUILD_FUZZERS=ON
cmake --build "$asan_build" -j "$jobs"
# No allocation of the suite comes near 1 GB; a larger one is a size taken from hostile input.
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:strict_string_checks=1:max_allocation_size_mb=1024"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
# The committed kernel table is compared with the design to the last printed digit, which
# holds for the plain (gcc) build only; clang's libm calls round a few ulps differently.
ctest --test-dir "$asan_build" --output-on-failure -j "$jobs" \
    -E '^ConstantQKernelTable\.CommittedTableIsTheDesignWithReferenceCKernels$'

# Each fuzz target from its committed corpus; new inputs go to a scratch corpus in the build
# folder, findings (crash, leak, timeout, out of memory) to files named after the target.
fuzz_dir="$asan_build/fuzz-run"
rm -rf "$fuzz_dir"
mkdir -p "$fuzz_dir"
status=0
for target in state_fuzzer process_fuzzer param_text_fuzzer png_decode_fuzzer; do
    mkdir -p "$fuzz_dir/$target"
    echo "fuzzing $target for ${fuzz_seconds} s"
    # libFuzzer's own library comes first in the program's list; the runtime is preloaded so
    # that it is in place before anything else.
    if ! LD_PRELOAD="$asan_runtime" "$asan_build/tests/fuzz/$target" \
        -max_total_time="$fuzz_seconds" -timeout=20 -rss_limit_mb=2048 -print_final_stats=1 \
        -artifact_prefix="$fuzz_dir/$target-" "$fuzz_dir/$target" \
        "$root/tests/fuzz/corpus/$target" >"$fuzz_dir/$target.log" 2>&1; then
        echo "$target found a fault:"
        tail -n 60 "$fuzz_dir/$target.log"
        status=1
    fi
    grep -E '^stat::number_of_executed_units' "$fuzz_dir/$target.log" | sed "s/^/$target: /" || true
done
[ "$status" -eq 0 ] || exit "$status"

# --- ThreadSanitizer ---
tsan_build="$builds/sanitize-thread"
configure "$tsan_build" "-fsanitize=thread -fno-omit-frame-pointer" "-fsanitize=thread"
cmake --build "$tsan_build" -j "$jobs" --target stress_tests editor_tests
export TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1"
"$tsan_build/tests/stress/stress_tests"
"$tsan_build/tests/editor/editor_tests"
echo "sanitizer builds: all passed"
