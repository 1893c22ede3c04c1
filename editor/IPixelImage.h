#pragma once

#include <cstdint>

namespace tidewell {

// A rectangle of 32-bit pixels, rows top to bottom, each pixel alpha << 24 | red << 16 |
// green << 8 | blue with straight (not premultiplied) alpha. Decoded images and the editor's
// drawing surface share this form.
class IPixelImage {
public:
    // The most pixels an image may have (256 MB of them), so that a hostile size cannot
    // overflow an allocation or claim gigabytes.
    static constexpr long long kMaxPixels = 1LL << 26;

    // Null when the size is not positive, above kMaxPixels or the memory is not available.
    static IPixelImage* Create(int width, int height);
    ~IPixelImage();

    IPixelImage(const IPixelImage&) = delete;
    IPixelImage& operator=(const IPixelImage&) = delete;

    int Width() const { return mWidth; }
    int Height() const { return mHeight; }
    uint32_t* Row(int y) { return mPixels + static_cast<long>(y) * mWidth; }
    const uint32_t* Row(int y) const { return mPixels + static_cast<long>(y) * mWidth; }
    uint32_t Pixel(int x, int y) const { return Row(y)[x]; }
    void SetPixel(int x, int y, uint32_t argb) { Row(y)[x] = argb; }
    void Fill(uint32_t argb);

private:
    IPixelImage(int width, int height, uint32_t* pixels)
        : mWidth(width), mHeight(height), mPixels(pixels) {}

    int mWidth;
    int mHeight;
    uint32_t* mPixels;
};

constexpr uint32_t PackARGB(uint32_t a, uint32_t r, uint32_t g, uint32_t b) {
    return (a & 255u) << 24 | (r & 255u) << 16 | (g & 255u) << 8 | (b & 255u);
}
constexpr int AlphaOf(uint32_t p) {
    return static_cast<int>(p >> 24);
}
constexpr int RedOf(uint32_t p) {
    return static_cast<int>((p >> 16) & 255u);
}
constexpr int GreenOf(uint32_t p) {
    return static_cast<int>((p >> 8) & 255u);
}
constexpr int BlueOf(uint32_t p) {
    return static_cast<int>(p & 255u);
}

} // namespace tidewell
