#pragma once

#include "editor/IGraphicsTypes.h"

#include <mutex>

namespace tidewell {

// What a platform font is on this platform: the description the window host needs to make
// the native font when it draws text.
struct IPlatformFont {
    char face[kFontFaceSize];
    int32_t size;
    int32_t weight; // 700 bold, 400 normal
    bool italic;
    int32_t quality;    // ITextQuality
    int32_t escapement; // tenths of a degree
};

// Platform fonts by face, size, style and orientation, shared by every editor of the module and
// deleted when the module is unloaded.
class IFontCache {
public:
    IFontCache() = default;
    ~IFontCache();

    IFontCache(const IFontCache&) = delete;
    IFontCache& operator=(const IFontCache&) = delete;

    static IFontCache& Module();

    // Any thread; takes the cache lock. The cached font for the style, made on the first
    // request; null only when out of memory. The cache keeps ownership.
    IPlatformFont* FontFor(const ITextStyle& style);
    // Any thread; takes the cache lock.
    int NFonts();

private:
    struct Entry {
        char face[kFontFaceSize];
        int32_t size;
        int32_t style;
        int32_t orientation;
        IPlatformFont* font;
    };

    std::mutex mMutex;
    Entry* mEntries = nullptr;
    int mCount = 0;
    int mCapacity = 0;
};

} // namespace tidewell
