/*
 * Checks the decoder from both sides: pictures encoded in memory must come back with the same
 * pixels, and broken bytes must come back as null. EncodePng supplies pictures from an
 * IPixelImage, while EncodeFormat goes through libpng directly to get the grey, RGB and palette
 * layouts. The damage test starts from one good picture and alters a fresh copy for each attempt,
 * so no attempt affects the next.
 */
#include "editor/PngDecoder.h"
#include "EditorTestSupport.h"

#include <gtest/gtest.h>
#include <png.h>

#include <cstring>
#include <memory>
#include <string>

namespace tidewell {

namespace {

using Image = std::unique_ptr<IPixelImage>;

// The returned pointer is owned from here on, and a null result becomes an empty Image, which is
// why the tests can compare it with nullptr.
Image Decode(const std::vector<unsigned char>& bytes) {
    return Image(DecodePngFromMemory(bytes.data(), bytes.size()));
}

// Encodes raw samples in one of libpng's simplified formats.
std::vector<unsigned char> EncodeFormat(int width, int height, png_uint_32 format,
                                        const void* samples, const void* colormap = nullptr,
                                        int colormapEntries = 0) {
    png_image png;
    // libpng expects the structure zeroed, with its version set, before the other fields are
    // filled in.
    std::memset(&png, 0, sizeof(png));
    png.version = PNG_IMAGE_VERSION;
    png.width = static_cast<png_uint_32>(width);
    png.height = static_cast<png_uint_32>(height);
    png.format = format;
    png.colormap_entries = static_cast<png_uint_32>(colormapEntries);
    png_alloc_size_t size = 0;
    // The first call has no buffer and only reports the size needed; the second writes. A row
    // stride of 0 means tightly packed rows, so the samples must have no padding.
    png_image_write_to_memory(&png, nullptr, &size, 0, samples, 0, colormap);
    std::vector<unsigned char> bytes(size);
    EXPECT_NE(png_image_write_to_memory(&png, bytes.data(), &size, 0, samples, 0, colormap), 0);
    // The second call sets size to the bytes really written, so the vector is trimmed to that.
    bytes.resize(size);
    return bytes;
}

// Colour must survive even where alpha is 0 or 1: PackARGB(0, 4, 5, 6) has to return as it went
// in, which premultiplied storage would lose. Index 4 lands at column 1, row 1.
TEST(PngDecoderTest, RgbaPixelsArriveAsStraightArgbWords) {
    Image source(IPixelImage::Create(3, 2));
    const uint32_t pixels[6] = {PackARGB(255, 1, 2, 3),   PackARGB(0, 4, 5, 6),
                                PackARGB(128, 7, 8, 9),   PackARGB(1, 255, 0, 0),
                                PackARGB(254, 0, 255, 0), PackARGB(255, 0, 0, 255)};
    for (int i = 0; i < 6; ++i) {
        source->SetPixel(i % 3, i / 3, pixels[i]);
    }
    Image decoded = Decode(EncodePng(*source));
    ASSERT_NE(decoded, nullptr);
    ASSERT_EQ(decoded->Width(), 3);
    ASSERT_EQ(decoded->Height(), 2);
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(decoded->Pixel(i % 3, i / 3), pixels[i]) << "pixel " << i;
    }
}

TEST(PngDecoderTest, EveryColourTypeBecomesFourChannels) {
    const unsigned char gray[2] = {10, 200};
    // Pairs of grey and alpha, so the first pixel is grey 10 with alpha 0 and the second grey 200
    // with alpha 77.
    const unsigned char grayAlpha[4] = {10, 0, 200, 77};
    const unsigned char rgb[6] = {1, 2, 3, 250, 251, 252};
    const unsigned char colormap[8] = {9, 8, 7, 0, 40, 50, 60, 255}; // RGBA entries
    const unsigned char indices[2] = {0, 1};
    struct Case {
        std::vector<unsigned char> png;
        uint32_t first, second;
        const char* why;
    } cases[] = {
        {EncodeFormat(2, 1, PNG_FORMAT_GRAY, gray), PackARGB(255, 10, 10, 10),
         PackARGB(255, 200, 200, 200), "grey gets colour and an opaque filler"},
        {EncodeFormat(2, 1, PNG_FORMAT_GA, grayAlpha), PackARGB(0, 10, 10, 10),
         PackARGB(77, 200, 200, 200), "grey with alpha keeps its alpha"},
        {EncodeFormat(2, 1, PNG_FORMAT_RGB, rgb), PackARGB(255, 1, 2, 3),
         PackARGB(255, 250, 251, 252), "colour without alpha gets an opaque filler"},
        {EncodeFormat(2, 1, PNG_FORMAT_RGBA_COLORMAP, indices, colormap, 2), PackARGB(0, 9, 8, 7),
         PackARGB(255, 40, 50, 60), "a palette with transparency becomes colour with alpha"},
    };
    for (const Case& c : cases) {
        Image decoded = Decode(c.png);
        ASSERT_NE(decoded, nullptr) << c.why;
        EXPECT_EQ(decoded->Pixel(0, 0), c.first) << c.why;
        EXPECT_EQ(decoded->Pixel(1, 0), c.second) << c.why;
    }
}

// The null pointer comes with a size of 100, so the size alone can't reject it. Seven bytes are
// one short of a PNG signature, eight are a signature with nothing behind it, and the nine JPEG
// bytes are long enough but don't match.
TEST(PngDecoderTest, ShortOrForeignBytesGiveNoImage) {
    const std::vector<unsigned char> signatureOnly = {137, 80, 78, 71, 13, 10, 26, 10};
    const std::vector<unsigned char> jpegStart = {0xff, 0xd8, 0xff, 0xe0, 0, 16, 'J', 'F', 'I'};
    EXPECT_EQ(DecodePngFromMemory(nullptr, 100), nullptr);
    EXPECT_EQ(DecodePngFromMemory(signatureOnly.data(), 7), nullptr);
    EXPECT_EQ(Decode(signatureOnly), nullptr);
    EXPECT_EQ(Decode(jpegStart), nullptr);
}

// Every prefix of a picture that cuts into its image data, and the picture with any one byte of
// its image-data chunk damaged, give no image (and no crash, read past the bytes or leak).
TEST(PngDecoderTest, TruncatedOrDamagedPicturesFailCleanly) {
    Image source(IPixelImage::Create(16, 16));
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 16; ++x) {
            source->SetPixel(x, y, PackARGB(255 - x, x * 16, y * 16, x ^ y));
        }
    }
    const std::vector<unsigned char> png = EncodePng(*source);
    // The closing IEND chunk takes 12 bytes, so the longest prefix tried, size - 13, also lacks
    // the byte before that chunk. Adding 12 on the left avoids an unsigned subtraction that would
    // wrap for a tiny file.
    for (size_t length = 0; length + 12 < png.size(); ++length) {
        std::vector<unsigned char> prefix(png.begin(), png.begin() + length);
        EXPECT_EQ(Decode(prefix), nullptr) << "prefix of " << length << " bytes";
    }
    // The image-data chunk: length, type, data and check value.
    const std::string text(png.begin(), png.end());
    const size_t type = text.find("IDAT");
    ASSERT_NE(type, std::string::npos);
    // The chunk length is stored big-endian in the four bytes before the type: 0, 0, 1, 44 gives
    // 256 + 44 = 300. Each byte is widened before its shift so that the top one can't overflow an
    // int.
    const size_t dataLength = size_t{png[type - 4]} << 24 | size_t{png[type - 3]} << 16 |
                              size_t{png[type - 2]} << 8 | png[type - 1];
    for (size_t i = type - 4; i < type + 4 + dataLength + 4; ++i) {
        std::vector<unsigned char> damaged = png;
        // XOR with a non-zero value changes the byte whatever it held.
        damaged[i] ^= 0x41;
        EXPECT_EQ(Decode(damaged), nullptr) << "damaged byte " << i;
    }
}

} // namespace

} // namespace tidewell
