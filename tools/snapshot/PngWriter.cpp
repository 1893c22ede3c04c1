/*
 * Packs an image's 32-bit pixels into tight RGB rows and lets libpng's simplified API encode them
 * under a temporary name beside the target. The finished file takes the target name by rename; a
 * failed write or rename fills error, removes the temporary and returns false.
 */
#include "tools/snapshot/PngWriter.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <png.h>

#include "editor/IPixelImage.h"

namespace tidewell {

bool WritePng(const IPixelImage& image, const char* path, char* error, int errorSize) {
    const int width = image.Width();
    const int height = image.Height();
    // Widening width first makes the whole product size_t, so a large image does not overflow int.
    std::vector<unsigned char> rgb(static_cast<size_t>(width) * height * 3);
    for (int y = 0; y < height; ++y) {
        const uint32_t* row = image.Row(y);
        unsigned char* out = rgb.data() + static_cast<size_t>(y) * width * 3;
        for (int x = 0; x < width; ++x) {
            // Red lies in bits 16 to 23, green in 8 to 15, blue in 0 to 7: 0x80FF4020 gives FF,
            // 40, 20.
            out[3 * x] = static_cast<unsigned char>(row[x] >> 16);
            out[3 * x + 1] = static_cast<unsigned char>(row[x] >> 8);
            out[3 * x + 2] = static_cast<unsigned char>(row[x]);
        }
    }

    png_image png;
    std::memset(&png, 0, sizeof png);
    png.version = PNG_IMAGE_VERSION;
    png.width = static_cast<png_uint_32>(width);
    png.height = static_cast<png_uint_32>(height);
    png.format = PNG_FORMAT_RGB;

    const std::string temporary = std::string(path) + ".partial";
    // A row stride of 0 tells libpng that the rows follow each other without padding.
    if (!png_image_write_to_file(&png, temporary.c_str(), 0, rgb.data(), 0, nullptr)) {
        std::snprintf(error, errorSize, "cannot write %s: %s", path, png.message);
        std::remove(temporary.c_str());
        return false;
    }
    if (std::rename(temporary.c_str(), path) != 0) {
        std::snprintf(error, errorSize, "cannot write %s", path);
        std::remove(temporary.c_str());
        return false;
    }
    return true;
}

} // namespace tidewell
