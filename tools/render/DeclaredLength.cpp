/*
 * Reads the frame count out of a WAV or AIFF header with plain file calls. DeclaredFrameCount
 * tells the two apart by the first 12 bytes and hands the open file to WaveFrames or AiffFrames,
 * each of which gives ForEachChunk a visitor that looks for the chunks it needs. They all share
 * one file position, so the walk has to start right after those 12 bytes. The count stays -1
 * unless a header yields one.
 */
#include "tools/render/DeclaredLength.h"

#include <cstdio>
#include <cstring>

namespace tidewell {

namespace {

constexpr std::uint32_t kUnknownLength = 0xFFFFFFFFu;
constexpr std::uint16_t kWavePcm = 0x0001;
constexpr std::uint16_t kWaveFloat = 0x0003;
constexpr std::uint16_t kWaveExtensible = 0xFFFE;

// The bytes are widened before shifting, since a top byte of 0x80 or more shifted by 24 would not
// fit an int.
std::uint32_t Little32(const unsigned char* p) {
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

std::uint16_t Little16(const unsigned char* p) {
    return static_cast<std::uint16_t>(p[0] | p[1] << 8);
}

std::uint32_t Big32(const unsigned char* p) {
    return static_cast<std::uint32_t>(p[0]) << 24 | static_cast<std::uint32_t>(p[1]) << 16 |
           static_cast<std::uint32_t>(p[2]) << 8 | static_cast<std::uint32_t>(p[3]);
}

// Walks the chunks after a RIFF or FORM header; each gets its id, size and a file positioned
// at its data. The walk stops when visit returns false or the chunks end.
template <typename Visit>
void ForEachChunk(std::FILE* file, bool bigEndian, Visit visit) {
    unsigned char header[8];
    while (std::fread(header, 1, sizeof(header), file) == sizeof(header)) {
        const std::uint32_t size = bigEndian ? Big32(header + 4) : Little32(header + 4);
        // Worked out before visit moves the file position. Chunks are padded to even length: data
        // at offset 20 with size 5 puts the next header at 26, not 25.
        const long next = std::ftell(file) + static_cast<long>(size) + static_cast<long>(size & 1);
        if (!visit(header, size)) {
            return;
        }
        if (std::fseek(file, next, SEEK_SET) != 0) {
            return;
        }
    }
}

std::int64_t WaveFrames(std::FILE* file) {
    std::uint16_t blockAlign = 0;
    bool fixedFrames = false;
    std::int64_t frames = -1;
    ForEachChunk(file, false, [&](const unsigned char* header, std::uint32_t size) {
        if (std::memcmp(header, "fmt ", 4) == 0) {
            unsigned char format[16];
            if (size < sizeof(format) || std::fread(format, 1, sizeof(format), file) != 16) {
                return false;
            }
            const std::uint16_t tag = Little16(format);
            fixedFrames = tag == kWavePcm || tag == kWaveFloat || tag == kWaveExtensible;
            blockAlign = Little16(format + 12);
            return true;
        }
        if (std::memcmp(header, "data", 4) == 0) {
            // A data chunk met before fmt leaves fixedFrames false and the result -1. With a
            // blockAlign of 4, a size of 4003 gives 1000 frames, the incomplete last one dropped.
            if (fixedFrames && blockAlign > 0 && size != kUnknownLength) {
                frames = size / blockAlign;
            }
            return false;
        }
        return true;
    });
    return frames;
}

std::int64_t AiffFrames(std::FILE* file) {
    std::int64_t frames = -1;
    // The count does not depend on the sample data, so the walk ends at the first COMM chunk, even
    // one too short to read, which leaves -1.
    ForEachChunk(file, true, [&](const unsigned char* header, std::uint32_t size) {
        if (std::memcmp(header, "COMM", 4) != 0) {
            return true;
        }
        unsigned char common[6]; // channels (2 bytes), then the frame count
        if (size >= sizeof(common) && std::fread(common, 1, sizeof(common), file) == 6) {
            frames = Big32(common + 2);
        }
        return false;
    });
    return frames;
}

} // namespace

std::int64_t DeclaredFrameCount(const std::string& path) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) {
        return -1;
    }
    std::int64_t frames = -1;
    unsigned char form[12];
    if (std::fread(form, 1, sizeof(form), file) == sizeof(form)) {
        if (std::memcmp(form, "RIFF", 4) == 0 && std::memcmp(form + 8, "WAVE", 4) == 0) {
            frames = WaveFrames(file);
        } else if (std::memcmp(form, "FORM", 4) == 0 && (std::memcmp(form + 8, "AIFF", 4) == 0 ||
                                                         std::memcmp(form + 8, "AIFC", 4) == 0)) {
            frames = AiffFrames(file);
        }
    }
    std::fclose(file);
    return frames;
}

} // namespace tidewell
