#!/usr/bin/python3
"""Draws the editor's image strips into resources/img/.

Needs the Debian packages python3-pil and fonts-dejavu-core:
    apt-get install python3-pil fonts-dejavu-core
Run by hand from anywhere (the build does not run it):
    /usr/bin/python3 tools/images/make_strips.py [output folder]
The output folder defaults to resources/img/ of this checkout. Every strip is
an 8-bit RGBA PNG with straight alpha, frames stacked top to bottom. Each is
drawn twice: at its own size (NAME.png) and at twice the size for displays
scaled 2x and more (NAME@2x.png), every length and font size doubled.
"""

import math
import os
import sys

from PIL import Image, ImageDraw, ImageFont

FONT_DIR = "/usr/share/fonts/truetype/dejavu"
FONT_REGULAR = os.path.join(FONT_DIR, "DejaVuSans.ttf")
FONT_BOLD = os.path.join(FONT_DIR, "DejaVuSans-Bold.ttf")
FONT_MONO = os.path.join(FONT_DIR, "DejaVuSansMono-Bold.ttf")

# Every length below is given at 1x and multiplied by S, the scale of the set
# being drawn (main sets it for each set).
S = 1
FRAME = 64
SUPERSAMPLE = 8  # shapes are drawn this much larger, then box-filtered down

# One palette for every strip.
PANEL = (255, 255, 255)
CAPTION = (17, 19, 23)
CAPTION_SOFT = (92, 98, 108)
RULE = (226, 229, 234)
BODY_TOP = (62, 68, 78)
BODY_BOTTOM = (30, 33, 39)
BODY_RIM = (82, 89, 100)
TRACK = (214, 219, 226)
ACCENT = (22, 160, 156)
LIGHT = (244, 246, 248)
PIP_OFF = (98, 106, 118)

# Knob geometry (pixels in a 64 x 64 frame, centre at 32, 32).
TRACK_OUTER = 31.0
TRACK_WIDTH = 4.0
BODY_RADIUS = 24.0
POINTER_INNER = 17.5
POINTER_OUTER = 22.0
POINTER_WIDTH = 2.6
ARC_START = 135.0  # degrees clockwise from 3 o'clock: about half past 7
ARC_SWEEP = 270.0  # to about half past 4 at the top value

# Selector square geometry.
SQUARE_INSET = 3
SQUARE_RADIUS = 8


def font(path, size):
    return ImageFont.truetype(path, size * S)


def px(length):
    """A length of the 1x set in the set being drawn."""
    return length * S


def coverage(size, draw_fn):
    """Antialiased coverage mask: draw_fn(draw, scale) paints white shapes on a
    supersampled canvas, which is then reduced to size."""
    w, h = size
    big = Image.new("L", (w * SUPERSAMPLE, h * SUPERSAMPLE), 0)
    draw_fn(ImageDraw.Draw(big), SUPERSAMPLE)
    return big.resize(size, Image.BOX)


def paint(base, colour, mask, offset=(0, 0)):
    """Composites a solid colour through mask onto the RGBA image base."""
    layer = Image.new("RGBA", mask.size, colour + (0,))
    layer.putalpha(mask)
    base.alpha_composite(layer, dest=offset)


def circle(draw, s, cx, cy, r, fill=255):
    draw.ellipse(((cx - r) * s, (cy - r) * s, (cx + r) * s - 1, (cy + r) * s - 1), fill=fill)


def polar(cx, cy, r, degrees):
    a = math.radians(degrees)
    return cx + r * math.cos(a), cy + r * math.sin(a)


def arc_mask(size, cx, cy, r_outer, width, start, sweep):
    """A stroke of the given width along a circle, with round caps."""

    def draw_fn(draw, s):
        if sweep > 0.0:
            box = ((cx - r_outer) * s, (cy - r_outer) * s, (cx + r_outer) * s - 1, (cy + r_outer) * s - 1)
            draw.arc(box, start, start + sweep, fill=255, width=int(round(width * s)))
        mid = r_outer - width / 2.0
        for angle in (start, start + sweep):
            px, py = polar(cx, cy, mid, angle)
            circle(draw, s, px, py, width / 2.0)

    return coverage(size, draw_fn)


