#!/usr/bin/env bash
# Loads each preset of presets.ttl into the plug-in PLUGIN_URI through jalv's console ("presets",
# which is what makes jalv read them, "preset URI", then "controls") and checks that every control then holds the preset's value. Needs a
# running JACK server (JACK_DEFAULT_SERVER names it).
#   bash check-presets.sh PLUGIN_URI PRESETS_TTL
set -uo pipefail
uri="$1"
ttl="$2"
failed=0

# "PRESET_URI SYMBOL VALUE" for every value of every preset.
values="$(awk '
    /^<.*#preset-/ { preset = substr($1, 2, length($1) - 2) }
    /lv2:symbol/ { gsub(/[";]/, "", $2); symbol = $2 }
    /pset:value/ { print preset, symbol, $2 }
' "$ttl")"
presets="$(echo "$values" | awk '{ print $1 }' | sort -u)"
[ -n "$presets" ] || { echo "FAIL: no presets in $ttl"; exit 1; }

for preset in $presets; do
    # jalv prints the controls after applying the preset and again for "controls".
    out="$(printf 'presets\npreset %s\ncontrols\n' "$preset" | timeout 30 jalv -n "tidewell-$$" "$uri" 2>&1)"
    rc=$?
    if [ "$rc" -ne 0 ]; then
        echo "FAIL: jalv ended with status $rc loading $preset"
        failed=1
        continue
    fi
    wrong="$(echo "$values" | awk -v preset="$preset" '$1 == preset { print $2, $3 }' |
        while read -r symbol value; do
            got="$(echo "$out" | sed 's/^> *//' | awk -v s="$symbol" '$1 == s && $2 == "=" { v = $3 } END { print v }')"
            awk -v a="$got" -v b="$value" 'BEGIN { exit !(a != "" && (a - b < 1e-4 && b - a < 1e-4)) }' ||
                echo "$symbol=${got:-missing} (preset $value)"
        done)"
    if [ -n "$wrong" ]; then
        echo "FAIL: after $preset: $(echo $wrong)"
        failed=1
    else
        echo "applied $preset"
    fi
done
exit "$failed"
