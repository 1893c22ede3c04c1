#!/usr/bin/env bash
# Instructions per stereo frame of the whole plug-in path (process() through VST3), counted by
# callgrind, so the figures repeat whatever the machine's load. Only the process() calls of
# the measured seconds are counted; the warm-up (and, for silence, the loud passage and the
# decay into subnormal numbers) runs uncounted.
#   bench/callgrind-frames.sh [BUILD_DIR=build/release] [SECONDS=2]
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${1:-$root/build/release}"
seconds="${2:-2}"
tool="$build/bench/plugin_frame_cost"
[[ -x $tool ]] || { echo "build $tool first (cmake --build $build --target plugin_frame_cost)" >&2; exit 1; }
out="$(mktemp -d)"
trap 'rm -rf "$out"' EXIT

# rate block bits signal config
configs=(
    "48000 512 32 noise defaults"
    "48000 512 64 noise defaults"
    "48000 64 64 noise defaults"
    "48000 32 64 noise defaults"
    "44100 512 64 noise defaults"
    "96000 512 64 noise defaults"
    "192000 512 64 noise defaults"
    "48000 512 64 music defaults"
    "48000 512 64 silence defaults"
    "48000 512 64 noise time4"
    "48000 512 64 noise mono"
)
printf '%-36s %14s\n' "rate block bits signal config" "instr/frame"
for c in "${configs[@]}"; do
    read -r rate block bits signal config <<<"$c"
    file="$out/cg.out"
    frames="$(valgrind --tool=callgrind --collect-atstart=no --callgrind-out-file="$file" \
        "$tool" "$rate" "$block" "$bits" "$signal" "$config" "$seconds" 2>/dev/null |
        sed -n 's/^FRAMES //p')"
    total="$(sed -n 's/^summary: *\([0-9]*\).*/\1/p' "$file")"
    awk -v c="$c" -v t="$total" -v f="$frames" 'BEGIN {printf "%-36s %14.1f\n", c, t / f}'
done
