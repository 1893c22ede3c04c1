#!/usr/bin/env bash
# Makes tidewell_<version>_<architecture>.deb from a built tree: stages the plug-in bundles and
# tidewell-render as installed with the prefix /usr, adds the man page and the documentation,
# strips the binaries, finds the dependencies from them with dpkg-shlibdeps and builds the
# package with dpkg-deb. Run by the build's tidewell_deb target:
#   bash make-deb.sh BUILD_DIR SOURCE_DIR VERSION MAINTAINER HOMEPAGE OUTPUT_DIR
set -euo pipefail
build="$1"
source_dir="$2"
version="$3"
maintainer="$4"
homepage="$5"
out="$6"
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"

fail() {
    echo "make-deb: $*" >&2
    exit 1
}
for tool in dpkg-deb dpkg-shlibdeps strip gzip; do
    command -v "$tool" >/dev/null || fail "$tool is missing (Debian packages dpkg-dev and binutils)"
done
arch="$(dpkg --print-architecture)"
# Laid out as a Debian source tree's build (debian/<package>), where dpkg-shlibdeps expects it.
work="$build/deb-staging"
root="$work/debian/tidewell"
rm -rf "$work"
mkdir -p "$root" "$out"

# --- The staged install: the bundles (component plugins) and the tool (component package) ---
for component in plugins package; do
    DESTDIR="$root" cmake --install "$build" --prefix /usr --component "$component" >/dev/null
done
for installed in usr/lib/vst3/Tidewell.vst3 usr/lib/lv2/Tidewell.lv2 usr/bin/tidewell-render; do
    [ -e "$root/$installed" ] ||
        fail "the staged install has no /$installed (is TIDEWELL_VST3_INSTALL_DIR or TIDEWELL_LV2_INSTALL_DIR set?)"
done

# --- Documentation: the README's user part, copyright, changelog, the man page, the presets;
# the notes for Debian's package checker ---
doc="$root/usr/share/doc/tidewell"
mkdir -p "$doc" "$root/usr/share/man/man1"
# The introduction (before the first section) and the sections a user of the plug-ins reads.
user_sections=("Parameters" "The editor" "Presets" "tidewell-render")
awk -v wanted="$(printf '%s\n' "${user_sections[@]}")" '
    BEGIN { n = split(wanted, names, "\n"); for (i = 1; i <= n; i++) keep[names[i]] = 1; on = 1 }
    /^## / { title = substr($0, 4); on = (title in keep); if (on) found[title] = 1 }
    on { print }
    END { for (t in keep) if (!(t in found)) { print "missing section: " t > "/dev/stderr"; exit 1 } }
' "$source_dir/README.md" >"$doc/README.md" || fail "README.md lacks a section of its user part"
cat >>"$doc/README.md" <<EOF

## Installed files

