#pragma once

#include "editor/IPixelImage.h"

#include <mutex>

namespace tidewell {

// Decoded images by resource id, shared by every editor of the module. Entries are kept in
// insertion order and never removed while the module is loaded; a failed load is kept as one null
// entry per id and loaded again on the next request. The lock is held only while searching or
// appending, never while decoding, so two editors missing at once both decode and both append
// (the first image found wins).
class IImageCache {
public:
    IImageCache() = default;
    // Deletes every cached image.
    ~IImageCache();

    IImageCache(const IImageCache&) = delete;
    IImageCache& operator=(const IImageCache&) = delete;

    // The module-wide cache; its images are deleted when the module is unloaded.
    static IImageCache& Module();

    // Any thread; takes the cache lock. The image of the first entry for the id that holds one,
    // or null.
    const IPixelImage* Find(int resourceId);
    // Any thread; takes the cache lock. Appends {id, image}; the cache owns the image from now
    // on. A null image is not appended again when the id already has an entry. False (and the
    // image deleted) when the list cannot grow.
    bool Append(int resourceId, IPixelImage* image);
    // Any thread; takes the cache lock.
    int NEntries();

private:
    struct Entry {
        int resourceId;
        IPixelImage* image;
    };

    std::mutex mMutex;
    Entry* mEntries = nullptr;
    int mCount = 0;
    int mCapacity = 0;
};

} // namespace tidewell
