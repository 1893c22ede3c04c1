#!/usr/bin/env bash
# Cross-builds the Windows module and its test host (scripts/windows.sh --tests) and runs the
# Windows tests under Wine with ctest: headless, in a private Wine prefix kept in the build
# folder, with windows on a virtual X display.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${TIDEWELL_WINDOWS_BUILD:-$root/build/windows}"
export TIDEWELL_WINDOWS_BUILD="$build"

bash "$root/scripts/windows.sh" --tests

export WINEPREFIX="$build/wineprefix"
export WINEARCH=win64
export WINEDEBUG=-all
# No desktop integration, no Mono or Gecko installers: the prefix is for the tests alone.
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"

# The test programs and the prefix's own start-up run on one virtual display; the Wine server
# lives as long as this script and goes with it.
cat >"$build/run-wine-tests.sh" <<'EOF'
#!/usr/bin/env bash
set -euo pipefail
build="$1"
if [ ! -f "$WINEPREFIX/system.reg" ]; then
    echo "test-windows: creating the Wine prefix $WINEPREFIX"
    wineboot -i >/dev/null 2>&1
    # One virtual desktop for every window: no window manager is needed, and top-level windows
    # come and go without waiting for the X server.
    wine reg add 'HKCU\Software\Wine\Explorer' /v Desktop /d Default /f >/dev/null 2>&1
    wine reg add 'HKCU\Software\Wine\Explorer\Desktops' /v Default /d 1280x1024 /f >/dev/null 2>&1
    wineserver -w
fi
# Start the server and the prefix's services here, with no output attached: processes that a
# test's first Wine start would launch otherwise keep ctest's output pipe open after the test.
wineserver -p
wineboot >/dev/null 2>&1 </dev/null
status=0
ctest --test-dir "$build" --output-on-failure -j 1 || status=$?
wineserver -k || true
exit "$status"
EOF
xvfb-run -a -s "-screen 0 1280x1024x24" bash "$build/run-wine-tests.sh" "$build"
