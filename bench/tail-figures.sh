#!/usr/bin/env bash
# The tail after a chord, as a user measures it: chords written by tail_figures, rendered with
# tidewell-render (32-bit float files, 14 s of silence after each) and read back by tail_figures;
# then the output's peak at the defaults and at unity levels, on the chords at 48 kHz and on the
# demo's chords (out/tidewell-demo-dry.wav, when scripts/demo.sh has written it).
#   bash bench/tail-figures.sh [BUILD [WORK]]   (defaults build/release and a temporary folder)
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${1:-$root/build/release}"
work="${2:-$(mktemp -d)}"
render="$build/tools/render/tidewell-render"
figures="$build/bench/tail_figures"
mkdir -p "$work"

names=(defaults pitch2-longest pitch0-depth91-time4 longest)
# The parameters of each named setting, into the array `args`.
settings() {
    local levels=(--param "Mix=100" --param "Reverb Volume=250" --param "Master Volume=310")
    local ringing=(--param "Reverb Depth=91" --param "Reverb Time=4")
    local unity=(--param "Mix=100" --param "Reverb Volume=100" --param "Master Volume=100")
    case "$1" in
    defaults) args=() ;;
    pitch2-longest) args=("${ringing[@]}" --param "Reverb Pitch=2" "${levels[@]}") ;;
    pitch0-depth91-time4) args=("${ringing[@]}" --param "Reverb Pitch=0") ;;
    longest) args=("${ringing[@]}" --param "Reverb Pitch=0" "${levels[@]}") ;;
    unity) args=("${unity[@]}") ;;
    unity-pitch0-time4) args=("${unity[@]}" --param "Reverb Pitch=0" --param "Reverb Time=4") ;;
    unity-pitch0-depth91-time4) args=("${unity[@]}" "${ringing[@]}" --param "Reverb Pitch=0") ;;
    esac
}
# name: seconds, and the peak in dBFS where the chord is scaled
declare -A chords=([stop]="0.5" [held]="6" [stop-0dBFS]="0.5 0" [held-0dBFS]="6 0")

for rate in 44100 48000 96000; do
    for chord in "${!chords[@]}"; do
        read -r -a notes <<<"${chords[$chord]}"
        "$figures" chord "$work/$chord-$rate.wav" "$rate" "${notes[@]}" >/dev/null
        for name in "${names[@]}"; do
            settings "$name"
            "$render" "${args[@]}" --tail 14 "$work/$chord-$rate.wav" \
                "$work/$name-$chord-$rate.wav" >/dev/null &
        done
    done
done
wait
for name in "${names[@]}"; do
    for chord in stop held stop-0dBFS held-0dBFS; do
        read -r seconds _ <<<"${chords[$chord]}"
        for rate in 44100 48000 96000; do
            printf "%s, %s chord, %s Hz: " "$name" "$chord" "$rate"
            "$figures" tail "$work/$name-$chord-$rate.wav" "$seconds" 5 7
        done
    done
done

inputs=(stop-48000 held-48000 held-0dBFS-48000)
if [ -f "$root/out/tidewell-demo-dry.wav" ]; then
    "$figures" float "$root/out/tidewell-demo-dry.wav" "$work/demo.wav"
    inputs+=(demo)
fi
for input in "${inputs[@]}"; do
    printf "%s input: " "$input"
    "$figures" peak "$work/$input.wav"
    for name in defaults unity unity-pitch0-time4 unity-pitch0-depth91-time4 longest; do
        settings "$name"
        "$render" "${args[@]}" --tail 10 "$work/$input.wav" "$work/peak-$name-$input.wav" >/dev/null
        printf "  %s: " "$name"
        "$figures" peak "$work/peak-$name-$input.wav"
    done
done
