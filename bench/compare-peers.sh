#!/usr/bin/env bash
# Tidewell beside the peer reverbs, measured in one run on the same input: the shared peer script
# measures each peer, then plugin_peer_rtf measures Tidewell the same way (thread CPU time around
# each process() call, 512-frame blocks, the same 60 s file), and the peers' own LV2 host measures
# Tidewell's LV2 build as it measures them. Prints one table of real-time factors (medians) and
# Tidewell's ratio to each peer.
#   bench/compare-peers.sh [RUNS=5] [BUILD_DIR=build/release] [PEER_SCRIPT]
# PEER_SCRIPT (or the environment variable TIDEWELL_PEER_SCRIPT) is the peer script
# run-peers.sh, which is not part of this repository.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
runs="${1:-5}"
build="${2:-$root/build/release}"
peers="${3:-${TIDEWELL_PEER_SCRIPT:-}}"
[[ -n $peers && -f $peers ]] || {
    echo "name the peer script: bench/compare-peers.sh RUNS BUILD_DIR PATH/run-peers.sh" \
        "(or set TIDEWELL_PEER_SCRIPT)" >&2
    exit 2
}
work="${PEER_BENCH_DIR:-${TMPDIR:-/tmp}/tidewell-peer-bench}"
tool="$build/bench/plugin_peer_rtf"
[[ -x $tool ]] || { echo "build $tool first (cmake --build $build --target plugin_peer_rtf)" >&2; exit 1; }
lv2_folder="$(cd "$build" && pwd)/lv2-bundles" # lilv takes only absolute paths
[[ -f $lv2_folder/Tidewell.lv2/manifest.ttl ]] ||
    { echo "build the LV2 bundle first (cmake --build $build --target Tidewell_lv2)" >&2; exit 1; }

peer_table="$(mktemp)"
trap 'rm -f "$peer_table"' EXIT
PEER_BENCH_DIR="$work" bash "$peers" "$runs" | grep rtf_median >"$peer_table"
input="$work/pink48.wav"

# Median of RUNS measured runs after one unmeasured one, as the peer script does.
tidewell_median() {
    local bits="$1" values=() r
    for r in $(seq 0 "$runs"); do
        local line
        line="$("$tool" "$input" 512 "$bits")"
        ((r > 0)) && values+=("$(sed -n 's/.* rtf=\([0-9.]*\).*/\1/p' <<<"$line")")
    done
    printf '%s\n' "${values[@]}" | sort -g | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'
}
# The same for the LV2 build through the peers' host, which the peer script built in its folder.
lv2_median() {
    local values=() r
    for r in $(seq 0 "$runs"); do
        local line cpu audio
        line="$(LV2_PATH="$lv2_folder" "$work/lv2bench" -q -b 512 -i "$input" -o "$work/out.wav" \
            https://quenmark.example/tidewell/lv2 2>&1 | grep '^LV2BENCH')"
        cpu="$(sed -n 's/.* run_cpu_s=\([0-9.]*\).*/\1/p' <<<"$line")"
        audio="$(sed -n 's/.* audio_s=\([0-9.]*\).*/\1/p' <<<"$line")"
        ((r > 0)) && values+=("$(awk -v a="$audio" -v c="$cpu" 'BEGIN {print a / c}')")
    done
    printf '%s\n' "${values[@]}" | sort -g | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'
}
tw32="$(tidewell_median 32)"
tw64="$(tidewell_median 64)"
twlv2="$(lv2_median)"

printf '%-16s %10s %14s %14s\n' "reverb" "rtf" "tidewell32/x" "tidewell64/x"
printf '%-16s %10.1f %14s %14s\n' "tidewell_32bit" "$tw32" "" ""
printf '%-16s %10.1f %14s %14s\n' "tidewell_64bit" "$tw64" "" ""
printf '%-16s %10.1f %14s %14s\n' "tidewell_lv2" "$twlv2" "" ""
while read -r label _ median _; do
    awk -v l="$label" -v m="$median" -v a="$tw32" -v b="$tw64" \
        'BEGIN {printf "%-16s %10.1f %14.2f %14.2f\n", l, m, a / m, b / m}'
done <"$peer_table"
echo "aims (32-bit): 20 x dragonfly_room, 6 x zita_rev1, 2 x gx_reverb"
