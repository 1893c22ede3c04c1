#!/usr/bin/env bash
# Cross-builds the Windows 64-bit module (and its Wine test host) into build/windows, with the
# bundle's editor snapshot drawn by a Linux build of tidewell-snapshot (build/windows/host-tools):
#   bash scripts/windows.sh            the bundle build/windows/Tidewell.vst3 and its installer
#                                      build/windows/packages/Tidewell-<version>-setup.exe (NSIS)
#   bash scripts/windows.sh --tests    the bundle and the test programs under build/windows/tests
# Installs the Linux packages (scripts/packages.txt) and the Windows-only ones
# (scripts/packages-windows.txt) that are missing; libpng and GoogleTest are built once for the
# target from Debian's sources and kept in build/windows/deps.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${TIDEWELL_WINDOWS_BUILD:-$root/build/windows}"
deps="$build/deps"
prefix="$deps/prefix"
triplet=x86_64-w64-mingw32
jobs="$(nproc)"

with_tests=0
for arg in "$@"; do
    case "$arg" in
    --tests) with_tests=1 ;;
    *)
        echo "usage: bash scripts/windows.sh [--tests]" >&2
        exit 2
        ;;
    esac
done

sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then
    sudo_cmd=(sudo)
fi
export DEBIAN_FRONTEND=noninteractive

# The project's packages and the Windows-only ones.
bash "$root/scripts/setup.sh" packages.txt packages-windows.txt

# --- Source entries for Debian's own archive, mirrored from its binary entries ---
ensure_debian_sources() {
    if grep -rqsE '^(deb-src[[:space:]]|Types:.*deb-src)' /etc/apt/sources.list /etc/apt/sources.list.d/; then
        return
    fi
    local added=/etc/apt/sources.list.d/tidewell-debian-src
    local lines=""
    # One-line format: "deb [options] URI suite components" for the Debian archive.
    if [ -f /etc/apt/sources.list ]; then
        lines="$(grep -E '^deb[[:space:]].*debian' /etc/apt/sources.list | sed 's/^deb /deb-src /' || true)"
    fi
    for file in /etc/apt/sources.list.d/*.list; do
        [ -f "$file" ] || continue
        lines+=$'\n'"$(grep -E '^deb[[:space:]].*/debian(-security)?[[:space:]/]' "$file" | sed 's/^deb /deb-src /' || true)"
    done
    if [ -n "$(echo "$lines" | xargs)" ]; then
        echo "$lines" | "${sudo_cmd[@]}" tee "$added.list" >/dev/null
    fi
    # Deb822 format: copy the stanzas whose URIs are Debian's archive, as source stanzas.
    local stanzas=""
    for file in /etc/apt/sources.list.d/*.sources; do
        [ -f "$file" ] || continue
        stanzas+="$(awk 'BEGIN { RS = ""; ORS = "\n\n" }
            /URIs:[^\n]*\/debian(-security)?\/?([[:space:]]|$)/ {
                sub(/Types:[^\n]*/, "Types: deb-src"); print }' "$file")"
    done
    if [ -n "$stanzas" ]; then
        printf '%s\n' "$stanzas" | "${sudo_cmd[@]}" tee "$added.sources" >/dev/null
    fi
    echo "windows: added Debian source entries ($added.*)"
    "${sudo_cmd[@]}" apt-get update -q
}

# --- libpng for the target, from Debian's source package ---
build_libpng() {
    if [ -f "$prefix/lib/libpng16.a" ]; then
        return
    fi
    local src="$deps/libpng-source"
    mkdir -p "$src"
    if ! ls "$src"/libpng1.6-*/configure >/dev/null 2>&1; then
        ensure_debian_sources
        # Newest version first; a mirror that lacks one version's files falls back to the next.
        local version fetched=0
        for version in $(apt-cache showsrc libpng1.6 | awk '/^Version:/ { print $2 }' | sort -Vr); do
            if (cd "$src" && apt-get source -q "libpng1.6=$version"); then
                fetched=1
                break
            fi
        done
        if [ "$fetched" -eq 0 ]; then
            echo "windows: could not fetch Debian's libpng1.6 source package" >&2
            exit 1
        fi
    fi
    local tree
    tree="$(ls -d "$src"/libpng1.6-*/ | head -n 1)"
    local work="$deps/libpng-build"
    rm -rf "$work"
    mkdir -p "$work"
    echo "windows: building libpng for $triplet from $tree"
    (cd "$work" &&
        "$tree/configure" --host="$triplet" --prefix="$prefix" --disable-shared --enable-static \
            --disable-dependency-tracking CC="$triplet-gcc-posix" AR="$triplet-ar" \
            RANLIB="$triplet-ranlib" CPPFLAGS="-I/usr/$triplet/include" \
            LDFLAGS="-L/usr/$triplet/lib" >configure.log &&
        make -j "$jobs" >make.log && make install >install.log)
}

# --- GoogleTest for the target, from Debian's googletest sources ---
build_googletest() {
    if [ -f "$prefix/lib/libgtest.a" ]; then
        return
    fi
    echo "windows: building GoogleTest for $triplet"
    cmake -S /usr/src/googletest -B "$deps/googletest-build" -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_TOOLCHAIN_FILE="$root/cmake/toolchains/mingw-w64-x86_64.cmake" \
        -DCMAKE_INSTALL_PREFIX="$prefix" -DBUILD_GMOCK=ON -Dgtest_disable_pthreads=OFF >/dev/null
    cmake --build "$deps/googletest-build" -j "$jobs" >/dev/null
    cmake --install "$deps/googletest-build" >/dev/null
}

build_libpng
if [ "$with_tests" -eq 1 ]; then
    build_googletest
fi

# --- tidewell-snapshot from a Linux build: it draws the bundle's editor snapshot ---
host_tools="$build/host-tools"
cmake -S "$root" -B "$host_tools" -DCMAKE_BUILD_TYPE=Release -DTIDEWELL_BUILD_TESTS=OFF \
    -DTIDEWELL_BUILD_BENCHMARKS=OFF >/dev/null
cmake --build "$host_tools" -j "$jobs" --target tidewell-snapshot >/dev/null

tests_flag=OFF
if [ "$with_tests" -eq 1 ]; then
    tests_flag=ON
fi
# kissfft.hh is header-only: its own folder is the only Linux include folder the target sees.
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_TOOLCHAIN_FILE="$root/cmake/toolchains/mingw-w64-x86_64.cmake" \
    -DTIDEWELL_WINDOWS_DEPS="$prefix" \
    -DKISSFFT_INCLUDE_DIR=/usr/include/kissfft \
    -DZLIB_LIBRARY="/usr/$triplet/lib/libz.a" -DZLIB_INCLUDE_DIR="/usr/$triplet/include" \
    -DTIDEWELL_SNAPSHOT_TOOL="$host_tools/tools/snapshot/tidewell-snapshot" \
    -DTIDEWELL_BUILD_TESTS="$tests_flag" -DTIDEWELL_BUILD_BENCHMARKS=OFF
cmake --build "$build" -j "$jobs"

echo "windows: bundle at $build/Tidewell.vst3 (module $build/Tidewell.vst3/Contents/x86_64-win/Tidewell.vst3)"
for installer in "$build"/packages/Tidewell-*-setup.exe; do
    if [ -f "$installer" ]; then
        echo "windows: installer at $installer"
    fi
done
