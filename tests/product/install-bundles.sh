#!/usr/bin/env bash
# cmake --install of a built tree, staged under DESTDIR with a home folder of its own: both
# bundles go to the user's folders (~/.vst3, ~/.lv2) without a prefix, and the LV2 bundle to
# <prefix>/lib/lv2 with one; nothing lands outside DESTDIR.
# Usage: install-bundles.sh BUILD_DIR
set -euo pipefail
build="$1"
stage="$(mktemp -d)"
trap 'rm -rf "$stage"' EXIT

expect_dir() {
    if [ ! -f "$1/$2" ]; then
        echo "install-bundles: $1/$2 is missing; installed:" >&2
        find "$stage" -maxdepth 6 >&2
        exit 1
    fi
}

DESTDIR="$stage/user" HOME=/home/tidewell-test cmake --install "$build" >/dev/null
expect_dir "$stage/user/home/tidewell-test/.vst3/Tidewell.vst3" Contents/Resources/moduleinfo.json
expect_dir "$stage/user/home/tidewell-test/.lv2/Tidewell.lv2" manifest.ttl

DESTDIR="$stage/prefixed" HOME=/home/tidewell-test cmake --install "$build" --prefix /opt/audio \
    >/dev/null
expect_dir "$stage/prefixed/opt/audio/lib/lv2/Tidewell.lv2" Tidewell.so
if [ -e "$stage/prefixed/home/tidewell-test/.lv2" ]; then
    echo "install-bundles: the LV2 bundle went to the home folder despite the prefix" >&2
    exit 1
fi
