#!/usr/bin/env bash
# The Debian package as a user meets it: installed with apt-get, every file where it should be
# and nothing else, tidewell-render from /usr/bin loading the installed VST3 bundle, lilv's
# lv2info finding both LV2 plug-ins in /usr/lib/lv2; then removed with apt-get --purge, leaving
# nothing; and lintian on the file. The package is removed at the end whatever happens.
#   bash deb-test.sh PACKAGE.deb VERSION
set -euo pipefail
package="$(realpath "$1")"
version="$2"
sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then
    sudo_cmd=(sudo)
fi
export DEBIAN_FRONTEND=noninteractive
work="$(mktemp -d)"

fail() {
    echo "deb-test: $*" >&2
    exit 1
}
installed() {
    dpkg-query -W -f='${Status}' tidewell 2>/dev/null | grep -q "install ok installed"
}
cleanup() {
    if installed; then
        "${sudo_cmd[@]}" apt-get remove --purge -y -q tidewell >/dev/null 2>&1 || true
    fi
    rm -rf "$work"
}
if installed; then
    fail "tidewell is installed already; this test installs and removes it itself"
fi
trap cleanup EXIT

[ "$(dpkg-deb -f "$package" Version)" = "$version" ] || fail "the package's version is not $version"
"${sudo_cmd[@]}" apt-get install -y -q "$package" >"$work/install.log" 2>&1 ||
    fail "apt-get install failed: $(cat "$work/install.log")"
installed || fail "apt-get did not install tidewell"

# Every file the package holds, as a pattern; each file matches one, each pattern a file.
vst3=/usr/lib/vst3/Tidewell.vst3/Contents
lv2=/usr/lib/lv2/Tidewell.lv2
doc=/usr/share/doc/tidewell
expected=(
    "$vst3/x86_64-linux/Tidewell.so"
    "$vst3/Resources/moduleinfo.json"
    "$vst3/Resources/Snapshots/*_snapshot.png"
    "$vst3/Resources/Snapshots/*_snapshot_2.0x.png"
    "$lv2/Tidewell.so" "$lv2/manifest.ttl" "$lv2/Tidewell.ttl" "$lv2/presets.ttl"
    /usr/bin/tidewell-render
    /usr/share/man/man1/tidewell-render.1.gz
    "$doc/README.md" "$doc/copyright" "$doc/changelog.gz"
    "$doc/docs/editor.png" "$doc/docs/editor@2x.png"
    "$doc/presets/*.vstpreset"
    /usr/share/lintian/overrides/tidewell
)
mapfile -t files < <(dpkg -L tidewell | while read -r path; do [ -d "$path" ] || echo "$path"; done)
for file in "${files[@]}"; do
    [ -f "$file" ] || fail "$file is listed by dpkg but missing"
    matched=0
    for pattern in "${expected[@]}"; do
        # shellcheck disable=SC2053 # the pattern is a glob on purpose
        [[ "$file" == $pattern ]] && matched=1
    done
    [ "$matched" -eq 1 ] || fail "the package installs $file, which it should not"
done
for pattern in "${expected[@]}"; do
    found=0
    for file in "${files[@]}"; do
        # shellcheck disable=SC2053
        [[ "$file" == $pattern ]] && found=1
    done
    [ "$found" -eq 1 ] || fail "the package lacks $pattern"
done
[ "$(find "$doc/presets" -name '*.vstpreset' | wc -l)" -eq 8 ] || fail "not the eight factory presets in $doc/presets"
[ -x /usr/bin/tidewell-render ] || fail "/usr/bin/tidewell-render is not executable"
grep -q "\"Version\": \"$version\"" "$vst3/Resources/moduleinfo.json" ||
    fail "the module info does not say version $version"
zcat "$doc/changelog.gz" | head -n 1 | grep -qF "tidewell ($version)" ||
    fail "the changelog does not start with version $version"
grep -q '^## Parameters' "$doc/README.md" || fail "the README's user part lacks its parameters"
man_warnings="$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l /usr/share/man/man1/tidewell-render.1.gz 2>&1 >/dev/null)"
[ -z "$man_warnings" ] || fail "the man page has warnings: $man_warnings"

# The installed tool loads the installed bundle, by default and when named; a preset file from
# the documentation loads as a host loads it.
cd "$work"
/usr/bin/tidewell-render --help | grep -qF "(default: /usr/lib/vst3/Tidewell.vst3)" ||
    fail "tidewell-render's default plug-in is not the installed bundle"
/usr/bin/tidewell-render --list-params >"$work/params-default.txt" ||
    fail "tidewell-render --list-params failed on the installed bundle"
/usr/bin/tidewell-render --plugin /usr/lib/vst3/Tidewell.vst3 --list-params >"$work/params.txt" ||
    fail "tidewell-render --plugin /usr/lib/vst3/Tidewell.vst3 --list-params failed"
cmp -s "$work/params.txt" "$work/params-default.txt" || fail "the default plug-in is another bundle"
for name in Mix "Master Volume" "Reverb Volume" "Reverb Depth" "Reverb Pitch" "Stereo Switch" \
    "Stereo Width" "Reverb Time"; do
    grep -qF "\"$name\"" "$work/params.txt" || fail "--list-params does not list \"$name\""
done
/usr/bin/tidewell-render --preset "$doc/presets/Deep Low Ring.vstpreset" \
    --save-state "$work/state.bin" >/dev/null || fail "the installed preset file does not load"
[ "$(stat -c %s "$work/state.bin")" -eq 68 ] || fail "the saved state is not the plug-in's 68 bytes"

# lilv finds both plug-ins in the system's LV2 folder.
for uri in https://quenmark.example/tidewell/lv2 https://quenmark.example/tidewell/lv2/mono; do
    LV2_PATH=/usr/lib/lv2 lv2info "$uri" >"$work/lv2info.txt" 2>&1 || fail "lv2info $uri failed"
    grep -qF "file://$lv2/" "$work/lv2info.txt" || fail "lv2info does not find $uri in $lv2"
    grep -q 'Deep Low Ring' "$work/lv2info.txt" || fail "lv2info lists no factory presets of $uri"
done
cd /

# Removed with --purge: nothing of it is left.
"${sudo_cmd[@]}" apt-get remove --purge -y -q tidewell >"$work/remove.log" 2>&1 ||
    fail "apt-get remove --purge failed: $(cat "$work/remove.log")"
! installed || fail "tidewell is still installed"
dpkg-query -W -f='${Status}' tidewell 2>/dev/null | grep -q "config-files" &&
    fail "tidewell's configuration is left after --purge"
for file in "${files[@]}"; do
    [ ! -e "$file" ] || fail "$file is left after removal"
done
for folder in /usr/lib/vst3/Tidewell.vst3 "$lv2" "$doc"; do
    [ ! -e "$folder" ] || fail "$folder is left after removal"
done

# Debian's package checker: no error and no warning (informational notes may stay; the
# package's overrides explain the pedantic ones).
lintian --fail-on error,warning "$package" >"$work/lintian.txt" 2>&1 ||
    fail "lintian: $(cat "$work/lintian.txt")"
echo "deb-test: ok"
