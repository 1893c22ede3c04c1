// The module's exported entry points, the only symbols it shows a host.

#include "vst3/PluginFactory.h"

#include <mutex>

#define TIDEWELL_EXPORT extern "C" __attribute__((visibility("default")))

namespace tidewell {

namespace {

std::mutex gEntryLock;
int gEntryCount = 0;
void* gModuleHandle = nullptr;

} // namespace

// Host thread that loads the module; no lock.
TIDEWELL_EXPORT bool InitDll() {
    return true;
}

// Host thread that unloads the module; no lock.
TIDEWELL_EXPORT bool ExitDll() {
    return true;
}

// Host thread that loads the module, right after dlopen; takes the entry lock. Calls may
// nest: only the first initialises the module.
TIDEWELL_EXPORT bool ModuleEntry(void* sharedLibraryHandle) {
    std::lock_guard<std::mutex> lock(gEntryLock);
    if (++gEntryCount > 1) {
        return true;
    }
    gModuleHandle = sharedLibraryHandle;
    return InitDll();
}

// Host thread, before dlclose; takes the entry lock. Only the last of nested calls exits.
TIDEWELL_EXPORT bool ModuleExit() {
    std::lock_guard<std::mutex> lock(gEntryLock);
    if (gEntryCount == 0) {
        return false;
    }
    if (--gEntryCount > 0) {
        return true;
    }
    gModuleHandle = nullptr;
    return ExitDll();
}

// Any host thread; takes the module's factory lock.
TIDEWELL_EXPORT Steinberg::IPluginFactory* PLUGIN_API GetPluginFactory() {
    return AcquirePluginFactory();
}

} // namespace tidewell
