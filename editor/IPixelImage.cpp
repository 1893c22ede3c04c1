/*
 * Allocates, fills and frees an image's pixel array, with Create as the way in because the
 * constructor is private.
 */
#include "editor/IPixelImage.h"

#include <cstddef>
#include <new>

namespace tidewell {

IPixelImage* IPixelImage::Create(int width, int height) {
    if (width <= 0 || height <= 0 ||
        static_cast<long long>(width) * static_cast<long long>(height) > kMaxPixels) {
        return nullptr;
    }
    // The trailing () zeroes the array, so a new image starts fully transparent.
    uint32_t* pixels = new (std::nothrow) uint32_t[static_cast<std::size_t>(width) * height]();
    if (pixels == nullptr) {
        return nullptr;
    }
    IPixelImage* image = new (std::nothrow) IPixelImage(width, height, pixels);
    // No image exists to own the pixels yet, so they are freed here.
    if (image == nullptr) {
        delete[] pixels;
    }
    return image;
}

IPixelImage::~IPixelImage() {
    delete[] mPixels;
}

void IPixelImage::Fill(uint32_t argb) {
    const long count = static_cast<long>(mWidth) * mHeight;
    for (long i = 0; i < count; ++i) {
        mPixels[i] = argb;
    }
}

} // namespace tidewell
