#pragma once

namespace tidewell {

// Resources carried inside the module, looked up the way the Windows resource functions do:
// find by integer id and type name, then ask for the size and the bytes. The bytes live in the
// module's read-only data and stay valid while the module is loaded.

struct IResourceEntry {
    int id;
    const char* type;
    const unsigned char* bytes;
    unsigned size;
};

// The resources of one module (the counterpart of a module instance handle).
struct IResourceModule {
    const IResourceEntry* entries;
    int count;
};

// This module's own table, generated at build time from resources/img.
const IResourceModule* ThisResourceModule();

// Any thread; no lock (the tables are constant). Null when the module has no resource with this
// id and type; type names compare without regard to case.
const IResourceEntry* FindModuleResource(const IResourceModule* module, int id, const char* type);
// 0 for a null resource.
unsigned SizeofModuleResource(const IResourceModule* module, const IResourceEntry* resource);
// Null for a null resource.
const void* LockModuleResource(const IResourceModule* module, const IResourceEntry* resource);

} // namespace tidewell
