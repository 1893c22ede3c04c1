/*
 * Loads a picture in stages, each of which can end in null: the name's extension is checked first,
 * then the resource is found by id, and its bytes go to the PNG decoder.
 */
#include "editor/PngResourceLoader.h"

#include "editor/PngDecoder.h"

#include <cctype>
#include <cstring>

namespace tidewell {

namespace {

bool IsPngExtension(const char* extension) {
    const char* expected = "png";
    for (int i = 0; i < 3; ++i) {
        // A terminator also counts as a mismatch, so a shorter extension is not read past its end.
        if (std::tolower(static_cast<unsigned char>(extension[i])) != expected[i]) {
            return false;
        }
    }
    return extension[3] == '\0';
}

} // namespace

const char* ResourceNameExtension(const char* name) {
    if (name == nullptr || name[0] == '\0') {
        return "";
    }
    const char* dot = std::strrchr(name, '.');
    // Without a dot, "xpng" gives "png" and is accepted, while "png" gives "ng" and is refused.
    return dot != nullptr ? dot + 1 : name + 1;
}

IPixelImage* LoadPngResource(const IResourceModule* module, int resourceId, const char* name) {
    if (!IsPngExtension(ResourceNameExtension(name))) {
        return nullptr;
    }
    const IResourceEntry* resource = FindModuleResource(module, resourceId, kPngResourceType);
    if (resource == nullptr) {
        return nullptr;
    }
    const unsigned size = SizeofModuleResource(module, resource);
    const void* bytes = LockModuleResource(module, resource);
    if (size < 8 || bytes == nullptr) {
        return nullptr;
    }
    return DecodePngFromMemory(static_cast<const unsigned char*>(bytes), size);
}

} // namespace tidewell
