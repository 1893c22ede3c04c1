#!/usr/bin/env bash
# Builds the Debian package of Tidewell in Release, with Debian's hardening build flags, into
# build/package/packages/tidewell_<version>_<architecture>.deb (the Windows installer comes with
# the Windows build: scripts/windows.sh). Installs the packages it needs (scripts/packages.txt,
# scripts/packages-packaging.txt) first. TIDEWELL_PACKAGE_BUILD names another build folder.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
bash "$root/scripts/setup.sh" packages.txt packages-packaging.txt

build="${TIDEWELL_PACKAGE_BUILD:-$root/build/package}"
# The flags Debian builds its own packages with; CMake reads no preprocessor flags of their own.
cd "$root" # the flags map the source folder to "." in debug paths
eval "$(DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --export=sh)"
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DTIDEWELL_BUILD_TESTS=OFF \
    -DTIDEWELL_BUILD_BENCHMARKS=OFF -DTIDEWELL_VST3_INSTALL_DIR= -DTIDEWELL_LV2_INSTALL_DIR= \
    -DCMAKE_C_FLAGS="$CPPFLAGS $CFLAGS" -DCMAKE_CXX_FLAGS="$CPPFLAGS $CXXFLAGS" \
    -DCMAKE_EXE_LINKER_FLAGS="$LDFLAGS" -DCMAKE_SHARED_LINKER_FLAGS="$LDFLAGS" \
    -DCMAKE_MODULE_LINKER_FLAGS="$LDFLAGS" >/dev/null
cmake --build "$build" -j "$(nproc)" --target tidewell_deb
