#!/usr/bin/env bash
# Tidewell beside the peer reverbs, on the same input, in interleaved pairs on one pinned core:
# for each peer, RUNS rounds of (peer, Tidewell VST3 32-bit, peer, Tidewell VST3 64-bit, peer,
# Tidewell LV2), each Tidewell run set against the peer run just before it, so that the machine's
# drift over minutes falls on both sides of a ratio alike. Every program times its processing
# calls with the thread CPU clock, 512-frame blocks, the same 60 s file: the peers and the LV2
# build through the peers' own LV2 host, the VST3 paths through plugin_peer_rtf. Prints each
# real-time factor as the median of its runs and each ratio as the median of its pairs.
#   bench/compare-peers.sh [RUNS=5] [BUILD_DIR=build/release] [PEER_SCRIPT] [CORE=12]
# PEER_SCRIPT (or TIDEWELL_PEER_SCRIPT) is the peer script run-peers.sh, which is not part of this
# repository; it installs the peers and builds their host, and its plugins.tsv names them.
# CORE (or TIDEWELL_BENCH_CORE) is the core every run is pinned to; PEERS="label ..." limits the
# peers measured (default: every one in plugins.tsv).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
runs="${1:-5}"
build="${2:-$root/build/release}"
peers="${3:-${TIDEWELL_PEER_SCRIPT:-}}"
core="${4:-${TIDEWELL_BENCH_CORE:-12}}"
[[ -n $peers && -f $peers ]] || {
    echo "name the peer script: bench/compare-peers.sh RUNS BUILD_DIR PATH/run-peers.sh [CORE]" \
        "(or set TIDEWELL_PEER_SCRIPT)" >&2
    exit 2
}
((runs >= 1)) || { echo "RUNS must be at least 1" >&2; exit 2; }
peer_list="$(dirname "$peers")/plugins.tsv"
[[ -f $peer_list ]] || { echo "no plugins.tsv beside $peers" >&2; exit 1; }
work="${PEER_BENCH_DIR:-${TMPDIR:-/tmp}/tidewell-peer-bench}"
tool="$build/bench/plugin_peer_rtf"
[[ -x $tool ]] || { echo "build $tool first (cmake --build $build --target plugin_peer_rtf)" >&2; exit 1; }
lv2_folder="$(cd "$build" && pwd)/lv2-bundles" # lilv takes only absolute paths
[[ -f $lv2_folder/Tidewell.lv2/manifest.ttl ]] ||
    { echo "build the LV2 bundle first (cmake --build $build --target Tidewell_lv2)" >&2; exit 1; }

# The peer script with no measured run: it installs what is missing, builds the host and writes
# the input file.
PEER_BENCH_DIR="$work" bash "$peers" 0 >/dev/null
input="$work/pink48.wav"
pinned=(taskset -c "$core")

# One run's real-time factor: of a plug-in through the peers' host, or of a VST3 path.
lv2_rtf() {
    local line cpu audio
    line="$("${pinned[@]}" "$work/lv2bench" -q -b 512 -i "$input" -o "$work/out.wav" "$1" 2>&1 </dev/null |
        grep '^LV2BENCH' || true)"
    cpu="$(sed -n 's/.* run_cpu_s=\([0-9.]*\).*/\1/p' <<<"$line")"
    audio="$(sed -n 's/.* audio_s=\([0-9.]*\).*/\1/p' <<<"$line")"
    [[ -n $cpu && -n $audio ]] || return 1
    awk -v a="$audio" -v c="$cpu" 'BEGIN {print a / c}'
}
vst3_rtf() {
    "${pinned[@]}" "$tool" "$input" 512 "$1" </dev/null | sed -n 's/.* rtf=\([0-9.]*\).*/\1/p'
}
tidewell_rtf() {
    case "$1" in
    32 | 64) vst3_rtf "$1" ;;
    lv2) LV2_PATH="$lv2_folder" lv2_rtf https://quenmark.example/tidewell/lv2 ;;
    esac
}
median() {
    printf '%s\n' "$@" | sort -g | awk '{a[NR] = $1} END {print (NR % 2) ? a[(NR + 1) / 2] : (a[NR / 2] + a[NR / 2 + 1]) / 2}'
}

paths=(32 64 lv2)
printf 'core %s, %s pairs per ratio, 512-frame blocks, %s\n' "$core" "$runs" "$input"
printf '%-16s %9s %9s %9s %9s %9s %9s %9s\n' reverb rtf tw32 ratio32 tw64 ratio64 twlv2 ratioLV2
while IFS=$'\t' read -r label uri _ _; do
    [[ -z $label || $label == \#* ]] && continue
    [[ -z ${PEERS:-} || " $PEERS " == *" $label "* ]] || continue
    export LV2_PATH="${LV2_PATH:-/usr/lib/lv2}"
    # One unmeasured round, as the peer script runs one unmeasured run.
    lv2_rtf "$uri" >/dev/null || { printf '%-16s failed to run\n' "$label"; continue; }
    for p in "${paths[@]}"; do tidewell_rtf "$p" >/dev/null; done
    declare -A own=() ratios=()
    peer_values=()
    for ((r = 0; r < runs; ++r)); do
        for p in "${paths[@]}"; do
            peer="$(lv2_rtf "$uri")"
            tw="$(tidewell_rtf "$p")"
            peer_values+=("$peer")
            own[$p]+="$tw "
            ratios[$p]+="$(awk -v t="$tw" -v q="$peer" 'BEGIN {print t / q}') "
        done
    done
    row=("$label" "$(median "${peer_values[@]}")")
    for p in "${paths[@]}"; do
        # shellcheck disable=SC2086 # the lists are space-separated numbers
        row+=("$(median ${own[$p]})" "$(median ${ratios[$p]})")
    done
    printf '%-16s %9.1f %9.1f %9.2f %9.1f %9.2f %9.1f %9.2f\n' "${row[@]}"
    unset own ratios
done <"$peer_list"
echo "aims (32-bit): 20 x dragonfly_room, 6 x zita_rev1, 2 x gx_reverb"