def text_mask(text, face):
    """Tight mask of the text's ink and the ink box's size."""
    mask = face.getmask(text, mode="L")
    img = Image.frombytes("L", mask.size, bytes(mask)) if mask.size[0] and mask.size[1] else Image.new("L", (1, 1))
    box = img.getbbox() or (0, 0, 1, 1)
    return img.crop(box)


def paint_text_centred(base, text, face, colour, cx, cy):
    """Centres the text's ink on (cx, cy); used for the numbers and labels in
    the frames, where optical centring matters more than a shared baseline."""
    ink = text_mask(text, face)
    x = int(round(cx - ink.size[0] / 2.0))
    y = int(round(cy - ink.size[1] / 2.0))
    paint(base, colour, ink, (x, y))


def vertical_gradient(size, top, bottom):
    w, h = size
    img = Image.new("RGBA", size)
    px = img.load()
    for y in range(h):
        t = y / max(1, h - 1)
        c = tuple(int(round(top[i] + (bottom[i] - top[i]) * t)) for i in range(3))
        for x in range(w):
            px[x, y] = c + (255,)
    return img


def shaded(base, mask, inset_top, inset_bottom):
    """Fills mask with the shared body gradient between the two rows."""
    f = px(FRAME)
    grad = vertical_gradient((f, inset_bottom - inset_top), BODY_TOP, BODY_BOTTOM)
    full = Image.new("RGBA", (f, f), BODY_BOTTOM + (255,))
    full.paste(grad, (0, inset_top))
    full.putalpha(mask)
    base.alpha_composite(full)


def knob_frame(value):
    """Frame `value` (0..100) of the knob: track, value arc, body, pointer, number."""
    f = px(FRAME)
    frame = Image.new("RGBA", (f, f), (0, 0, 0, 0))
    c = f / 2.0
    size = (f, f)
    sweep = ARC_SWEEP * value / 100.0
    track_outer, track_width = px(TRACK_OUTER), px(TRACK_WIDTH)
    body_radius = px(BODY_RADIUS)

    paint(frame, TRACK, arc_mask(size, c, c, track_outer, track_width, ARC_START, ARC_SWEEP))
    if value > 0:
        paint(frame, ACCENT, arc_mask(size, c, c, track_outer, track_width, ARC_START, sweep))

    rim = coverage(size, lambda d, s: circle(d, s, c, c, body_radius))
    paint(frame, BODY_RIM, rim)
    body = coverage(size, lambda d, s: circle(d, s, c, c, body_radius - px(1.0)))
    shaded(frame, body, int(c - body_radius), int(c + body_radius))

    angle = ARC_START + sweep
    pointer_width = px(POINTER_WIDTH)

    def pointer(draw, s):
        x0, y0 = polar(c, c, px(POINTER_INNER), angle)
        x1, y1 = polar(c, c, px(POINTER_OUTER), angle)
        draw.line((x0 * s, y0 * s, x1 * s, y1 * s), fill=255, width=int(round(pointer_width * s)))
        circle(draw, s, x0, y0, pointer_width / 2.0)
        circle(draw, s, x1, y1, pointer_width / 2.0)

    paint(frame, LIGHT, coverage(size, pointer))
    paint_text_centred(frame, str(value), font(FONT_BOLD, 14), LIGHT, c, c)
    return frame


def square_base():
    """An opaque frame: the dark rounded square on the panel's white."""
    f = px(FRAME)
    frame = Image.new("RGBA", (f, f), PANEL + (255,))
    lo, hi = px(SQUARE_INSET), f - px(SQUARE_INSET)
    radius, rim = px(SQUARE_RADIUS), px(1)

    def outer(draw, s):
        draw.rounded_rectangle((lo * s, lo * s, hi * s - 1, hi * s - 1), radius=radius * s, fill=255)

    def inner(draw, s):
        draw.rounded_rectangle(
            ((lo + rim) * s, (lo + rim) * s, (hi - rim) * s - 1, (hi - rim) * s - 1), radius=(radius - rim) * s, fill=255
        )

    paint(frame, BODY_RIM, coverage((f, f), outer))
    shaded(frame, coverage((f, f), inner), lo, hi)
    return frame


