// The module's exported entry points on Windows, the only symbols it shows a host (listed in
// the product's module definition file).

#include "vst3/PluginFactory.h"

namespace tidewell {

// Host thread that loads the module, right after LoadLibrary; no lock.
extern "C" bool PLUGIN_API InitDll() {
    return true;
}

// Host thread, before FreeLibrary; no lock.
extern "C" bool PLUGIN_API ExitDll() {
    return true;
}

// Any host thread; takes the module's factory lock.
extern "C" Steinberg::IPluginFactory* PLUGIN_API GetPluginFactory() {
    return AcquirePluginFactory();
}

} // namespace tidewell
