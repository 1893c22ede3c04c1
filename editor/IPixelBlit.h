#pragma once

#include "editor/IPixelImage.h"

namespace tidewell {

// The drawing layer's blit: combines the source rectangle (left, top, right, bottom; right and
// bottom exclusive) onto dest with its top left corner at (destX, destY). The rectangle is
// clipped to the source image and to dest; a missing image or a weight of 0 draws nothing.
// mode is an IBlendMethod; weights above 1 count as 1.
void BlitImage(IPixelImage* dest, const IPixelImage* source, int destX, int destY, int srcLeft,
               int srcTop, int srcRight, int srcBottom, float weight, int mode);

} // namespace tidewell
