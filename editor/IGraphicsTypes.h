#pragma once

#include <cstdint>

namespace tidewell {

// Value types shared by the editor: rectangles, colours, text styles, mouse state, blending and
// key codes.

// Integer rectangle in editor pixels (origin top left, y downwards); right and bottom are
// exclusive for hit testing.
struct IBounds {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;

    constexpr IBounds() = default;
    constexpr IBounds(int32_t l, int32_t t, int32_t r, int32_t b)
        : left(l), top(t), right(r), bottom(b) {}

    // Only the all-zero rectangle counts as empty; (5,5,5,5) does not.
    constexpr bool IsEmpty() const { return left == 0 && top == 0 && right == 0 && bottom == 0; }
    constexpr int32_t Width() const { return right - left; }
    constexpr int32_t Height() const { return bottom - top; }

    // Lopsided on purpose: a's right and bottom edges may touch b's left and top edges.
    static constexpr bool Intersects(const IBounds& a, const IBounds& b) {
        if (a.IsEmpty() || b.IsEmpty()) {
            return false;
        }
        return a.right >= b.left && a.left < b.right && a.bottom >= b.top && a.top < b.bottom;
    }

    static constexpr IBounds Intersection(const IBounds& a, const IBounds& b) {
        return IBounds(a.left > b.left ? a.left : b.left, a.top > b.top ? a.top : b.top,
                       a.right < b.right ? a.right : b.right,
                       a.bottom < b.bottom ? a.bottom : b.bottom);
    }

    // Grows this accumulator by r; the empty rectangle is the neutral element on both sides.
    void Accumulate(const IBounds& r) {
        if (r.IsEmpty()) {
            return;
        }
        if (IsEmpty()) {
            *this = r;
            return;
        }
        left = r.left < left ? r.left : left;
        top = r.top < top ? r.top : top;
        right = r.right > right ? r.right : right;
        bottom = r.bottom > bottom ? r.bottom : bottom;
    }

    constexpr bool operator==(const IBounds& o) const {
        return left == o.left && top == o.top && right == o.right && bottom == o.bottom;
    }
    constexpr bool operator!=(const IBounds& o) const { return !(*this == o); }
};

// Each channel 0..255; the platform uses only the low byte of each.
struct IColorARGB {
    int32_t alpha = 255;
    int32_t red = 0;
    int32_t green = 0;
    int32_t blue = 0;

    constexpr IColorARGB() = default;
    constexpr IColorARGB(int32_t a, int32_t r, int32_t g, int32_t b)
        : alpha(a), red(r), green(g), blue(b) {}
};

constexpr IColorARGB kColorBlack(255, 0, 0, 0);
constexpr IColorARGB kColorWhite(255, 255, 255, 255);

constexpr int kFontFaceSize = 32;

struct IPlatformFont;

enum ITextStyleKind : int32_t { kTextNormal = 0, kTextBold = 1, kTextItalic = 2 };
enum ITextAlign : int32_t { kAlignNear = 0, kAlignCenter = 1, kAlignFar = 2 };
enum ITextQuality : int32_t {
    kQualityDefault = 0,
    kQualityNonAntialiased = 1,
    kQualityAntialiased = 2,
    kQualitySubpixel = 3
};

// Font description of a control; only the value-entry field draws with it.
struct ITextStyle {
    char face[kFontFaceSize] = "Verdana";
    int32_t size = 12;
    IColorARGB color = kColorBlack;
    IColorARGB entryBackground = kColorWhite;
    IColorARGB entryText = kColorBlack;
    int32_t style = kTextNormal;
    int32_t align = kAlignCenter;
    int32_t orientation = 0;
    int32_t quality = kQualityDefault;
    // Borrowed from the module-wide font cache.
    IPlatformFont* cachedFont = nullptr;
};

// Accompanies every mouse event.
struct IMouseState {
    bool left = false;
    bool right = false;
    bool shift = false;
    bool ctrl = false;
    bool alt = false;
};

enum IBlendMethod : int32_t {
    kBlendSourceAlpha = 0,
    kBlendOpaque = 1,
    kBlendAdd = 2,
    kBlendColorDodge = 3
};

// How an image goes onto the surface; weight 1.0 is full strength.
struct IBlend {
    int32_t method = kBlendSourceAlpha;
    float weight = 1.0f;

    constexpr IBlend() = default;
    constexpr IBlend(int32_t m, float w) : method(m), weight(w) {}
};

// Key codes handed to controls; keys without a code never reach them.
enum IKeyCode : int32_t {
    kKeySpace = 0,
    kKeyUp = 1,
    kKeyDown = 2,
    kKeyLeft = 3,
    kKeyRight = 4,
    kKeyDigit0 = 5,   // digits 0..9 are 5..14
    kKeyLetterA = 15, // letters A..Z are 15..40
    kKeyLetterZ = 40
};

} // namespace tidewell
