#!/usr/bin/env bash
# Runs a test program on a virtual display server of its own: starts Xvfb on a free display
# number (the server picks it), points DISPLAY at it, runs the program and stops the server.
# Usage: run-under-xvfb.sh "EXTRA XVFB OPTIONS" PROGRAM [ARGS...]
set -euo pipefail
extra="$1"
shift

if ! command -v Xvfb >/dev/null 2>&1; then
    echo "run-under-xvfb: Xvfb is not installed (Debian package xvfb, see scripts/setup.sh)" >&2
    exit 1
fi

work="$(mktemp -d)"
xvfb_pid=""
cleanup() {
    if [ -n "$xvfb_pid" ]; then
        kill "$xvfb_pid" 2>/dev/null || true
        wait "$xvfb_pid" 2>/dev/null || true
    fi
    rm -rf "$work"
}
trap cleanup EXIT

# shellcheck disable=SC2086 # the extra options are words
Xvfb -displayfd 3 -screen 0 2048x1024x24 -nolisten tcp $extra 3>"$work/display" \
    >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!

# The server writes its display number once it accepts connections (10 s at most).
for _ in $(seq 1 100); do
    if [ -s "$work/display" ]; then
        break
    fi
    if ! kill -0 "$xvfb_pid" 2>/dev/null; then
        break
    fi
    sleep 0.1
done
if [ ! -s "$work/display" ]; then
    echo "run-under-xvfb: Xvfb did not start:" >&2
    cat "$work/xvfb.log" >&2
    exit 1
fi

export DISPLAY=":$(head -n1 "$work/display" | tr -d '[:space:]')"
"$@"
