/*
 * Maps normalized values to frames of a picture strip and derives frame size and position along
 * the strip's layout direction.
 */
#include "editor/ImageFrames.h"

#include "plugin/SafeConvert.h"

namespace tidewell {

int FrameForValue(double value, int frameCount) {
    int frame = 1 + TruncToInt(0.5 + value * (frameCount - 1));
    if (frame > frameCount) {
        frame = frameCount;
    }
    // The lower bound comes last, so a frameCount of 0 still yields frame 1.
    return frame < 1 ? 1 : frame;
}

int FrameWidth(const IBitmapInfo& image) {
    if (image.framesHorizontal && image.frameCount > 0) {
        return image.width / image.frameCount;
    }
    return image.width;
}

int FrameHeight(const IBitmapInfo& image) {
    if (!image.framesHorizontal && image.frameCount > 0) {
        return image.height / image.frameCount;
    }
    return image.height;
}

int FrameOffset(const IBitmapInfo& image, int frame) {
    const int n = image.frameCount;
    if (frame <= 1 || n <= 1) {
        return 0;
    }
    const double extent = image.framesHorizontal ? image.width : image.height;
    // Multiplying before dividing keeps truncation from accumulating: 100 pixels in 3 frames puts
    // frame 3 at 67, not 66.
    return TruncToInt(0.5 + extent * (frame - 1) / n);
}

} // namespace tidewell
