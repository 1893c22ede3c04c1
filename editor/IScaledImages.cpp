/*
 * Looks up a resampled region in a list and, on a miss, makes it with ResampleRegion and stores
 * it, deleting the oldest image when the list is full.
 */
#include "editor/IScaledImages.h"

#include "editor/IPixelResample.h"

namespace tidewell {

IScaledImages::~IScaledImages() {
    Clear();
}

const IPixelImage* IScaledImages::Get(const IPixelImage* source, const IBounds& region, int width,
                                      int height) {
    if (source == nullptr) {
        return nullptr;
    }
    for (const Entry& e : mEntries) {
        // The source is matched by address alone, so entries must be cleared once it is freed or
        // its pixels change.
        if (e.source == source && e.region == region && e.width == width && e.height == height) {
            return e.image;
        }
    }
    IPixelImage* image = ResampleRegion(*source, region, width, height);
    if (image == nullptr) {
        return nullptr;
    }
    // Evicting after the resample means a failure drops nothing. A pointer returned earlier may
    // die here.
    if (static_cast<int>(mEntries.size()) >= kMaxEntries) {
        delete mEntries.front().image;
        mEntries.erase(mEntries.begin());
    }
    mEntries.push_back({source, region, width, height, image});
    return image;
}

void IScaledImages::Clear() {
    for (Entry& e : mEntries) {
        delete e.image;
    }
    mEntries.clear();
}

} // namespace tidewell
