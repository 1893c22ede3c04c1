#pragma once

#include "editor/IGraphicsTypes.h"
#include "editor/IPixelImage.h"

#include <vector>

namespace tidewell {

// One editor's pictures resampled for a display scale that no image set has: each entry is a
// region of a source image (a strip's frame, or the visible part of the background) made to a
// device size, resampled the first time it is drawn. Owned by the editor and used on the UI
// thread only; at most kMaxEntries are kept, the oldest dropped first.
class IScaledImages {
public:
    static constexpr int kMaxEntries = 256;

    IScaledImages() = default;
    ~IScaledImages();
    IScaledImages(const IScaledImages&) = delete;
    IScaledImages& operator=(const IScaledImages&) = delete;

    // The region of source at width x height; null when it cannot be made.
    const IPixelImage* Get(const IPixelImage* source, const IBounds& region, int width, int height);
    void Clear();
    int NEntries() const { return static_cast<int>(mEntries.size()); }

private:
    struct Entry {
        const IPixelImage* source;
        IBounds region;
        int width;
        int height;
        IPixelImage* image;
    };

    std::vector<Entry> mEntries;
};

} // namespace tidewell
