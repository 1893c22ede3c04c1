#pragma once

#include "pluginterfaces/gui/iplugviewcontentscalesupport.h"
#include "public.sdk/source/common/pluginview.h"

#include <memory>

namespace tidewell {

class IPlugVST3;
class IEditorEventLoop;

// The host's view of the editor: forwards attach, remove and size calls to the core's editor and
// carries the editor's own size requests to the host frame. Without an editor it refuses
// platform types, attaching and size queries, but keeps its place in the adapter's list. The
// host's display scale goes to the editor, whose size then follows it.
class IPlugVST3View : public Steinberg::CPluginView,
                      public Steinberg::IPlugViewContentScaleSupport {
public:
    // UI thread. Takes one reference on the owner.
    explicit IPlugVST3View(IPlugVST3* owner);
    // UI thread. Empties the owner's list of views and releases the owner. An editor window
    // left open stops using this view's event loop.
    ~IPlugVST3View() override;

    // UI thread; no lock.
    Steinberg::tresult PLUGIN_API isPlatformTypeSupported(Steinberg::FIDString type) override;
    // UI thread; no lock.
    Steinberg::tresult PLUGIN_API attached(void* parent, Steinberg::FIDString type) override;
    // UI thread; no lock.
    Steinberg::tresult PLUGIN_API removed() override;
    // UI thread; no lock.
    Steinberg::tresult PLUGIN_API getSize(Steinberg::ViewRect* size) override;
    // UI thread; no lock.
    Steinberg::tresult PLUGIN_API onSize(Steinberg::ViewRect* newSize) override;
    // UI thread; no lock. Factors 1 to 4; the new size reaches the host's frame (resizeView)
    // when it changes.
    Steinberg::tresult PLUGIN_API setContentScaleFactor(ScaleFactor factor) override;

    DEFINE_INTERFACES
    DEF_INTERFACE(Steinberg::IPlugViewContentScaleSupport)
    END_DEFINE_INTERFACES(Steinberg::CPluginView)
    REFCOUNT_METHODS(Steinberg::CPluginView)

    Steinberg::IPlugFrame* Frame() const { return plugFrame; }
    void ExpectResize() { expectingResize = true; }

private:
    // The host's run loop, wrapped for the editor, while attached (Linux hosts only).
    void FindEventLoop();
    void DropEventLoop();

    IPlugVST3* owner;
    bool expectingResize = false;
    std::unique_ptr<IEditorEventLoop> eventLoop;
};

} // namespace tidewell
