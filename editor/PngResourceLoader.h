#pragma once

#include "editor/IPixelImage.h"
#include "editor/ModuleResources.h"

namespace tidewell {

// Resource type under which the module carries its pictures.
constexpr const char* kPngResourceType = "PNG";

// Any thread; no lock. What a window host's LoadPlatformBitmap does: the name only has to end
// in ".png" (any case); the picture always comes from the module's resource of type "PNG" with
// this id. Null for another extension, a missing resource, fewer than 8 bytes or a picture that
// does not decode. The caller owns the image.
IPixelImage* LoadPngResource(const IResourceModule* module, int resourceId, const char* name);

// The extension as the loader sees it: the text after the last '.', or everything after the
// first character when there is no '.'.
const char* ResourceNameExtension(const char* name);

} // namespace tidewell