- \`/usr/lib/vst3/Tidewell.vst3\`: the VST3 plug-in, where hosts look for the VST3 plug-ins of
  every user; its factory presets are its program list.
- \`/usr/lib/lv2/Tidewell.lv2\`: the LV2 plug-ins "Tidewell" and "Tidewell Mono", with their
  factory presets (\`presets.ttl\`).
- \`/usr/bin/tidewell-render\`: renders audio files through the installed VST3 plug-in
  (\`man tidewell-render\`).
- \`/usr/share/doc/tidewell/presets/\`: the factory presets as \`.vstpreset\` files, for hosts
  without a program menu to import (\`tidewell-render --preset\` loads them too).
EOF
# The pictures the user part shows, at the same relative paths.
grep -o '](docs/[^)]*\.png)' "$doc/README.md" | sed 's/^](//; s/)$//' | sort -u | while read -r picture; do
    install -D -m 0644 "$source_dir/$picture" "$doc/$picture"
done
install -m 0644 "$here/copyright" "$doc/copyright"
install -D -m 0644 "$here/lintian-overrides" "$root/usr/share/lintian/overrides/tidewell"
# Reproducible dates: the source's last commit, unless the caller fixes the time.
if [ -z "${SOURCE_DATE_EPOCH:-}" ]; then
    SOURCE_DATE_EPOCH="$(git -C "$source_dir" log -1 --format=%ct 2>/dev/null || date +%s)"
fi
export SOURCE_DATE_EPOCH
{
    echo "tidewell ($version) unstable; urgency=medium"
    echo
    echo "  * Tidewell $version: the VST3 and LV2 plug-ins and tidewell-render."
    echo
    echo " -- $maintainer  $(LC_ALL=C date -u -R -d "@$SOURCE_DATE_EPOCH")"
} | gzip -9n >"$doc/changelog.gz"
sed "s/@VERSION@/$version/" "$source_dir/tools/render/tidewell-render.1" |
    gzip -9n >"$root/usr/share/man/man1/tidewell-render.1.gz"
# Hosts list the factory presets from the program list, so the files go only here, for hosts
# that have no program menu, never into the preset folders hosts scan.
mkdir -p "$doc/presets"
cp "$build"/presets/*.vstpreset "$doc/presets/"

# --- Binaries: stripped; shared objects are not executable ---
mapfile -t objects < <(find "$root/usr/lib" -name '*.so' -type f)
for object in "${objects[@]}"; do
    strip --strip-unneeded --remove-section=.comment --remove-section=.note "$object"
done
strip --remove-section=.comment --remove-section=.note "$root/usr/bin/tidewell-render"
find "$root" -type d -exec chmod 0755 {} +
find "$root" -type f -exec chmod 0644 {} +
chmod 0755 "$root/usr/bin/tidewell-render"

# --- Dependencies of the binaries, as Debian's own packages find them ---
mkdir -p "$root/DEBIAN" # dpkg-shlibdeps knows the package's folder by it
printf 'Source: tidewell\n\nPackage: tidewell\nArchitecture: any\n' >"$work/debian/control"
binaries=(usr/bin/tidewell-render "${objects[@]#"$root/"}")
depends="$(cd "$work" && dpkg-shlibdeps -O "${binaries[@]/#/-edebian/tidewell/}" \
    2>"$work/shlibdeps.log" | sed -n 's/^shlibs:Depends=//p')" ||
    fail "dpkg-shlibdeps failed: $(cat "$work/shlibdeps.log")"
[ -n "$depends" ] || fail "dpkg-shlibdeps found no dependencies"

# --- Control data ---
# Installed-Size as dpkg-gencontrol counts it: each file's size in KiB rounded up, a KiB for
# each folder and link.
installed_size="$(find "$root/usr" -printf '%y %s\n' |
    awk '$1 == "f" { kib += int(($2 + 1023) / 1024) } $1 != "f" { kib += 1 } END { print kib }')"
cat >"$root/DEBIAN/control" <<EOF
Package: tidewell
Version: $version
Architecture: $arch
Maintainer: $maintainer
Installed-Size: $installed_size
Depends: $depends
Provides: lv2-plugin
Section: sound
Priority: optional
Homepage: $homepage
Description: pitch-following stereo reverb plug-in (VST3 and LV2)
 Tidewell is a stereo reverb whose comb filters are tuned to the notes of the
 audio that passes through it: each channel is analysed into a pitch-class
 profile about nine times a second, and four feedback combs per channel follow
 it, crossfading to the pitch classes that are present. An optional second
 bank of very low delays lengthens the tail; a soft saturator, a tone filter
 and a dry/wet/width mix finish the sound.
 .
 This package holds the VST3 plug-in, the LV2 plug-ins "Tidewell" and
 "Tidewell Mono" (with the same eight factory presets and the same X11 editor)
 and tidewell-render, which renders audio files through a VST3 plug-in from
 the command line.
EOF
(cd "$root" && find usr -type f -printf '%P\n' | LC_ALL=C sort |
    sed 's|^|usr/|' | xargs -d '\n' md5sum) >"$root/DEBIAN/md5sums"
chmod 0644 "$root/DEBIAN/control" "$root/DEBIAN/md5sums"
find "$root" -exec touch --no-dereference -d "@$SOURCE_DATE_EPOCH" {} +

package="$out/tidewell_${version}_${arch}.deb"
rm -f "$package"
dpkg-deb --root-owner-group -Zxz --build "$root" "$package" >/dev/null
echo "make-deb: $package"
