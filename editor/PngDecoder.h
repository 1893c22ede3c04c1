#pragma once

#include "editor/IPixelImage.h"

#include <cstddef>

namespace tidewell {

// Decodes a PNG held in memory into 32-bit pixels. Null for fewer than 8 bytes, a wrong
// signature or any decoder error; the caller owns the result.
IPixelImage* DecodePngFromMemory(const unsigned char* bytes, size_t length);

} // namespace tidewell
