#pragma once

namespace tidewell {

class IPixelImage;

// Writes an image as an 8-bit RGB PNG (the alpha channel has no effect on a window, so it is
// not kept). Writes to a temporary name and renames, so a failure leaves no partial file.
// Returns false with a message in error (at least 256 bytes) on failure.
bool WritePng(const IPixelImage& image, const char* path, char* error, int errorSize);

} // namespace tidewell
