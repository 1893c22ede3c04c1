#pragma once

#include "lv2/Lv2DisplayEventReader.h"
#include "lv2/Lv2IdleLoop.h"
#include "lv2/Lv2PluginClass.h"
#include "lv2/Lv2Ports.h"
#include "plugin/IPlugBase.h"

#include <lv2/options/options.h>
#include <lv2/ui/ui.h>
#include <lv2/urid/urid.h>

#include <memory>
#include <vector>

namespace tidewell {

// The effect's editor as an LV2 X11 UI, embedded into the host's parent window. It talks to the
// plug-in only through the control ports: the editor runs on an instance of its own, whose
// values follow the port events, and each idle call sends the values the editor changed to the
// host as port writes. The window's timer and display events run in the host's idle calls; a
// change of the editor's size (its display scale: the host's ui:scaleFactor option, or else the
// display's own, or the toolkit's GDK_SCALE where the display says 96 dpi) goes to the host as a
// resize request. The start and end of each edit go to the host through ui:touch when it offers
// it, around the edit's port writes; a host may set ui:scaleFactor through the options
// interface while the UI is open. The display port's events (atom:eventTransfer, with the host's
// URID map) hand the processing instance's display values to the editor's instance.
// Threads: the host's UI thread only.
class Lv2Ui final : public IEditorGestureListener {
public:
    // UI thread; no lock. The editor of the layout whose URI is pluginUri. Null for another URI,
    // when the host gives no parent window, the effect or its editor cannot be made, or the
    // window does not open. widget receives the editor's X11 window.
    static Lv2Ui* Create(const Lv2PluginClass& plugin, const char* pluginUri,
                         LV2UI_Write_Function write, LV2UI_Controller controller,
                         const LV2_Feature* const* features, LV2UI_Widget* widget);
    // UI thread; no lock. Closes the window.
    ~Lv2Ui();

    Lv2Ui(const Lv2Ui&) = delete;
    Lv2Ui& operator=(const Lv2Ui&) = delete;

    // UI thread; no lock. A control port's value from the host (float protocol), or an event of
    // the display port (its values shown when they are the effect's, else ignored); other ports
    // are ignored.
    void PortEvent(uint32_t port, uint32_t size, uint32_t format, const void* buffer);
    // UI thread; no lock (the editor's own changes take the editor instance's lock). The host's
    // idle call: window events, the editor's timer, edits to the host, its size.
    void Idle();
    // UI thread; no lock. The options interface: ui:scaleFactor (a float from 1 to 4) re-scales
    // the editor and its window; the host hears the new size at the next idle call, not from
    // inside this one. Other keys are refused.
    uint32_t GetOptions(LV2_Options_Option* options) const;
    uint32_t SetOptions(const LV2_Options_Option* options);

    // UI thread, from inside the editor's event handling in an idle call; no lock.
    void OnEditorGestureBegan(int paramIndex) override;
    void OnEditorGestureEnded(int paramIndex) override;

private:
    Lv2Ui(std::unique_ptr<IPlugBase> plug, const Lv2PluginClass& plugin, int inputs,
          LV2UI_Write_Function write, LV2UI_Controller controller,
          const LV2_Feature* const* features);

    void ShowDisplayEvent(uint32_t size, const void* atom);
    void SendEditedValues();
    void FollowEditorSize();
    void Touch(int paramIndex, bool grabbed);

    std::unique_ptr<IPlugBase> mPlug;
    IPlugEditor* mEditor;
    Lv2Ports mPorts;
    LV2UI_Write_Function mWrite;
    LV2UI_Controller mController;
    const LV2UI_Resize* mResize;
    const LV2UI_Touch* mTouch;
    // ui:scaleFactor and atom:Float, 0 when the host maps no URIs.
    LV2_URID mScaleFactorKey = 0;
    LV2_URID mFloatType = 0;
    // The factor the host last gave, 0 for none.
    float mHostScale = 0.0f;
    Lv2DisplayEventReader mDisplayEvents;
    Lv2IdleLoop mLoop;
    // Each parameter's value as the host last knew it.
    std::vector<double> mKnown;
    int mWidth = 0;
    int mHeight = 0;
};

} // namespace tidewell
