/*
 * Searches a module's constant resource table in order; the entry found then serves as the handle
 * from which size and bytes are read, without copying.
 */
#include "editor/ModuleResources.h"

#include <cctype>

namespace tidewell {

namespace {

bool SameTypeName(const char* a, const char* b) {
    if (a == nullptr || b == nullptr) {
        return false;
    }
    for (; *a != '\0' && *b != '\0'; ++a, ++b) {
        // toupper is undefined for negative values other than EOF, so bytes above 127 are cast
        // first.
        if (std::toupper(static_cast<unsigned char>(*a)) !=
            std::toupper(static_cast<unsigned char>(*b))) {
            return false;
        }
    }
    // At least one name has ended here; they match only if both have, so "PNG" differs from
    // "PNGX".
    return *a == *b;
}

} // namespace

const IResourceEntry* FindModuleResource(const IResourceModule* module, int id, const char* type) {
    if (module == nullptr || module->entries == nullptr) {
        return nullptr;
    }
    for (int i = 0; i < module->count; ++i) {
        const IResourceEntry& entry = module->entries[i];
        // With duplicate entries, the first one wins.
        if (entry.id == id && SameTypeName(entry.type, type)) {
            return &entry;
        }
    }
    return nullptr;
}

unsigned SizeofModuleResource(const IResourceModule* /*module*/, const IResourceEntry* resource) {
    return resource != nullptr ? resource->size : 0u;
}

const void* LockModuleResource(const IResourceModule* /*module*/, const IResourceEntry* resource) {
    return resource != nullptr ? resource->bytes : nullptr;
}

} // namespace tidewell
