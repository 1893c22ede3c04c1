#!/usr/bin/env bash
# Sets up the machine, builds Tidewell in Release, installs the plug-in into ~/.vst3 and ~/.lv2
# and renders a demo through the installed VST3 bundle with tidewell-render, as a host would
# load it.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
bash "$root/scripts/setup.sh"

build="$root/build/release"
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release
cmake --build "$build" -j "$(nproc)" \
    --target Tidewell Tidewell_lv2 tidewell_factory_presets tidewell-render tidewell-demo-signal \
    tidewell-audio-stats
cmake --install "$build"

bundle="$HOME/.vst3/Tidewell.vst3"
for installed in "$bundle" "$HOME/.lv2/Tidewell.lv2"; do
    if [ ! -d "$installed" ]; then
        echo "demo.sh: the installed bundle $installed is missing" >&2
        exit 1
    fi
done

out="$root/out"
mkdir -p "$out"
# Plucked chords that change every three seconds and end on a C major chord that decays into
# silence. The preset rings long in the lowest row, so the combs audibly follow each chord; it is
# the build's preset file, loaded as a host loads one (the installed plug-in lists the same
# preset as a program).
preset="Deep Low Ring"
"$build/tools/demo/tidewell-demo-signal" "$out/tidewell-demo-dry.wav" 17 >/dev/null
"$build/tools/render/tidewell-render" --plugin "$bundle" \
    --preset "$build/presets/$preset.vstpreset" --tail 3 \
    "$out/tidewell-demo-dry.wav" "$out/tidewell-demo.wav" >/dev/null
echo "Rendered with the factory preset \"$preset\":"
"$build/tools/demo/tidewell-audio-stats" "$out/tidewell-demo.wav"
echo "$out/tidewell-demo.wav"
