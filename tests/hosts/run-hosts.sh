#!/usr/bin/env bash
# Runs the built plug-ins in real hosts, installed as a user installs them but into a throw-away
# HOME: Ardour 7 headless (its Lua session tool, "None (Dummy)" backend) for the VST3 and the LV2
# bundle, jalv for the LV2 presets, and jalv.gtk3 on a virtual display for the LV2 editor and its
# tuning display. Every host process runs under a timeout, so that a hang
# is a failure with the stage's name instead of a stalled run.
#   bash tests/hosts/run-hosts.sh BUILD_FOLDER     (scripts/test-hosts.sh builds it first)
# TIDEWELL_KEEP_HOST_WORK=1 keeps the work folder (sessions, renders, logs) for a look.
set -uo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
build="$(cd "${1:?usage: run-hosts.sh BUILD_FOLDER}" && pwd)"
audio="$build/tests/hosts/tidewell-host-audio"
render="$build/tools/render/tidewell-render"
signal="$build/tools/demo/tidewell-demo-signal"
ttl="$build/lv2-bundles/Tidewell.lv2/presets.ttl"
stereo_uri="https://quenmark.example/tidewell/lv2"
mono_uri="https://quenmark.example/tidewell/lv2/mono"

work="$(mktemp -d "${TMPDIR:-/tmp}/tidewell-hosts.XXXXXX")"
logs="$work/logs"
mkdir -p "$logs"
jackd_pid=""
xvfb_pid=""
cleanup() {
    for pid in $jackd_pid $xvfb_pid; do
        kill "$pid" 2>/dev/null
        wait "$pid" 2>/dev/null
    done
    if [ "${TIDEWELL_KEEP_HOST_WORK:-0}" = 1 ]; then
        echo "hosts: work folder kept: $work"
    else
        rm -rf "$work"
    fi
}
trap cleanup EXIT

failures=0
say() { echo "hosts: $*"; }
fail() {
    echo "hosts: FAIL: $*"
    failures=$((failures + 1))
}

# stage NAME SECONDS COMMAND...: runs COMMAND under a timeout, its output in logs/NAME.log and
# the results of a Lua stage in logs/NAME.txt.
stage() {
    local name="$1" seconds="$2"
    shift 2
    export TW_RESULTS="$logs/$name.txt"
    : >"$TW_RESULTS"
    timeout --kill-after=10 "$seconds" "$@" >"$logs/$name.log" 2>&1
    local rc=$?
    if [ "$rc" -eq 124 ] || [ "$rc" -eq 137 ]; then
        local last
        last="$(tail -n 1 "$TW_RESULTS")"
        fail "$name did not finish within $seconds s (hung); last step: ${last:-none}"
        return 1
    elif [ "$rc" -ne 0 ]; then
        fail "$name ended with status $rc"
        grep -h -e "^FAIL" -e "Error" "$TW_RESULTS" "$logs/$name.log" | sed 's/^/    /'
        return 1
    fi
    return 0
}

lua_stage() {
    local name="$1" seconds="$2" script="$3"
    stage "$name" "$seconds" ardour7-lua "$here/ardour/$script.lua"
}

# The hosts must be there: a missing host is a failure, never a silent pass.
for tool in ardour7-lua /usr/lib/ardour7/ardour-vst3-scanner jalv jalv.gtk3 jackd jack_simple_client Xvfb; do
    if ! command -v "$tool" >/dev/null; then
        fail "$tool is not installed (scripts/packages-hosts.txt); the host tests cannot run"
        exit 1
    fi
done

# --- A user's installation, in a HOME of its own ---
export HOME="$work/home"
export XDG_CONFIG_HOME="$HOME/.config" XDG_CACHE_HOME="$HOME/.cache" XDG_DATA_HOME="$HOME/.local/share"
unset LV2_PATH
mkdir -p "$HOME"
if ! cmake --install "$build" >"$logs/install.log" 2>&1 ||
    [ ! -d "$HOME/.vst3/Tidewell.vst3" ] || [ ! -d "$HOME/.lv2/Tidewell.lv2" ]; then
    fail "cmake --install did not put both bundles into ~/.vst3 and ~/.lv2"
    exit 1
