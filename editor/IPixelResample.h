#pragma once

#include "editor/IGraphicsTypes.h"
#include "editor/IPixelImage.h"

namespace tidewell {

// Resamples the region of source (left, top, right, bottom; clipped to the image) to a new
// width x height image: an area average (box filter) along an axis that shrinks, bilinear
// interpolation along one that grows, computed on alpha-weighted colour so that transparent
// pixels lend no colour to their neighbours. Samples come only from inside the region, so a
// frame of a strip never takes colour from the next one. Plain double arithmetic: the same
// pixels on every platform. The caller owns the result; null when the region or the size is
// empty or the memory is not available.
IPixelImage* ResampleRegion(const IPixelImage& source, const IBounds& region, int width,
                            int height);

} // namespace tidewell
