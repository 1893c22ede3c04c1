#include "editor/PngDecoder.h"

#include <png.h>

#include <csetjmp>
#include <cstdlib>
#include <cstring>

namespace tidewell {

namespace {

const unsigned char kPngSignature[8] = {137, 80, 78, 71, 13, 10, 26, 10};

struct MemoryReader {
    const unsigned char* bytes;
    size_t length;
    size_t position;
};

// A read past the end gets the remaining bytes followed by zeros; the decoder then fails on
// its own checks instead of reading outside the block.
void ReadFromMemory(png_structp png, png_bytep out, png_size_t count) {
    MemoryReader* reader = static_cast<MemoryReader*>(png_get_io_ptr(png));
    const size_t remaining = reader->length - reader->position;
    const size_t taken = count < remaining ? count : remaining;
    std::memcpy(out, reader->bytes + reader->position, taken);
    std::memset(out + taken, 0, count - taken);
    reader->position += taken;
}

void IgnoreWarning(png_structp, png_const_charp) {}

// Quiet: the caller learns of the failure from the null result.
void JumpOnError(png_structp png, png_const_charp) {
    png_longjmp(png, 1);
}

// Everything the decode allocates lives here, outside the function that calls setjmp, so the
// error path can free it after libpng jumps back. Plain data only: no destructor is skipped.
struct DecodeState {
    png_structp png;
    png_infop info;
    unsigned char* rows;
    png_bytep* rowPointers;
    png_uint_32 width;
    png_uint_32 height;
};

void ReleaseDecodeState(DecodeState* state) {
    std::free(state->rowPointers);
    std::free(state->rows);
    png_destroy_read_struct(&state->png, state->info != nullptr ? &state->info : nullptr, nullptr);
}

// C-style decode into state->rows (4 bytes per pixel: alpha, red, green, blue). Returns false
// on any decoder error.
bool DecodeRows(DecodeState* state, MemoryReader* reader) {
    state->png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, JumpOnError, IgnoreWarning);
    if (state->png == nullptr) {
        return false;
    }
    state->info = png_create_info_struct(state->png);
    if (state->info == nullptr) {
        return false;
    }
    if (setjmp(png_jmpbuf(state->png))) {
        return false;
    }
    png_structp png = state->png;
    png_infop info = state->info;
    png_set_user_limits(png, 32768, 32768);
    png_set_read_fn(png, reader, ReadFromMemory);
    png_read_info(png, info);

    int bitDepth = 0;
    int colorType = 0;
    png_get_IHDR(png, info, &state->width, &state->height, &bitDepth, &colorType, nullptr, nullptr,
                 nullptr);
    // Refused before the rows are allocated: a header of a few bytes can claim gigabytes, which
    // the image would refuse only after they were taken.
    if (static_cast<long long>(state->width) * state->height > IPixelImage::kMaxPixels) {
        return false;
    }
    if (colorType == PNG_COLOR_TYPE_PALETTE) {
        png_set_palette_to_rgb(png);
    }
    if (colorType == PNG_COLOR_TYPE_GRAY && bitDepth < 8) {
        png_set_expand_gray_1_2_4_to_8(png);
    }
    const bool hasTransparency = png_get_valid(png, info, PNG_INFO_tRNS) != 0;
    if (hasTransparency) {
        png_set_tRNS_to_alpha(png);
    }
    if (bitDepth == 16) {
        png_set_strip_16(png);
    }
    if (bitDepth < 8) {
        png_set_packing(png);
    }
    if (colorType == PNG_COLOR_TYPE_GRAY || colorType == PNG_COLOR_TYPE_GRAY_ALPHA) {
        png_set_gray_to_rgb(png);
    }
    if ((colorType & PNG_COLOR_MASK_ALPHA) != 0 || hasTransparency) {
        png_set_swap_alpha(png);
    } else {
        png_set_filler(png, 0xff, PNG_FILLER_BEFORE);
    }
    png_set_interlace_handling(png);
    png_read_update_info(png, info);

    const size_t rowBytes = png_get_rowbytes(png, info);
    if (rowBytes != static_cast<size_t>(state->width) * 4u) {
        return false;
    }
    const size_t total = rowBytes * state->height;
    if (total / rowBytes != state->height) {
        return false;
    }
    state->rows = static_cast<unsigned char*>(std::malloc(total));
    state->rowPointers = static_cast<png_bytep*>(
        std::malloc(sizeof(png_bytep) * static_cast<size_t>(state->height)));
    if (state->rows == nullptr || state->rowPointers == nullptr) {
        return false;
    }
    for (png_uint_32 y = 0; y < state->height; ++y) {
        state->rowPointers[y] = state->rows + rowBytes * y;
    }
    png_read_image(png, state->rowPointers);
    return true;
}

} // namespace

IPixelImage* DecodePngFromMemory(const unsigned char* bytes, size_t length) {
    if (bytes == nullptr || length < 8 || std::memcmp(bytes, kPngSignature, 8) != 0) {
        return nullptr;
    }
    MemoryReader reader{bytes, length, 0};
    DecodeState state{};
    IPixelImage* image = nullptr;
    if (DecodeRows(&state, &reader)) {
        image = IPixelImage::Create(static_cast<int>(state.width), static_cast<int>(state.height));
    }
    if (image != nullptr) {
        const unsigned char* p = state.rows;
        for (int y = 0; y < image->Height(); ++y) {
            uint32_t* row = image->Row(y);
            for (int x = 0; x < image->Width(); ++x, p += 4) {
                row[x] = PackARGB(p[0], p[1], p[2], p[3]);
            }
        }
    }
    ReleaseDecodeState(&state);
    return image;
}

} // namespace tidewell