def pips(frame, count, active):
    """A row of small dots under the label: one per state, the current one lit."""
    f = px(FRAME)
    spacing = px(8.0)
    y = px(49.0)
    x0 = f / 2.0 - spacing * (count - 1) / 2.0
    for i in range(count):
        x = x0 + spacing * i
        mask = coverage((f, f), lambda d, s, x=x: circle(d, s, x, y, px(2.2)))
        paint(frame, ACCENT if i == active else PIP_OFF, mask)
    frame.putalpha(255)  # the squares are opaque everywhere
    return frame


def switch_frame(label, index, count, size):
    frame = square_base()
    paint_text_centred(frame, label, font(FONT_BOLD, size), LIGHT, px(FRAME) / 2.0, px(28.0))
    return pips(frame, count, index)


def strip(frames):
    w, h = frames[0].size
    out = Image.new("RGBA", (w, h * len(frames)), (0, 0, 0, 0))
    for i, f in enumerate(frames):
        out.paste(f, (0, h * i))
    return out


def switch_strip(labels, size):
    return strip([switch_frame(t, i, len(labels), size) for i, t in enumerate(labels)])


# Captions under the controls: (left x of the control, caption, smaller line).
CAPTIONS = [
    (100, "Width", "Stereo"),
    (180, "Volume", None),
    (260, "Depth", None),
    (340, "Pitch", None),
    (420, "Time", None),
    (500, "Mix", None),
    (580, "Master", None),
]
PANEL_W, PANEL_H = 665, 260
ROW_LEFT, ROW_RIGHT = 20, 644  # left edge of the first control, right edge of the last
FOOTER_BASELINE = 252


def background():
    img = Image.new("RGBA", (px(927), px(475)), PANEL + (255,))
    draw = ImageDraw.Draw(img)
    bold = font(FONT_BOLD, 13)
    small = font(FONT_REGULAR, 10)
    for x, caption, sub in CAPTIONS:
        cx = px(x + FRAME / 2.0)
        draw.text((cx, px(103)), caption, font=bold, fill=CAPTION, anchor="ms")
        if sub:
            draw.text((cx, px(114)), sub, font=small, fill=CAPTION_SOFT, anchor="ms")

    # The rule is S rows thick, from row 119 of the 1x set.
    draw.rectangle((px(ROW_LEFT), px(119), px(ROW_RIGHT), px(120) - 1), fill=RULE)
    foot = font(FONT_REGULAR, 10)
    base = px(FOOTER_BASELINE)
    draw.text((px(ROW_LEFT), base), "Version: 0.3", font=foot, fill=CAPTION_SOFT, anchor="ls")
    draw.text((px(PANEL_W / 2.0), base), "Tidewell", font=font(FONT_BOLD, 12), fill=ACCENT, anchor="ms")
    draw.text((px(ROW_RIGHT), base), "quenmark.example/tidewell", font=foot, fill=CAPTION_SOFT, anchor="rs")
    return img


# The tuning display under the controls: a dark screen with a label column and
# twelve columns C .. B. The note names sit in a row across the middle, drawn as
# a keyboard (naturals light, sharps dark); the left channel's half is above
# them, the right channel's below, each with a lamp row for the first bank next
# to the names, one for the second bank beyond it (a lamp has a segment for
# each line ringing at the class), and the level bars growing away from the
# names. Geometry in pixels of the 1x set, from the screen's top
# left corner (the editor's TuningDisplay uses the same numbers).
SCREEN = BODY_BOTTOM
SCREEN_W, SCREEN_H = 624, 108
LABEL_W = 48
COLUMN_W = 48
NOTE_NAMES = ["C", "C\u266f", "D", "D\u266f", "E", "F", "F\u266f", "G", "G\u266f", "A", "A\u266f", "B"]
NAME_TOP, NAME_BOTTOM = 46, 62
BAR_W, BAR_H = 24, 26
UPPER_BAR_BOTTOM, LOWER_BAR_TOP = 28, 80
LAMP_W, LAMP_H = 32, 6  # four segments, one for each line ringing at the class
LAMP_SEGMENTS, SEGMENT_W, SEGMENT_GAP = 4, 7, 1
UPPER_FIRST_LAMP, LOWER_FIRST_LAMP = 38, 64  # top rows of the lamps
BAR_SLOT = (40, 44, 52)
LAMP_SLOT = (50, 55, 64)
SHARP_KEY = (62, 68, 78)
FIRST_LAMP = (38, 206, 196)
SECOND_LAMP = (236, 168, 64)
BAR_LOW, BAR_HIGH = (58, 86, 106), (150, 192, 220)
DIM_ALPHA = 160  # how far a resting half is covered by the screen's colour


