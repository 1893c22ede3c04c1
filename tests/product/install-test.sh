#!/usr/bin/env bash
# cmake --install of a built tree puts the bundles into ~/.vst3 and ~/.lv2 without a prefix and
# into <prefix>/lib/vst3 and <prefix>/lib/lv2 with one (below DESTDIR when set), and the
# uninstall script removes them again, leaving the VST3 and LV2 folders. Runs in a temporary home and prefix; the build's own install records are kept.
#   bash install-test.sh BUILD_DIR UNINSTALL_SCRIPT
set -euo pipefail
build="$1"
uninstall="$2"
work="$(mktemp -d)"
records=(install_manifest.txt install_vst3_dir.txt install_manifest_plugins.txt)
for record in "${records[@]}"; do
    [ ! -f "$build/$record" ] || cp -p "$build/$record" "$work/$record.saved"
done
restore() {
    for record in "${records[@]}"; do
        rm -f "$build/$record"
        [ ! -f "$work/$record.saved" ] || mv "$work/$record.saved" "$build/$record"
    done
    rm -rf "$work"
}
trap restore EXIT

fail() {
    echo "install-test: $*" >&2
    exit 1
}
remove() {
    cmake -DTIDEWELL_INSTALL_MANIFEST="$build/install_manifest.txt" \
        -DTIDEWELL_INSTALL_RECORD="$build/install_vst3_dir.txt" -P "$uninstall" >/dev/null
}
module=Tidewell.vst3/Contents/x86_64-linux/Tidewell.so
lv2_module=Tidewell.lv2/Tidewell.so
snapshot="$(cd "$build/Tidewell.vst3" && ls Contents/Resources/Snapshots/*_snapshot.png)"

HOME="$work/home" cmake --install "$build" >/dev/null
[ -f "$work/home/.vst3/$module" ] || fail "no prefix: the bundle is not in ~/.vst3"
[ -f "$work/home/.vst3/Tidewell.vst3/$snapshot" ] || fail "no prefix: the snapshot is missing"
[ -f "$work/home/.lv2/$lv2_module" ] || fail "no prefix: the LV2 bundle is not in ~/.lv2"
# Hosts list the factory presets from the program list; files in the preset folders they scan
# would list each a second time.
[ ! -e "$work/home/.vst3/presets" ] || fail "no prefix: preset files went into ~/.vst3/presets"
HOME="$work/home" remove
[ ! -e "$work/home/.vst3/Tidewell.vst3" ] || fail "uninstall left the bundle in ~/.vst3"
[ -d "$work/home/.vst3" ] || fail "uninstall removed the VST3 folder itself"
[ ! -e "$work/home/.lv2/Tidewell.lv2" ] || fail "uninstall left the LV2 bundle in ~/.lv2"
[ -d "$work/home/.lv2" ] || fail "uninstall removed the LV2 folder itself"

HOME="$work/home" cmake --install "$build" --prefix "$work/prefix" >/dev/null
[ -f "$work/prefix/lib/vst3/$module" ] || fail "--prefix: the bundle is not in <prefix>/lib/vst3"
[ ! -e "$work/home/.vst3/Tidewell.vst3" ] || fail "--prefix: the bundle went to ~/.vst3 as well"
[ -f "$work/prefix/lib/lv2/$lv2_module" ] || fail "--prefix: the LV2 bundle is not in <prefix>/lib/lv2"
[ ! -e "$work/home/.lv2/Tidewell.lv2" ] || fail "--prefix: the LV2 bundle went to ~/.lv2 as well"
[ ! -e "$work/prefix/share/vst3" ] || fail "--prefix: preset files went into share/vst3/presets"
# The command-line tool comes with the Debian package only.
[ ! -e "$work/prefix/bin" ] || fail "--prefix: tidewell-render went into <prefix>/bin"
remove
[ ! -e "$work/prefix/lib/vst3/Tidewell.vst3" ] || fail "uninstall left the bundle in the prefix"
[ ! -e "$work/prefix/lib/lv2/Tidewell.lv2" ] || fail "uninstall left the LV2 bundle in the prefix"
[ -d "$work/prefix/lib/vst3" ] || fail "uninstall removed the VST3 folder itself"

DESTDIR="$work/stage" HOME="$work/home" cmake --install "$build" --prefix /usr >/dev/null
[ -f "$work/stage/usr/lib/vst3/$module" ] || fail "DESTDIR and --prefix /usr: not in usr/lib/vst3"
[ -f "$work/stage/usr/lib/lv2/$lv2_module" ] || fail "DESTDIR and --prefix /usr: not in usr/lib/lv2"
remove # the staged copy, whatever the environment says now
[ ! -e "$work/stage/usr/lib/vst3/Tidewell.vst3" ] || fail "uninstall left the staged bundle"
[ ! -e "$work/stage/usr/lib/lv2/Tidewell.lv2" ] || fail "uninstall left the staged LV2 bundle"
# Staging one component, as the packages do, leaves the records of the last full install: the
# uninstall target still removes that install.
HOME="$work/home" cmake --install "$build" >/dev/null
DESTDIR="$work/stage" HOME="$work/home" cmake --install "$build" --prefix /usr \
    --component plugins >/dev/null
[ -f "$work/stage/usr/lib/vst3/$module" ] || fail "--component plugins: not in usr/lib/vst3"
[ -f "$work/stage/usr/lib/lv2/$lv2_module" ] || fail "--component plugins: not in usr/lib/lv2"
HOME="$work/home" remove
[ ! -e "$work/home/.vst3/Tidewell.vst3" ] || fail "after a staging, uninstall left ~/.vst3's bundle"
[ ! -e "$work/home/.lv2/Tidewell.lv2" ] || fail "after a staging, uninstall left ~/.lv2's bundle"
echo "install-test: ok"
