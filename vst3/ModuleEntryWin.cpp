// The module's exported entry points on Windows, the only symbols it shows a host (listed in
// Tidewell.def).

#include "vst3/PluginFactory.h"

#include "editor/EditorModuleWin.h"

#include <windows.h>

namespace {

// The DLL's own instance handle, stored when Windows attaches the module to a process.
HINSTANCE gModuleHandle = nullptr;

} // namespace

// Loader thread, loader lock held by Windows: nothing here may load libraries or wait.
extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID /*reserved*/) {
    if (reason == DLL_PROCESS_ATTACH) {
        gModuleHandle = instance;
    }
    return TRUE;
}

// Host thread that loads the module, right after LoadLibrary; no lock.
extern "C" bool PLUGIN_API InitDll() {
    SetEditorModuleHandle(gModuleHandle);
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
