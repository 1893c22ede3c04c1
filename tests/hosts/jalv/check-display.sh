#!/usr/bin/env bash
# Opens the plug-in PLUGIN_URI's editor in jalv.gtk3 at GDK_SCALE=2 on the X display DISPLAY and
# checks what it shows: the editor at twice its size, its tuning display at rest (no lamp lit)
# before any sound, and lamps lit once jack_simple_client's tones play through the plug-in,
# which the UI learns only from the plug-in's tuning port. Needs a running JACK server
# (JACK_DEFAULT_SERVER names it).
#   bash check-display.sh PLUGIN_URI WINDOW_TOOL
set -uo pipefail
uri="$1"
window="$2"
name="tidewell-ui-$$"
failed=0
pids=()
trap 'kill "${pids[@]}" 2>/dev/null; wait 2>/dev/null' EXIT

GDK_SCALE=2 jalv.gtk3 -n "$name" "$uri" >/dev/null 2>&1 &
pids+=($!)
# The window comes up once jalv has loaded the UI.
shown=""
for _ in $(seq 1 40); do
    shown="$("$window" Tidewell 2 2>/dev/null)" && break
    sleep 0.5
done
echo "at rest: ${shown:-no window}"
case "$shown" in
"size 1330x520 lamps 0") ;;
*) echo "FAIL: at rest the editor should be 1330x520 with no lamp lit"; failed=1 ;;
esac

jack_simple_client >/dev/null 2>&1 &
pids+=($!)
sleep 1
jack_connect jack_simple_client:output1 "$name:in_l" && jack_connect jack_simple_client:output2 "$name:in_r" ||
    { echo "FAIL: the tones could not be connected to the plug-in"; exit 1; }
lamps=0
for _ in $(seq 1 20); do
    sleep 0.5
    shown="$("$window" Tidewell 2)"
    lamps="${shown##* lamps }"
    [ "${lamps:-0}" -gt 0 ] && break
done
echo "playing: $shown"
if [ "${lamps:-0}" -eq 0 ]; then
    echo "FAIL: no lamp lit while tones play"
    failed=1
fi
exit "$failed"
