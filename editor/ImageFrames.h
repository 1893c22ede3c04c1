#pragma once

#include "editor/IBitmapInfo.h"

namespace tidewell {

// The 1-based frame of an N-frame strip that shows a normalized value: value 0 shows frame 1,
// value 1 frame N, rounded half up in between.
int FrameForValue(double value, int frameCount);

// Width and height of one frame of the strip.
int FrameWidth(const IBitmapInfo& image);
int FrameHeight(const IBitmapInfo& image);

// Pixel offset of a 1-based frame along the strip (down for stacked frames, right for frames
// side by side).
int FrameOffset(const IBitmapInfo& image, int frame);

} // namespace tidewell
