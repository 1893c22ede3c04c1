#!/usr/bin/env bash
# Builds both packages and tests them as users install them: the Debian package
# (scripts/package.sh) installed with apt-get, checked, removed again and checked by lintian; the
# Windows installer (scripts/windows.sh) run silently under Wine, then its uninstaller.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
version="$(sed -n 's/^project(Tidewell VERSION \([0-9.]*\).*/\1/p' "$root/CMakeLists.txt")"
[ -n "$version" ] || { echo "test-packages: no version in CMakeLists.txt" >&2; exit 1; }

bash "$root/scripts/package.sh"
package_build="${TIDEWELL_PACKAGE_BUILD:-$root/build/package}"
bash "$root/tests/packages/deb-test.sh" \
    "$package_build/packages/tidewell_${version}_$(dpkg --print-architecture).deb" "$version"

bash "$root/scripts/windows.sh"
windows_build="${TIDEWELL_WINDOWS_BUILD:-$root/build/windows}"
xvfb-run -a -s "-screen 0 1024x768x24" bash "$root/tests/packages/installer-test.sh" \
    "$windows_build/packages/Tidewell-${version}-setup.exe" "$windows_build/Tidewell.vst3" "$version"
