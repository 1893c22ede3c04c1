/*
 * Passes a host's view calls on to the editor held by the plug-in object, which is fetched from
 * the owner on each call that needs it and may be null. Attaching hands the editor an event loop
 * and then opens the window; removal closes the window and then takes the loop away. One reference
 * on the owner, taken in the constructor, keeps it alive as long as the view.
 */
#include "vst3/IPlugVST3View.h"

#include "plugin/IEditorEventLoop.h"
#include "vst3/IPlugVST3.h"

#if SMTG_OS_LINUX
#include "vst3/IPlugVST3RunLoop.h"
#endif

#include <cstring>

using namespace Steinberg;

namespace tidewell {

IPlugVST3View::IPlugVST3View(IPlugVST3* ownerPlug) : owner(ownerPlug) {
    owner->addRef();
}

// The loop goes first because DropEventLoop asks the owner for the editor; the release comes last
// because it may destroy the owner.
IPlugVST3View::~IPlugVST3View() {
    DropEventLoop();
    owner->ForgetViews();
    owner->release();
}

namespace {

// The native window type the editor embeds into.
#if SMTG_OS_LINUX
constexpr char kEditorPlatformType[] = "X11EmbedWindowID";
#else
constexpr char kEditorPlatformType[] = "HWND";
#endif

bool IsEditorPlatformType(FIDString type) {
    return type != nullptr && std::strcmp(type, kEditorPlatformType) == 0;
}

} // namespace

tresult PLUGIN_API IPlugVST3View::isPlatformTypeSupported(FIDString type) {
    if (owner->GetEditor() == nullptr) {
        return kResultFalse;
    }
    return IsEditorPlatformType(type) ? kResultOk : kResultFalse;
}

tresult PLUGIN_API IPlugVST3View::attached(void* parent, FIDString type) {
    IPlugEditor* editor = owner->GetEditor();
    if (editor == nullptr) {
        return kResultFalse;
    }
    // Another platform type gets no window but still reports success.
    if (IsEditorPlatformType(type)) {
        // Set before OpenWindow, so the editor already has the loop while the window is being
        // made.
        FindEventLoop();
        editor->OpenWindow(parent);
    }
    owner->OnEditorOpened();
    return kResultOk;
}

tresult PLUGIN_API IPlugVST3View::removed() {
    if (IPlugEditor* editor = owner->GetEditor()) {
        owner->OnEditorClosed();
        editor->CloseWindow();
    }
    // Outside the editor check, so the loop is given up even when no editor is left to close.
    DropEventLoop();
    systemWindow = nullptr;
    removedFromParent();
    return kResultOk;
}

tresult PLUGIN_API IPlugVST3View::getSize(ViewRect* size) {
    const IPlugEditor* editor = owner->GetEditor();
    if (editor == nullptr || size == nullptr) {
        return kResultFalse;
    }
    *size = ViewRect(0, 0, editor->EditorWidth(), editor->EditorHeight());
    return kResultOk;
}

tresult PLUGIN_API IPlugVST3View::onSize(ViewRect* newSize) {
    if (newSize == nullptr) {
        return kResultOk;
    }
    rect = *newSize;
    // Only a resize announced through ExpectResize is reported to the owner, and one announcement
    // covers one call. A null size returns earlier and leaves the announcement pending.
    if (expectingResize) {
        owner->OnEditorResized();
        expectingResize = false;
    }
    return kResultOk;
}

tresult PLUGIN_API IPlugVST3View::setContentScaleFactor(ScaleFactor factor) {
    IPlugEditor* editor = owner->GetEditor();
    if (editor == nullptr) {
        return kResultFalse;
    }
    return editor->SetContentScale(factor) ? kResultTrue : kResultFalse;
}

void IPlugVST3View::FindEventLoop() {
    DropEventLoop();
#if SMTG_OS_LINUX
    // The frame is the usual place; some hosts offer the loop only through their context.
    eventLoop.reset(IPlugVST3RunLoop::Find(plugFrame, owner->getHostContext()));
#endif
    if (IPlugEditor* editor = owner->GetEditor()) {
        // Off Linux the pointer is still empty here, so the editor is given null.
        editor->SetEventLoop(eventLoop.get());
    }
}

void IPlugVST3View::DropEventLoop() {
    if (!eventLoop) {
        return;
    }
    if (IPlugEditor* editor = owner->GetEditor()) {
        // Comes before the reset, which destroys the loop the editor was pointing at.
        editor->ForgetEventLoop(eventLoop.get());
    }
    eventLoop.reset();
}

} // namespace tidewell
