// PNG decoding from arbitrary bytes: null or a whole image, never a crash or a read outside
// the bytes.

#include "editor/PngDecoder.h"
#include "tests/fuzz/FuzzInput.h"

namespace tidewell {

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    IPixelImage* image = DecodePngFromMemory(data, size);
    if (image != nullptr) {
        FUZZ_CHECK(image->Width() > 0 && image->Height() > 0);
        // Every pixel is there to be read.
        std::uint32_t sum = 0;
        for (int y = 0; y < image->Height(); ++y) {
            for (int x = 0; x < image->Width(); ++x) {
                sum += image->Pixel(x, y);
            }
        }
        delete image;
        asm volatile("" : : "r"(sum)); // the reads must happen
    }
    return 0;
}

} // namespace tidewell
