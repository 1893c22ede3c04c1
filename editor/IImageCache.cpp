#include "editor/IImageCache.h"

#include <new>

namespace tidewell {

IImageCache::~IImageCache() {
    for (int i = 0; i < mCount; ++i) {
        delete mEntries[i].image;
    }
    delete[] mEntries;
}

IImageCache& IImageCache::Module() {
    static IImageCache cache;
    return cache;
}

const IPixelImage* IImageCache::Find(int resourceId) {
    std::lock_guard<std::mutex> lock(mMutex);
    for (int i = 0; i < mCount; ++i) {
        // Skipping failed entries: a later successful load must be found, or every request
        // would decode the image again and grow the list.
        if (mEntries[i].resourceId == resourceId && mEntries[i].image != nullptr) {
            return mEntries[i].image;
        }
    }
    return nullptr;
}

bool IImageCache::Append(int resourceId, IPixelImage* image) {
    std::lock_guard<std::mutex> lock(mMutex);
    if (image == nullptr) {
        // One failure entry per id is enough; repeated failures must not grow the list.
        for (int i = 0; i < mCount; ++i) {
            if (mEntries[i].resourceId == resourceId) {
                return true;
            }
        }
    }
    if (mCount == mCapacity) {
        const int capacity = mCapacity > 0 ? mCapacity * 2 : 16;
        Entry* grown = new (std::nothrow) Entry[capacity];
        if (grown == nullptr) {
            delete image;
            return false;
        }
        for (int i = 0; i < mCount; ++i) {
            grown[i] = mEntries[i];
        }
        delete[] mEntries;
        mEntries = grown;
        mCapacity = capacity;
    }
    mEntries[mCount++] = {resourceId, image};
    return true;
}

int IImageCache::NEntries() {
    std::lock_guard<std::mutex> lock(mMutex);
    return mCount;
}

} // namespace tidewell