fi
# Ardour takes a cache entry made in the same second as the bundle's files for stale.
find "$HOME/.vst3/Tidewell.vst3" -exec touch -h -d "-2 minutes" {} +
if stage vst3-scan 120 env LD_LIBRARY_PATH=/usr/lib/ardour7 /usr/lib/ardour7/ardour-vst3-scanner \
    "$HOME/.vst3/Tidewell.vst3"; then
    grep -q "Found Plugin: Tidewell" "$logs/vst3-scan.log" || fail "Ardour's scanner found no Tidewell"
fi

# --- The test signal: four seconds of the demo's chords, as float files ---
seconds=4
frames=$((seconds * 48000))
"$signal" "$work/demo.wav" >/dev/null
"$audio" excerpt "$work/demo.wav" "$work/input.wav" 0 "$seconds"
"$audio" excerpt "$work/input.wav" "$work/input-0.wav" 0 "$seconds" 0
"$audio" excerpt "$work/input.wav" "$work/input-1.wav" 0 "$seconds" 1
# The mono track plays the first channel; the effect takes a mono input as two equal channels.
"$audio" join "$work/input-mono.wav" "$work/input-0.wav" "$work/input-0.wav"

cp "$work/input.wav" "$work/input-stereo.wav"

# The settings of common.lua (tw.settings), all away from the defaults, without and with Mix;
# the references are as long as the input, as the bounces are.
others=(--param "Master Volume=95" --param "Reverb Volume=120" --param "Reverb Depth=70"
    --param "Reverb Pitch=1" --param "Stereo Switch=1" --param "Stereo Width=40"
    --param "Reverb Time=2")
for track in stereo mono; do
    "$render" --tail 0 "${others[@]}" --param Mix=60 "$work/input-$track.wav" "$work/ref-$track.wav" >/dev/null 2>&1 &&
        "$render" --tail 0 "${others[@]}" --param Mix=0 "$work/input-$track.wav" "$work/mix0-$track.wav" >/dev/null 2>&1 &&
        "$render" --tail 0 "${others[@]}" --param Mix=100 "$work/input-$track.wav" "$work/mix100-$track.wav" >/dev/null 2>&1 ||
        fail "tidewell-render could not render the references"
done

# bounced FORMAT LABEL TRACK: the bounce's channel files joined into one file.
bounced() {
    local files=("$session/interchange/$(basename "$session")/audiofiles/$2-$3"*.wav)
    "$audio" join "$work/$1-$2-$3.wav" "${files[@]}" && echo "$work/$1-$2-$3.wav"
}

# same WHAT REF TEST exact|TOLERANCE [FROM_SECONDS]: compares two renders, from a time on.
same() {
    local what="$1" ref="$2" test="$3" limit="$4" from="${5:-0}"
    if [ "$from" != 0 ]; then
        "$audio" excerpt "$ref" "$ref.from" "$from" 100 && ref="$ref.from"
        "$audio" excerpt "$test" "$test.from" "$from" 100 && test="$test.from"
    fi
    local line
    line="$("$audio" compare "$ref" "$test" "$limit")"
    local rc=$?
    if [ "$rc" -eq 0 ]; then
        say "ok: $what: $line"
    else
        fail "$what ($limit): $line"
    fi
}

