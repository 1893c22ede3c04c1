/*
 * Combines a rectangle of one 32-bit image onto another, row by row. BlitImage first clips the
 * rectangle and turns the weight into an integer out of 256, so the loops can index both images
 * without further bounds checks. It then chooses a per-pixel function by mode, or copies whole
 * rows when the source simply replaces the destination. The per-pixel functions split both pixels
 * into channels, blend them in integer arithmetic and pack the result again.
 */
#include "editor/IPixelBlit.h"

#include "editor/IGraphicsTypes.h"

#include <cstring>

namespace tidewell {

namespace {

struct Channels {
    int a, r, g, b;
};

Channels Split(uint32_t p) {
    return {AlphaOf(p), RedOf(p), GreenOf(p), BlueOf(p)};
}

uint32_t Join(const Channels& c) {
    return PackARGB(static_cast<uint32_t>(c.a), static_cast<uint32_t>(c.r),
                    static_cast<uint32_t>(c.g), static_cast<uint32_t>(c.b));
}

int Min255(int x) {
    return x < 255 ? x : 255;
}

// s + (d - s) * keep / 256, integer division toward zero.
int Mix(int s, int d, int keep) {
    // keep runs from 0 (all s) to 256 (all d): s 200, d 100 and keep 64 give 200 - 6400 / 256 =
    // 175.
    return s + (d - s) * keep / 256;
}

uint32_t SourceAlphaFull(uint32_t s, uint32_t d) {
    const int a = AlphaOf(s);
    // Needed for the result, not just for speed: keep would be 255 of 256, so transparent black
    // over a channel of 200 would leave 199.
    if (a == 0) {
        return d;
    }
    if (a == 255) {
        return (s & 0x00ffffffu) | 0xff000000u;
    }
    const Channels sc = Split(s);
    const Channels dc = Split(d);
    const int keep = 255 - a;
    return Join(
        {Min255(dc.a + a), Mix(sc.r, dc.r, keep), Mix(sc.g, dc.g, keep), Mix(sc.b, dc.b, keep)});
}

uint32_t SourceAlphaWeighted(uint32_t s, uint32_t d, int w) {
    const int a = AlphaOf(s);
    if (a == 0) {
        return d;
    }
    // The + 1 lets alpha 255 count as 256, so an opaque pixel gets exactly w. Alpha 127 at w 128
    // gives 128 * 128 / 256 = 64, leaving keep at 192.
    const int o = w * (a + 1) / 256;
    const Channels sc = Split(s);
    const Channels dc = Split(d);
    const int keep = 256 - o;
    return Join(
        {Min255(dc.a + o), Mix(sc.r, dc.r, keep), Mix(sc.g, dc.g, keep), Mix(sc.b, dc.b, keep)});
}

// Source alpha does not act as coverage here; it is mixed like a colour channel. The half case
// rounds each side down before adding, so 255 over 255 gives 254, where Mix would give 255.
uint32_t OpaqueWeighted(uint32_t s, uint32_t d, int w, bool half) {
    const Channels sc = Split(s);
    const Channels dc = Split(d);
    if (half) {
        return Join(
            {sc.a / 2 + dc.a / 2, sc.r / 2 + dc.r / 2, sc.g / 2 + dc.g / 2, sc.b / 2 + dc.b / 2});
    }
    const int keep = 256 - w;
    return Join({Mix(sc.a, dc.a, keep), Mix(sc.r, dc.r, keep), Mix(sc.g, dc.g, keep),
                 Mix(sc.b, dc.b, keep)});
}

// Adds the source colour, scaled by its alpha and the weight.
uint32_t AddWeighted(uint32_t s, uint32_t d, int w) {
    const int a = AlphaOf(s);
    if (a == 0) {
        return d;
    }
    const int o = w * (a + 1) / 256;
    const Channels sc = Split(s);
    const Channels dc = Split(d);
    // PackARGB keeps only the low 8 bits, so without the limit a sum of 300 would wrap to 44
    // instead of staying at full brightness.
    return Join({Min255(dc.a + o), Min255(dc.r + sc.r * o / 256), Min255(dc.g + sc.g * o / 256),
                 Min255(dc.b + sc.b * o / 256)});
}

// The test for 255 also keeps the divisor above zero. With s 128 and d 100 the result is 25500 /
// 127 = 200.
int Dodge(int s, int d) {
    return s >= 255 ? 255 : Min255(d * 255 / (255 - s));
}

// Brightens the destination by the source colour, then mixes by alpha and weight.
uint32_t DodgeWeighted(uint32_t s, uint32_t d, int w) {
    const int a = AlphaOf(s);
    if (a == 0) {
        return d;
    }
    const int o = w * (a + 1) / 256;
    const Channels sc = Split(s);
    const Channels dc = Split(d);
    const int keep = 256 - o;
    return Join({Min255(dc.a + o), Mix(Dodge(sc.r, dc.r), dc.r, keep),
                 Mix(Dodge(sc.g, dc.g), dc.g, keep), Mix(Dodge(sc.b, dc.b), dc.b, keep)});
}

} // namespace

void BlitImage(IPixelImage* dest, const IPixelImage* source, int destX, int destY, int srcLeft,
               int srcTop, int srcRight, int srcBottom, float weight, int mode) {
    // Written as a negated comparison so that a NaN weight is rejected too.
    if (dest == nullptr || source == nullptr || !(weight > 0.0f)) {
        return;
    }
    // Clip to the source image, then to the destination surface.
    if (srcRight > source->Width()) {
        srcRight = source->Width();
    }
    if (srcBottom > source->Height()) {
        srcBottom = source->Height();
    }
    // Columns cut off on the left move the destination by the same amount, so the rest stays in
    // place: srcLeft -5 with destX 10 becomes 0 and 15.
    if (srcLeft < 0) {
        destX -= srcLeft;
        srcLeft = 0;
    }
    if (srcTop < 0) {
        destY -= srcTop;
        srcTop = 0;
    }
    if (destX < 0) {
        srcLeft -= destX;
        destX = 0;
    }
    if (destY < 0) {
        srcTop -= destY;
        destY = 0;
    }
    // Measured only after both left and top edges have moved; a rectangle wholly outside either
    // image ends up with a size of zero or less and is dropped below.
    int width = srcRight - srcLeft;
    int height = srcBottom - srcTop;
    if (width > dest->Width() - destX) {
        width = dest->Width() - destX;
    }
    if (height > dest->Height() - destY) {
        height = dest->Height() - destY;
    }
    if (width <= 0 || height <= 0) {
        return;
    }

    const bool full = weight >= 1.0f;
    const int w = full ? 256 : static_cast<int>(weight * 256.0f);
    for (int y = 0; y < height; ++y) {
        const uint32_t* s = source->Row(srcTop + y) + srcLeft;
        uint32_t* d = dest->Row(destY + y) + destX;
        // The copy takes the source alpha along unchanged. Being memcpy, it needs source and
        // destination rows that do not overlap.
        if (mode == kBlendOpaque && full) {
            std::memcpy(d, s, static_cast<size_t>(width) * sizeof(uint32_t));
            continue;
        }
        for (int x = 0; x < width; ++x) {
            switch (mode) {
            case kBlendOpaque:
                d[x] = OpaqueWeighted(s[x], d[x], w, weight == 0.5f);
                break;
            case kBlendAdd:
                d[x] = AddWeighted(s[x], d[x], w);
                break;
            case kBlendColorDodge:
                d[x] = DodgeWeighted(s[x], d[x], w);
                break;
            // Any mode not listed above is blended by source alpha. At full weight both functions
            // would mix the colours alike, but the weighted one can add one more to the alpha.
            default:
                d[x] = full ? SourceAlphaFull(s[x], d[x]) : SourceAlphaWeighted(s[x], d[x], w);
                break;
            }
        }
    }
}

} // namespace tidewell
