#pragma once

#include "editor/IPixelImage.h"

namespace tidewell {

// A decoded image strip. A value type: the pixels belong to the image cache, never to the
// IBitmapInfo.
struct IBitmapInfo {
    const IPixelImage* pixels = nullptr;
    int width = 0;
    int height = 0;
    int frameCount = 1;
    bool framesHorizontal = false;
    // The module resource the strip was loaded from; its set for scaled displays is the
    // resource kHighResolutionIdOffset further on. -1 for a strip from anywhere else.
    int resourceId = -1;
};

constexpr int kHighResolutionIdOffset = 100;

} // namespace tidewell
