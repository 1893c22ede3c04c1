#!/usr/bin/python3
"""Composes the 665 x 260 editor picture from the strips in resources/img/,
the way the editor draws it (the tuning display at rest), to check the strips
by eye.

Needs the Debian package python3-pil. Run by hand:
    /usr/bin/python3 tools/images/compose_preview.py OUT.png [k=frame ...]
Optional k=frame pairs override the frame shown by control k (1..8, the
editor's control list order), e.g. 1=100 5=4. The default frames are the
controls' default parameter values.
"""

import os
import sys

from PIL import Image

FRAME = 64
WIDTH, HEIGHT = 665, 260
# The tuning display: its place and the size of one frame of its screen strip.
TUNING_X, TUNING_Y, TUNING_W, TUNING_H = 20, 128, 624, 108
TUNING_AT_REST = 2

# Control list index: (x, y, strip file, frame count, default frame).
CONTROLS = {
    1: (500, 20, "vol.png", 101, 30),  # Mix
    2: (580, 20, "vol.png", 101, 60),  # Master Volume
    3: (180, 20, "vol.png", 101, 36),  # Reverb Volume
    4: (260, 20, "vol.png", 101, 45),  # Reverb Depth
    5: (340, 20, "pitch.png", 5, 2),  # Reverb Pitch
    6: (20, 20, "mono.png", 2, 1),  # Stereo Switch
    7: (100, 20, "vol.png", 101, 30),  # Stereo Width
    8: (420, 20, "pitch.png", 5, 0),  # Reverb Time
}


def blend_source_alpha(surface, image, sx, sy, dx, dy):
    """Source-alpha copy at full weight, with the editor's integer arithmetic:
    alpha 0 keeps the surface, 255 replaces it, otherwise each colour channel
    becomes s + (d - s) * (255 - a) / 256 (truncated) and alpha adds up."""
    src = image.load()
    dst = surface.load()
    for y in range(FRAME):
        for x in range(FRAME):
            s = src[sx + x, sy + y]
            a = s[3]
            if a == 0:
                continue
            d = dst[dx + x, dy + y]
            if a == 255:
                dst[dx + x, dy + y] = s[:3] + (255,)
                continue
            rgb = tuple(s[i] + int((d[i] - s[i]) * (255 - a) / 256) for i in range(3))
            dst[dx + x, dy + y] = rgb + (min(255, d[3] + a),)


def main():
    if len(sys.argv) < 2:
        sys.exit("usage: compose_preview.py OUT.png [control=frame ...]")
    out_path = sys.argv[1]
    frames = {k: v[4] for k, v in CONTROLS.items()}
    for arg in sys.argv[2:]:
        k, _, f = arg.partition("=")
        frames[int(k)] = int(f)

    folder = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "resources", "img"))
    background = Image.open(os.path.join(folder, "background.png")).convert("RGBA")
    surface = background.crop((0, 0, WIDTH, HEIGHT))  # opaque copy, clipped to the window

    for k in sorted(CONTROLS):
        x, y, name, count, _ = CONTROLS[k]
        image = Image.open(os.path.join(folder, name)).convert("RGBA")
        frame = max(0, min(count - 1, frames[k]))
        blend_source_alpha(surface, image, 0, frame * FRAME, x, y)

    screen = Image.open(os.path.join(folder, "tuning.png")).convert("RGBA")
    top = TUNING_AT_REST * TUNING_H
    surface.paste(screen.crop((0, top, TUNING_W, top + TUNING_H)), (TUNING_X, TUNING_Y))

    surface.save(out_path)
    print("wrote %s" % out_path)


if __name__ == "__main__":
    main()
