#!/usr/bin/env bash
# Tests the installed plug-ins in real hosts: Ardour 7 (headless, through its Lua session tool)
# and jalv. Installs the hosts (scripts/packages-hosts.txt) when missing, builds the given build
# folder (default build/test, configured with the tests) and runs tests/hosts/run-hosts.sh on it,
# which installs the bundles into a throw-away HOME.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${1:-$root/build/test}"

if ! bash "$root/scripts/setup.sh" packages-hosts.txt; then
    echo "hosts: FAIL: cannot install the hosts of scripts/packages-hosts.txt; the host tests did not run" >&2
    exit 1
fi

cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTIDEWELL_BUILD_TESTS=ON >/dev/null
cmake --build "$build" -j "$(nproc)"
bash "$root/tests/hosts/run-hosts.sh" "$build"