def rounded_box(img, box, radius, colour):
    x0, y0, x1, y1 = box

    def shape(draw, s):
        draw.rounded_rectangle((x0 * s, y0 * s, x1 * s - 1, y1 * s - 1), radius=radius * s, fill=255)

    paint(img, colour, coverage(img.size, shape))


def tuning_frame(mode):
    """One frame of the screen: "stereo", "mono" (the lower half resting) or
    "rest" (both halves resting)."""
    w, h = px(SCREEN_W), px(SCREEN_H)
    img = Image.new("RGBA", (w, h), PANEL + (255,))
    rounded_box(img, (0, 0, w, h), px(8), BODY_RIM)
    rounded_box(img, (px(1), px(1), w - px(1), h - px(1)), px(7), SCREEN)
    draw = ImageDraw.Draw(img)
    for k in range(12):
        x0 = LABEL_W + COLUMN_W * k
        cx = x0 + COLUMN_W / 2.0
        for top in (UPPER_BAR_BOTTOM - BAR_H, LOWER_BAR_TOP):
            rounded_box(img, (px(cx - BAR_W / 2), px(top), px(cx + BAR_W / 2), px(top + BAR_H)), px(3), BAR_SLOT)
        for top in (UPPER_FIRST_LAMP, LOWER_FIRST_LAMP):
            for i in range(LAMP_SEGMENTS):
                left = cx - LAMP_W / 2 + i * (SEGMENT_W + SEGMENT_GAP)
                rounded_box(img, (px(left), px(top), px(left + SEGMENT_W), px(top + LAMP_H)), px(2), LAMP_SLOT)
        sharp = "\u266f" in NOTE_NAMES[k]
        rounded_box(img, (px(x0 + 3), px(NAME_TOP), px(x0 + COLUMN_W - 3), px(NAME_BOTTOM)), px(3),
                    SHARP_KEY if sharp else LIGHT)
        draw.text((px(cx), px(NAME_BOTTOM - 4)), NOTE_NAMES[k], font=font(FONT_BOLD, 11),
                  fill=LIGHT if sharp else CAPTION, anchor="ms")
    label = font(FONT_BOLD, 12)
    upper_mid = (UPPER_BAR_BOTTOM - BAR_H + UPPER_FIRST_LAMP + LAMP_H) / 2.0
    lower_mid = (LOWER_FIRST_LAMP + LOWER_BAR_TOP + BAR_H) / 2.0
    draw.text((px(LABEL_W / 2.0), px(upper_mid)), "L+R" if mode == "mono" else "L", font=label, fill=LIGHT, anchor="mm")
    draw.text((px(LABEL_W / 2.0), px(lower_mid)), "R", font=label, fill=LIGHT, anchor="mm")
    draw.text((px(LABEL_W / 2.0), px((NAME_TOP + NAME_BOTTOM) / 2.0)), "Tune", font=font(FONT_REGULAR, 10),
              fill=PIP_OFF, anchor="mm")
    # A resting half is covered by the screen's colour, rim and corners left alone.
    dim_top = {"stereo": None, "mono": NAME_BOTTOM + 1, "rest": 1}[mode]
    if dim_top is not None:
        cover = Image.new("RGBA", (w, h), (0, 0, 0, 0))
        rounded_box(cover, (px(1), px(1), w - px(1), h - px(1)), px(7), SCREEN)
        alpha = Image.new("L", (w, h), 0)
        ImageDraw.Draw(alpha).rectangle((0, px(dim_top), w, h), fill=DIM_ALPHA)
        cover.putalpha(Image.composite(alpha, Image.new("L", (w, h), 0), cover.getchannel("A")))
        img.alpha_composite(cover)
    return img


