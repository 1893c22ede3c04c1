#include "editor/EditorModuleWin.h"

#include <atomic>

namespace {

// Written once while the host loads the module, read by every editor on the UI thread.
std::atomic<HINSTANCE> gEditorModule{nullptr};

} // namespace

HINSTANCE EditorModuleHandle() {
    return gEditorModule.load(std::memory_order_acquire);
}

void SetEditorModuleHandle(HINSTANCE module) {
    gEditorModule.store(module, std::memory_order_release);
}
