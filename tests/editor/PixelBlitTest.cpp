/*
 * Checks the image blit at pixel level: the blend formulas on single pixels, the clipping of
 * rectangles, and calls that must draw nothing. Tables pair inputs with the expected result and a
 * reason that is printed on failure. The arithmetic is in integers, so most results are compared
 * exactly, rounding included.
 */
#include "editor/IGraphicsTypes.h"
#include "editor/IPixelBlit.h"

#include <gtest/gtest.h>

#include <memory>

namespace tidewell {

namespace {

using Image = std::unique_ptr<IPixelImage>;

// The unique_ptr takes over the raw pointer from Create, so each test image is freed at the end of
// its scope.
Image Filled(int w, int h, uint32_t argb) {
    Image image(IPixelImage::Create(w, h));
    image->Fill(argb);
    return image;
}

// One source pixel combined with one destination pixel.
uint32_t Combine(uint32_t source, uint32_t dest, float weight, int mode) {
    Image s = Filled(1, 1, source);
    Image d = Filled(1, 1, dest);
    // The arguments after the images are the destination point, then the source rectangle as left,
    // top, right and bottom, with right and bottom exclusive. 0, 0, 1, 1 is therefore one pixel.
    BlitImage(d.get(), s.get(), 0, 0, 0, 0, 1, 1, weight, mode);
    return d->Pixel(0, 0);
}

// One table row: the two input pixels, how they are combined, and the exact pixel that must come
// out.
struct BlendCase {
    uint32_t source, dest;
    float weight;
    int mode;
    uint32_t expected;
    const char* why;
};

TEST(PixelBlitTest, CombinesPixelsWithTheIntegerFormulas) {
    const uint32_t white = PackARGB(255, 255, 255, 255);
    // White with alpha 100 leaves room to see alpha add up: 100 + 128 = 228 stays below the limit
    // of 255.
    const uint32_t halfWhite = PackARGB(100, 255, 255, 255);
    // At weight 1, W is 256 and a source alpha A gives O = A + 1. Alpha 200 gives O = 201 and
    // keeps 55 / 256 of the surface. Red is then 255 + (0 - 255) * 55 / 256 = 255 - 54 = 201;
    // rounding down instead of toward zero would give 200.
    const BlendCase cases[] = {
        {PackARGB(0, 10, 20, 30), white, 1.0f, kBlendSourceAlpha, white,
         "alpha 0 leaves the surface unchanged"},
        {PackARGB(255, 10, 20, 30), halfWhite, 1.0f, kBlendSourceAlpha, PackARGB(255, 10, 20, 30),
         "alpha 255 replaces the colour and sets alpha 255"},
        {PackARGB(128, 0, 0, 0), white, 1.0f, kBlendSourceAlpha, PackARGB(255, 126, 126, 126),
         "alpha 128 black over white gives 255 * 127 / 256 = 126"},
        {PackARGB(128, 0, 0, 0), halfWhite, 1.0f, kBlendSourceAlpha, PackARGB(228, 126, 126, 126),
         "alpha adds up: 100 + 128"},
        {PackARGB(200, 255, 0, 0), PackARGB(255, 0, 0, 255), 1.0f, kBlendSourceAlpha,
         PackARGB(255, 255 - 255 * 55 / 256, 0, 255 * 55 / 256),
         "negative differences truncate toward zero"},
        // Grayed: W = 64, O = 64 * 256 / 256 = 64, channel = s + (d - s) * 192 / 256.
        {PackARGB(255, 0, 0, 0), white, 0.25f, kBlendSourceAlpha, PackARGB(255, 191, 191, 191),
         "grayed opaque black over white"},
        // O = 64 * 129 / 256 = 32, channel = 255 * 224 / 256 = 223, alpha 100 + 32.
        {PackARGB(128, 0, 0, 0), halfWhite, 0.25f, kBlendSourceAlpha, PackARGB(132, 223, 223, 223),
         "grayed half-transparent black"},
        {PackARGB(0, 0, 0, 0), white, 0.25f, kBlendSourceAlpha, white,
         "grayed alpha 0 leaves the surface unchanged"},
        {PackARGB(7, 1, 2, 3), white, 1.0f, kBlendOpaque, PackARGB(7, 1, 2, 3),
         "opaque copy replaces all four channels"},
        {PackARGB(101, 11, 21, 31), PackARGB(255, 255, 255, 255), 0.5f, kBlendOpaque,
         PackARGB(50 + 127, 5 + 127, 10 + 127, 15 + 127), "weight 0.5 halves, then adds"},
        // W = 64: channel = s + (d - s) * 192 / 256.
        {PackARGB(0, 0, 0, 0), white, 0.25f, kBlendOpaque, PackARGB(191, 191, 191, 191),
         "opaque copy at weight 0.25 mixes every channel"},
        {PackARGB(255, 1, 2, 3), white, 0.0f, kBlendOpaque, white, "weight 0 draws nothing"},
        {PackARGB(255, 100, 100, 100), PackARGB(255, 200, 10, 0), 1.0f, kBlendAdd,
         PackARGB(255, 255, 110, 100), "add saturates at 255"},
    };
    for (const BlendCase& c : cases) {
        EXPECT_EQ(Combine(c.source, c.dest, c.weight, c.mode), c.expected) << c.why;
    }
}

TEST(PixelBlitTest, ColourDodgeBrightensAndNeverDarkens) {
    // One channel for each situation: a middle value that must rise, a zero that must stay zero,
    // and a value near the top that must end at 255.
    const uint32_t d = PackARGB(255, 100, 0, 250);
    const uint32_t r = Combine(PackARGB(255, 128, 128, 255), d, 1.0f, kBlendColorDodge);
    // Only the direction is checked for this channel, so the exact rounding of the dodge is left
    // open.
    EXPECT_GT(RedOf(r), 100);
    EXPECT_EQ(GreenOf(r), 0);
    EXPECT_EQ(BlueOf(r), 255);
}

struct ClipCase {
    // The destination point, then the source rectangle with exclusive right and bottom. In the
    // first case, point (2, 3) and a 4 by 4 rectangle write x 2..5 and y 3..6.
    int destX, destY, left, top, right, bottom;
    int firstX, firstY, lastX, lastY; // the written destination area, inclusive
    const char* why;
};

// Source pixel (x, y) carries its coordinates; the destination starts black.
TEST(PixelBlitTest, ClipsToTheSourceAndTheDestination) {
    Image source(IPixelImage::Create(8, 8));
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 8; ++x) {
            // Alpha 255 and blue 1 keep even source pixel (0, 0) different from the cleared
            // destination, so a nonzero pixel means it was written.
            source->SetPixel(x, y, PackARGB(255, x, y, 1));
        }
    }
    // In the second case, destination (-2, -1) drops two columns and one row of a 4 by 4
    // rectangle, leaving x 0..1 and y 0..2. In the third, left -2 drops two columns and moves the
    // start from x 1 to x 3, so the three remaining columns land on 3..5.
    const ClipCase cases[] = {
        {2, 3, 0, 0, 4, 4, 2, 3, 5, 6, "inside both"},
        {-2, -1, 0, 0, 4, 4, 0, 0, 1, 2, "negative destination moves the source"},
        {1, 1, -2, 0, 3, 2, 3, 1, 5, 2, "negative source left moves the destination"},
        {6, 6, 0, 0, 8, 8, 6, 6, 9, 9, "limited to the destination"},
        {0, 0, 6, 6, 20, 20, 0, 0, 1, 1, "limited to the source"},
    };
    for (const ClipCase& c : cases) {
        // A fresh destination for each case, checked over its full 10 by 10 area, so a write
        // outside the expected rectangle shows up too.
        Image dest = Filled(10, 10, 0);
        BlitImage(dest.get(), source.get(), c.destX, c.destY, c.left, c.top, c.right, c.bottom,
                  1.0f, kBlendOpaque);
        for (int y = 0; y < 10; ++y) {
            for (int x = 0; x < 10; ++x) {
                const bool inside = x >= c.firstX && x <= c.lastX && y >= c.firstY && y <= c.lastY;
                ASSERT_EQ(dest->Pixel(x, y) != 0, inside) << c.why << " at " << x << "," << y;
            }
        }
        // The top left written pixel shows the right source pixel.
        const int sx = c.left < 0 ? 0 : c.left + (c.destX < 0 ? -c.destX : 0);
        // Top 0 with destination y -1 starts at source row 1. A negative top starts at row 0,
        // which is enough here because no case makes both negative on the same axis.
        const int sy = c.top < 0 ? 0 : c.top + (c.destY < 0 ? -c.destY : 0);
        EXPECT_EQ(dest->Pixel(c.firstX, c.firstY), PackARGB(255, sx, sy, 1)) << c.why;
    }
}

TEST(PixelBlitTest, MissingImagesOrEmptyRectanglesDrawNothing) {
    Image dest = Filled(4, 4, 0);
    Image source = Filled(4, 4, 0xffffffffu);
    // Either image may be null; the call then has no effect.
    BlitImage(dest.get(), nullptr, 0, 0, 0, 0, 4, 4, 1.0f, kBlendOpaque);
    BlitImage(nullptr, source.get(), 0, 0, 0, 0, 4, 4, 1.0f, kBlendOpaque);
    // Left equals right, so the rectangle has no width.
    BlitImage(dest.get(), source.get(), 0, 0, 2, 2, 2, 4, 1.0f, kBlendOpaque);
    // Column 4 is the first one past the destination, so clipping leaves nothing.
    BlitImage(dest.get(), source.get(), 4, 0, 0, 0, 4, 4, 1.0f, kBlendOpaque);
    // The source is 0xffffffff throughout, so a single copied pixel would break the zero check.
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 4; ++x) {
            EXPECT_EQ(dest->Pixel(x, y), 0u);
        }
    }
}

} // namespace

} // namespace tidewell
