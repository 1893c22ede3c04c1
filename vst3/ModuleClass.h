#pragma once

#include <cstdint>

namespace tidewell {

class IPlugVST3;

// Makes one instance of the module's class; null when it could not be made. Called one at a time
// (the factory's creation lock held); may throw, the factory catches it.
using CreateEffectFunction = IPlugVST3* (*)();

// The module's one class as the product describes it; the factory answers hosts from it.
struct ModuleClass {
    const char* vendor;
    const char* url;
    const char* email;
    std::uint32_t classIdWords[4];
    const char* category;
    const char* name;
    const char* subCategories;
    const char* version;
    const char* sdkVersion;
    CreateEffectFunction create;
};

// The class of the product this module is built for, defined beside its effect. Any thread; no
// lock.
const ModuleClass& ProductModuleClass();

} // namespace tidewell