# --- Ardour, per format ---
for format in vst3 lv2; do
    session="$work/sessions/tidewell-$format"
    mkdir -p "$work/sessions"
    export TW_LUA_DIR="$here/ardour" TW_SESSION_DIR="$session" TW_FORMAT="$format" \
        TW_FRAMES="$frames" TW_PRESETS_TTL="$ttl"
    if ! lua_stage "$format-setup" 120 setup; then
        continue
    fi
    sed 's/^/    /' "$logs/$format-setup.txt" | grep inserted
    audiofiles="$session/interchange/$(basename "$session")/audiofiles"
    mkdir -p "$audiofiles"
    cp "$work/input-0.wav" "$work/input-1.wav" "$audiofiles/"
    lua_stage "$format-inject" 60 inject || continue

    # Rendering with the settings, saving, reloading and rendering again.
    TW_LABEL=first TW_APPLY=1 TW_SAVE=1 lua_stage "$format-render" 180 render
    TW_LABEL=again TW_EXPECT=1 lua_stage "$format-reload" 180 render
    for track in stereo mono; do
        first="$(bounced "$format" first "$track")" || { fail "$format $track: no first bounce"; continue; }
        again="$(bounced "$format" again "$track")" || { fail "$format $track: no bounce after reload"; continue; }
        if [ "$format" = lv2 ]; then
            same "lv2 $track track against tidewell-render" "$work/ref-$track.wav" "$first" exact
        else
            # The host's float path against the render's, the whole bounce.
            same "vst3 $track track against tidewell-render" "$work/ref-$track.wav" "$first" 1e-6
        fi
        same "$format $track track after save and reload" "$first" "$again" exact
    done

    # The host's bypass: the input comes out as it went in.
    TW_LABEL=bypass TW_BYPASS=1 lua_stage "$format-bypass" 180 render
    for track in stereo mono; do
        out="$(bounced "$format" bypass "$track")" && same "$format $track track bypassed by the host" "$work/input-$track.wav" "$out" exact
    done

    # "Mix" automated from 0 to 100 % between 1 s and 2 s.
    TW_LABEL=ramp TW_RAMP=1.0,2.0 lua_stage "$format-automation" 180 render
    for track in stereo mono; do
        out="$(bounced "$format" ramp "$track")" || { fail "$format $track: no automation bounce"; continue; }
        if line="$("$audio" clicks "$out" "$work/mix0-$track.wav" "$work/mix100-$track.wav" 1.0 2.1 1.05)"; then
            say "ok: $format $track Mix ramp without clicks: $line"
        else
            fail "$format $track Mix ramp clicks: $line"
        fi
        limit=exact
        [ "$format" = vst3 ] && limit=1e-6
        same "$format $track track after the Mix ramp against Mix 100 %" "$work/mix100-$track.wav" "$out" "$limit" 2.1
    done

    # Every factory preset, through every route the host offers.
    if [ "$format" = vst3 ]; then
        TW_ROUTE=programs TW_LISTED_ONCE=1 lua_stage vst3-programs 60 presets
        # The preset files are not installed where hosts scan; the build's files, put there for
        # this check, are loaded through Ardour's file route.
        presets="$HOME/.vst3/presets/Quenmark/Tidewell"
        mkdir -p "$presets"
        cp "$build/presets/"*.vstpreset "$presets/"
        TW_ROUTE=files lua_stage vst3-preset-files 60 presets
        rm -rf "$HOME/.vst3/presets"
        routes=(vst3-programs vst3-preset-files)
    else
        TW_ROUTE=lv2 TW_LISTED_ONCE=1 lua_stage lv2-presets 60 presets
        routes=(lv2-presets)
    fi
    for name in "${routes[@]}"; do
        say "$name: $(grep -c '^loaded' "$logs/$name.txt") loads read back right"
    done
    say "${routes[0]}: $(grep -c '^listed .* 1 ' "$logs/${routes[0]}.txt") of" \
        "$(grep -c '^listed' "$logs/${routes[0]}.txt") factory presets listed once"
done

# --- jalv: each LV2 preset, loaded through its console ---
jack_name="tidewell-hosts-$$"
jackd -n "$jack_name" -d dummy -r 48000 -p 1024 >"$logs/jackd.log" 2>&1 &
jackd_pid=$!
export JACK_DEFAULT_SERVER="$jack_name"
sleep 2
for uri in "$stereo_uri" "$mono_uri"; do
    name="jalv-$(basename "$uri")"
    if stage "$name" 120 bash "$here/jalv/check-presets.sh" "$uri" "$ttl"; then
        say "ok: $name: $(grep -c '^applied' "$logs/$name.log") presets applied"
    else
        sed 's/^/    /' "$logs/$name.log" | grep -v '^    applied' | tail -n 5
    fi
done

# --- jalv.gtk3: the LV2 editor, its size and its tuning display, on a virtual display ---
Xvfb -displayfd 3 -screen 0 1600x1000x24 3>"$work/display" >"$logs/xvfb.log" 2>&1 &
xvfb_pid=$!
for _ in $(seq 1 50); do
    [ -s "$work/display" ] && break
    sleep 0.1
done
export DISPLAY=":$(cat "$work/display")"
if stage jalv-display 90 bash "$here/jalv/check-display.sh" "$stereo_uri" "$build/tests/hosts/tidewell-host-window"; then
    say "ok: jalv.gtk3 editor at GDK_SCALE=2: $(sed -n 's/^at rest: //p' "$logs/jalv-display.log") at rest;" \
        "$(sed -n 's/^playing: .* lamps //p' "$logs/jalv-display.log") lamp pixels lit while tones play"
else
    sed 's/^/    /' "$logs/jalv-display.log" | tail -n 5
fi

if [ "$failures" -gt 0 ]; then
    say "$failures check(s) failed"
    exit 1
fi
say "all host checks passed"
