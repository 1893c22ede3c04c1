#!/usr/bin/env bash
# Tests the installed plug-ins in real hosts: Ardour 7 (headless, through its Lua session tool)
# and jalv. Installs the hosts (scripts/packages-hosts.txt) when missing, builds the given build
# folder (default build/test, configured with the tests) and runs tests/hosts/run-hosts.sh on it,
# which installs the bundles into a throw-away HOME.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${1:-$root/build/test}"

sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then
    sudo_cmd=(sudo)
fi
missing=()
while read -r pkg; do
    pkg="${pkg%%#*}"
    pkg="$(echo "$pkg" | xargs)"
    [ -n "$pkg" ] || continue
    if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$pkg")
    fi
done <"$root/scripts/packages-hosts.txt"
if [ "${#missing[@]}" -gt 0 ]; then
    echo "hosts: installing ${missing[*]}"
    export DEBIAN_FRONTEND=noninteractive
    if ! "${sudo_cmd[@]}" apt-get update -q ||
        ! "${sudo_cmd[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"; then
        echo "hosts: FAIL: cannot install ${missing[*]}; the host tests did not run" >&2
        exit 1
    fi
fi

cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTIDEWELL_BUILD_TESTS=ON >/dev/null
cmake --build "$build" -j "$(nproc)"
bash "$root/tests/hosts/run-hosts.sh" "$build"
