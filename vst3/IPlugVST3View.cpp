#include "vst3/IPlugVST3View.h"

#include "vst3/IPlugVST3.h"

using namespace Steinberg;

IPlugVST3View::IPlugVST3View(IPlugVST3* ownerPlug) : owner(ownerPlug) {
    owner->addRef();
}

IPlugVST3View::~IPlugVST3View() {
    owner->ForgetViews();
    owner->release();
}

// Without an editor window there is no platform to embed into.
tresult PLUGIN_API IPlugVST3View::isPlatformTypeSupported(FIDString /*type*/) {
    return kResultFalse;
}

tresult PLUGIN_API IPlugVST3View::attached(void* /*parent*/, FIDString /*type*/) {
    return kResultFalse;
}

tresult PLUGIN_API IPlugVST3View::removed() {
    if (owner->GetEditor() != nullptr) {
        owner->OnEditorClosed();
    }
    systemWindow = nullptr;
    removedFromParent();
    return kResultOk;
}

tresult PLUGIN_API IPlugVST3View::getSize(ViewRect* /*size*/) {
    return kResultFalse;
}

tresult PLUGIN_API IPlugVST3View::onSize(ViewRect* newSize) {
    if (newSize == nullptr) {
        return kResultOk;
    }
    rect = *newSize;
    if (expectingResize) {
        owner->OnEditorResized();
        expectingResize = false;
    }
    return kResultOk;
}
