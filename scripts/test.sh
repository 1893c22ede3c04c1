#!/usr/bin/env bash
# Sets up the machine, builds everything with tests and runs the whole suite with ctest.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
bash "$root/scripts/setup.sh"

build="$root/build/test"
jobs="$(nproc)"
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTIDEWELL_BUILD_TESTS=ON
cmake --build "$build" -j "$jobs"
ctest --test-dir "$build" --output-on-failure -j "$jobs"
bash "$root/scripts/test-sanitizers.sh"
# The installed plug-ins in real hosts (Ardour 7 headless, jalv).
bash "$root/scripts/test-hosts.sh" "$build"
# The Windows module, cross-built and tested under Wine.
bash "$root/scripts/test-windows.sh"
# The Debian package and the Windows installer, installed and removed as users do.
bash "$root/scripts/test-packages.sh"
