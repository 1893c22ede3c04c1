#!/usr/bin/env bash
# lilv's own tools on a built LV2 bundle: lv2info reads its description and lv2apply runs a
# signal through it, which must come out as long as it went in and changed.
# Usage: run-lilv-utils.sh LV2_FOLDER PLUGIN_URI SIGNAL_PROGRAM MODULE
set -euo pipefail
export LV2_PATH="$1"
uri="$2"
signal="$3"
module="$4"
for tool in lv2info lv2apply; do
    if ! command -v "$tool" >/dev/null 2>&1; then
        echo "run-lilv-utils: $tool is not installed (Debian package lilv-utils)" >&2
        exit 1
    fi
done

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

lv2info "$uri" >"$work/info.txt"
grep -Eq '^[[:space:]]*Name:[[:space:]]+Tidewell$' "$work/info.txt"
grep -Eq 'Symbol:[[:space:]]+reverb_pitch$' "$work/info.txt"

"$signal" "$work/dry.wav" 2 >/dev/null
# A module built with AddressSanitizer needs its runtime loaded first, which lv2apply, built
# without it, does not do; the tool's own allocations are not the module's to answer for.
runtime="$(ldd "$module" | awk '/libclang_rt\.asan/ { print $3 }')"
apply=(lv2apply)
if [ -n "$runtime" ]; then
    apply=(env LD_PRELOAD="$runtime" ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
        lv2apply)
fi
"${apply[@]}" -c mix 60 -c reverb_pitch 3 -i "$work/dry.wav" -o "$work/wet.wav" "$uri"
if [ "$(stat -c %s "$work/wet.wav")" != "$(stat -c %s "$work/dry.wav")" ]; then
    echo "run-lilv-utils: the output's length differs from the input's" >&2
    exit 1
fi
if cmp -s "$work/dry.wav" "$work/wet.wav"; then
    echo "run-lilv-utils: the output is the unchanged input" >&2
    exit 1
fi