def tuning_bars():
    """The level bar growing upward (frame 0) and downward (frame 1); the
    display shows the part next to the names, as high as the level."""
    w, h = px(BAR_W), px(BAR_H)
    up = Image.new("RGBA", (w, h), (0, 0, 0, 0))
    rounded_box(up, (0, 0, w, h + px(4)), px(3), (255, 255, 255))
    gradient = vertical_gradient((w, h), BAR_HIGH, BAR_LOW)
    gradient.putalpha(up.getchannel("A"))
    return strip([gradient, gradient.transpose(Image.FLIP_TOP_BOTTOM)])


def tuning_lamps():
    """One segment of a lamp, lit for one line ringing at the class: the first
    bank's (frame 0) and the second bank's, thinner (frame 1)."""
    w, h = px(SEGMENT_W), px(LAMP_H)
    first = Image.new("RGBA", (w, h), (0, 0, 0, 0))
    rounded_box(first, (0, 0, w, h), px(2), FIRST_LAMP)
    rounded_box(first, (px(1), px(2), w - px(1), px(3)), px(1) / 2.0, (200, 250, 244))
    second = Image.new("RGBA", (w, h), (0, 0, 0, 0))
    rounded_box(second, (0, px(1), w, h - px(1)), px(2), SECOND_LAMP)
    return strip([first, second])


# The value readout's glyph strip: frames of one cell each, the label's rounded
# left and right ends first, then the printable ASCII characters from space to
# tilde in a monospaced face, light on the readout's dark ground.
GLYPH_W, GLYPH_H = 7, 16
GLYPH_FIRST, GLYPH_LAST = 32, 126
GLYPH_RADIUS = 4


def glyph_cap(left):
    w, h = px(GLYPH_W), px(GLYPH_H)
    r = px(GLYPH_RADIUS)
    cell = Image.new("RGBA", (w, h), (0, 0, 0, 0))

    def shape(draw, s):
        # A rounded box twice the cell wide, of which the cell shows one end.
        x0 = 0 if left else -w
        draw.rounded_rectangle((x0 * s, 0, (x0 + 2 * w) * s - 1, h * s - 1), radius=r * s, fill=255)

    paint(cell, BODY_BOTTOM, coverage((w, h), shape))
    return cell


def glyph_cell(code):
    w, h = px(GLYPH_W), px(GLYPH_H)
    cell = Image.new("RGBA", (w, h), BODY_BOTTOM + (255,))
    draw = ImageDraw.Draw(cell)
    draw.text((w / 2.0, px(12)), chr(code), font=font(FONT_MONO, 11), fill=LIGHT, anchor="ms")
    return cell


def glyphs():
    cells = [glyph_cap(True), glyph_cap(False)]
    cells += [glyph_cell(code) for code in range(GLYPH_FIRST, GLYPH_LAST + 1)]
    return strip(cells)


def save(img, folder, name):
    path = os.path.join(folder, name)
    img.convert("RGBA").save(path, optimize=True)
    print("wrote %s (%d x %d)" % (path, img.size[0], img.size[1]))


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "..", "resources", "img")
    folder = os.path.normpath(folder)
    os.makedirs(folder, exist_ok=True)
    global S
    for S, suffix in ((1, ""), (2, "@2x")):
        save(background(), folder, "background%s.png" % suffix)
        save(strip([knob_frame(k) for k in range(101)]), folder, "vol%s.png" % suffix)
        save(switch_strip(["0", "1", "2", "3", "4"], 26), folder, "pitch%s.png" % suffix)
        save(switch_strip(["Mono", "Stereo"], 12), folder, "mono%s.png" % suffix)
        save(switch_strip(["OFF", "ON"], 16), folder, "onoff%s.png" % suffix)
        save(switch_strip(["0", "1", "2"], 26), folder, "zeroonetwo%s.png" % suffix)
        save(glyphs(), folder, "glyphs%s.png" % suffix)
        save(strip([tuning_frame(m) for m in ("stereo", "mono", "rest")]), folder, "tuning%s.png" % suffix)
        save(tuning_bars(), folder, "tuningbar%s.png" % suffix)
        save(tuning_lamps(), folder, "tuninglamp%s.png" % suffix)


if __name__ == "__main__":
    main()
