#!/usr/bin/env bash
# Sets up the machine, builds Tidewell in Release and renders a demo through it.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
bash "$root/scripts/setup.sh"

build="$root/build/release"
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release
cmake --build "$build" -j "$(nproc)" --target tidewell-demo

mkdir -p "$root/out"
"$build/tools/demo/tidewell-demo" "$root/out/tidewell-demo.wav"
