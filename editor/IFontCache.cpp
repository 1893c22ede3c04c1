/*
 * Looks up or makes the font description for a text style in one array that a mutex guards. Each
 * font is allocated apart from the array, and entries are added but not removed before
 * destruction, so a pointer handed out stays valid when the array grows.
 */
#include "editor/IFontCache.h"

#include <cstdio>
#include <cstring>
#include <new>

namespace tidewell {

IFontCache::~IFontCache() {
    for (int i = 0; i < mCount; ++i) {
        delete mEntries[i].font;
    }
    delete[] mEntries;
}

IFontCache& IFontCache::Module() {
    static IFontCache cache;
    return cache;
}

IPlatformFont* IFontCache::FontFor(const ITextStyle& style) {
    char face[kFontFaceSize];
    // The precision bounds both the read and the copy, so a face without a NUL is handled, and the
    // search compares names cut to the same length.
    std::snprintf(face, sizeof(face), "%.*s", kFontFaceSize - 1, style.face);

    std::lock_guard<std::mutex> lock(mMutex);
    for (int i = 0; i < mCount; ++i) {
        const Entry& e = mEntries[i];
        if (e.size == style.size && e.style == style.style && e.orientation == style.orientation &&
            std::strcmp(e.face, face) == 0) {
            return e.font;
        }
    }
    if (mCount == mCapacity) {
        // Capacity goes 8, 16, 32. Room is made before the font is allocated, so a finished font
        // can always be stored.
        const int capacity = mCapacity > 0 ? mCapacity * 2 : 8;
        Entry* grown = new (std::nothrow) Entry[capacity];
        if (grown == nullptr) {
            return nullptr;
        }
        for (int i = 0; i < mCount; ++i) {
            grown[i] = mEntries[i];
        }
        delete[] mEntries;
        mEntries = grown;
        mCapacity = capacity;
    }
    IPlatformFont* font = new (std::nothrow) IPlatformFont();
    if (font == nullptr) {
        return nullptr;
    }
    std::memcpy(font->face, face, sizeof(face));
    font->size = style.size;
    font->weight = style.style == kTextBold ? 700 : 400;
    font->italic = style.style == kTextItalic;
    font->quality = style.quality;
    // Degrees become tenths: 90 gives 900.
    font->escapement = style.orientation * 10;

    Entry& entry = mEntries[mCount++];
    std::memcpy(entry.face, face, sizeof(face));
    entry.size = style.size;
    entry.style = style.style;
    entry.orientation = style.orientation;
    entry.font = font;
    return font;
}

int IFontCache::NFonts() {
    std::lock_guard<std::mutex> lock(mMutex);
    return mCount;
}

} // namespace tidewell
