#include "editor/IPixelResample.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace tidewell {

namespace {

std::unique_ptr<IPixelImage> Row(const std::vector<uint32_t>& pixels) {
    std::unique_ptr<IPixelImage> image(IPixelImage::Create(static_cast<int>(pixels.size()), 1));
    for (size_t x = 0; x < pixels.size(); ++x) {
        image->SetPixel(static_cast<int>(x), 0, pixels[x]);
    }
    return image;
}

uint32_t Grey(int v) {
    return PackARGB(255, v, v, v);
}

std::vector<uint32_t> Resampled(const IPixelImage& source, int width) {
    std::unique_ptr<IPixelImage> out(
        ResampleRegion(source, IBounds(0, 0, source.Width(), 1), width, 1));
    std::vector<uint32_t> pixels;
    for (int x = 0; out && x < out->Width(); ++x) {
        pixels.push_back(out->Pixel(x, 0));
    }
    return pixels;
}

TEST(PixelResample, ShrinkingAveragesAreasAndGrowingInterpolates) {
    struct Case {
        std::vector<uint32_t> in;
        int width;
        std::vector<uint32_t> out;
    } cases[] = {
        // Box: each output the mean of the inputs it covers (227.5 rounds up).
        {{Grey(0), Grey(100), Grey(200), Grey(255)}, 2, {Grey(50), Grey(228)}},
        // Box over partial pixels: thirds of 0, 90 and 180 at two thirds each.
        {{Grey(0), Grey(90), Grey(180)}, 2, {Grey(30), Grey(150)}},
        // Bilinear between the two, the ends held: never a copy of the nearest pixel.
        {{Grey(0), Grey(255)}, 4, {Grey(0), Grey(64), Grey(191), Grey(255)}},
        // The same size changes nothing.
        {{Grey(3), Grey(250), Grey(17)}, 3, {Grey(3), Grey(250), Grey(17)}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Resampled(*Row(c.in), c.width), c.out) << c.in.size() << " to " << c.width;
    }
}

TEST(PixelResample, TransparentPixelsLendNoColour) {
    const uint32_t red = PackARGB(255, 255, 0, 0);
    const uint32_t clear = PackARGB(0, 0, 0, 0);
    // Straight averaging would give a dark red; weighted by alpha it stays red, half covered.
    EXPECT_EQ(Resampled(*Row({red, clear}), 1), std::vector<uint32_t>{PackARGB(128, 255, 0, 0)});
    EXPECT_EQ(Resampled(*Row({clear, red}), 4)[1], PackARGB(64, 255, 0, 0));
    EXPECT_EQ(Resampled(*Row({clear, clear}), 1), std::vector<uint32_t>{0u});
}

TEST(PixelResample, OnlyTheRegionIsSampled) {
    // Two stacked frames; enlarging the first must not bleed the second into its last rows.
    std::unique_ptr<IPixelImage> strip(IPixelImage::Create(2, 4));
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 2; ++x) {
            strip->SetPixel(x, y, y < 2 ? Grey(10) : Grey(240));
        }
    }
    std::unique_ptr<IPixelImage> first(ResampleRegion(*strip, IBounds(0, 0, 2, 2), 3, 3));
    std::unique_ptr<IPixelImage> second(ResampleRegion(*strip, IBounds(0, 2, 2, 4), 1, 1));
    ASSERT_TRUE(first && second);
    for (int y = 0; y < 3; ++y) {
        for (int x = 0; x < 3; ++x) {
            EXPECT_EQ(first->Pixel(x, y), Grey(10)) << x << ", " << y;
        }
    }
    EXPECT_EQ(second->Pixel(0, 0), Grey(240));
    EXPECT_EQ(ResampleRegion(*strip, IBounds(0, 4, 2, 6), 2, 2), nullptr) << "outside the image";
    EXPECT_EQ(ResampleRegion(*strip, IBounds(0, 0, 2, 2), 0, 2), nullptr);
}

} // namespace

} // namespace tidewell
