#!/usr/bin/env bash
# The Windows installer as a scripted install meets it, under Wine in a fresh prefix of its own:
# installed with /S, the bundle in the system's VST3 folder exactly as built, the licence and the
# uninstaller in the program folder, the uninstaller in the list of programs; uninstalled with
# /S, nothing of it left. Twice: into a system without a VST3 folder (which the uninstaller then
# removes again), and beside another plug-in (whose folder and files stay).
#   bash installer-test.sh SETUP.exe BUNDLE VERSION
# Run under an X display (xvfb-run); Wine and the prefix go at the end.
set -euo pipefail
setup="$(realpath "$1")"
bundle="$(realpath "$2")"
version="$3"
work="$(mktemp -d)"
export WINEPREFIX="$work/prefix"
export WINEARCH=win64
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
cleanup() {
    wineserver -k >/dev/null 2>&1 || true
    rm -rf "$work"
}
trap cleanup EXIT

fail() {
    echo "installer-test: $*" >&2
    exit 1
}
# A program run to its end as a scripted install runs it (start /wait), then every process it
# started (the uninstaller goes on in a copy of itself) to theirs.
run() {
    wine start /wait /b "$@" </dev/null >/dev/null 2>&1 || return 1
    wineserver -w
}

wineboot -i >/dev/null 2>&1
wineserver -w
drive_c="$WINEPREFIX/drive_c"
vst3_folder="$drive_c/Program Files/Common Files/VST3"
installed_bundle="$vst3_folder/Tidewell.vst3"
program_folder="$drive_c/Program Files/Tidewell"
key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Tidewell'
cp "$setup" "$drive_c/setup.exe"

install_and_check() {
    run 'C:\setup.exe' /S || fail "the installer failed"
    [ -d "$installed_bundle" ] || fail "the bundle is not in Common Files\\VST3"
    # The installed bundle is the built one, file for file.
    diff -r "$bundle" "$installed_bundle" >/dev/null || fail "the installed bundle differs from the built one"
    local held
    held="$(find "$program_folder" -mindepth 1 -printf '%P\n' | sort | tr '\n' ' ')"
    [ "$held" = "LICENSE.txt Uninstall.exe " ] ||
        fail "the program folder holds $held, not the licence and the uninstaller alone"
    find "$vst3_folder" -name '*.vstpreset' | grep -q . && fail "preset files went into the VST3 folder"
    wine reg query "$key" >"$work/key.txt" 2>"$work/reg.log" ||
        fail "no uninstall entry in the registry: $(cat "$work/reg.log")"
    tr -d '\r' <"$work/key.txt" >"$work/entry.txt"
    local value
    for value in "DisplayName REG_SZ Tidewell" "DisplayVersion REG_SZ $version" \
        "Publisher REG_SZ Quenmark" 'UninstallString REG_SZ "C:\Program Files\Tidewell\Uninstall.exe"' \
        'QuietUninstallString REG_SZ "C:\Program Files\Tidewell\Uninstall.exe" /S'; do
        grep -qF "$value" <(sed 's/^ *//; s/    / /g' "$work/entry.txt") ||
            fail "the uninstall entry lacks '$value': $(cat "$work/entry.txt")"
    done
    # The system's own list of programs shows it.
    wine uninstaller --list 2>/dev/null | tr -d '\r' | grep -q '|||Tidewell$' ||
        fail "Wine's list of programs does not show Tidewell"
}

uninstall() {
    local uninstaller
    uninstaller="$(sed -n 's/^ *QuietUninstallString *REG_SZ *//p' "$work/entry.txt")"
    [ -n "$uninstaller" ] || fail "no QuietUninstallString to uninstall with"
    # The registered command line as the system runs it, from a batch file (Wine would escape
    # its quotes on the way from a Unix argument).
    printf '%s\r\n' "$uninstaller" >"$drive_c/uninstall.cmd"
    run cmd /c 'C:\uninstall.cmd' || fail "the uninstaller failed: $uninstaller"
    [ ! -e "$installed_bundle" ] || fail "the uninstaller left the bundle"
    [ ! -e "$program_folder" ] || fail "the uninstaller left the program folder"
    wine reg query "$key" >/dev/null 2>&1 && fail "the uninstaller left its registry entry"
    return 0
}

# A system without a VST3 folder: the installer makes it, the uninstaller takes it away again.
[ ! -e "$vst3_folder" ] || fail "a fresh prefix already has a VST3 folder"
install_and_check
uninstall
[ ! -e "$vst3_folder" ] || fail "the uninstaller left the VST3 folder it made"

# Beside another plug-in: that one and the folder stay.
mkdir -p "$vst3_folder/Other.vst3/Contents"
echo other >"$vst3_folder/Other.vst3/Contents/marker"
install_and_check
uninstall
[ -f "$vst3_folder/Other.vst3/Contents/marker" ] || fail "the uninstaller removed another plug-in"
echo "installer-test: ok"
