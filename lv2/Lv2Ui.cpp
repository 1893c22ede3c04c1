/*
 * Runs an effect's editor on an effect instance of its own and keeps that instance and the host in
 * step. Host values arrive through PortEvent; edits leave through SendEditedValues, which idle
 * calls and both gesture callbacks run. Both directions update mKnown, so a value that came from
 * the host is not written back to it. Create sets the scales, the gesture listener and the event
 * loop before it opens the window, and the destructor undoes the listener, the window and the loop
 * in that order.
 */
#include "lv2/Lv2Ui.h"

#include "lv2/Lv2Features.h"
#include "plugin/DisplayScale.h"

#include <lv2/atom/atom.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>

namespace tidewell {

namespace {

// The display scale the host asks for (ui:scaleFactor among its options), 0 when it names none.
double HostScaleFactor(const LV2_Feature* const* features) {
    const auto* map = static_cast<const LV2_URID_Map*>(FindLv2Feature(features, LV2_URID__map));
    const auto* options =
        static_cast<const LV2_Options_Option*>(FindLv2Feature(features, LV2_OPTIONS__options));
    if (map == nullptr || options == nullptr) {
        return 0.0;
    }
    const LV2_URID scale = map->map(map->handle, LV2_UI__scaleFactor);
    const LV2_URID floatType = map->map(map->handle, LV2_ATOM__Float);
    // The option array ends at an entry whose key is 0. Type and size are checked before the value
    // is read as a float.
    for (const LV2_Options_Option* o = options; o->key != 0; ++o) {
        if (o->key == scale && o->type == floatType && o->size == sizeof(float) &&
            o->value != nullptr) {
            return *static_cast<const float*>(o->value);
        }
    }
    return 0.0;
}

} // namespace

Lv2Ui* Lv2Ui::Create(const Lv2PluginClass& plugin, const char* pluginUri,
                     LV2UI_Write_Function write, LV2UI_Controller controller,
                     const LV2_Feature* const* features, LV2UI_Widget* widget) {
    const Lv2Layout* layout = nullptr;
    for (const Lv2Layout& candidate : plugin.layouts) {
        if (pluginUri != nullptr && std::strcmp(pluginUri, candidate.uri) == 0) {
            layout = &candidate;
        }
    }
    void* parent = FindLv2Feature(features, LV2_UI__parent);
    if (layout == nullptr || parent == nullptr || write == nullptr || widget == nullptr) {
        return nullptr;
    }
    std::unique_ptr<IPlugBase> plug(plugin.create());
    // From here on an early return frees the effect instance through its unique_ptr.
    if (!plug || plug->GetEditor() == nullptr) {
        return nullptr;
    }
    std::unique_ptr<Lv2Ui> ui(new (std::nothrow) Lv2Ui(std::move(plug), plugin, layout->inputs,
                                                       write, controller, features));
    if (!ui) {
        return nullptr;
    }
    // A factor the editor does not draw at leaves it at the display's own scale.
    const double scale = HostScaleFactor(features);
    if (scale > 0.0) {
        ui->mHostScale = static_cast<float>(scale);
        ui->mEditor->SetContentScale(scale);
    }
    // GTK hosts scale their own windows by GDK_SCALE and may pass no factor of their own.
    ui->mEditor->SetToolkitScale(ToolkitScaleFromText(std::getenv("GDK_SCALE")));
    ui->mEditor->SetGestureListener(ui.get());
    ui->mEditor->SetEventLoop(&ui->mLoop);
    void* window = ui->mEditor->OpenWindow(parent);
    // Returning here destroys ui, so the destructor also runs for a window that did not open.
    if (window == nullptr) {
        return nullptr;
    }
    *widget = window;
    // mWidth and mHeight start at 0, so this call reports the editor's first size.
    ui->FollowEditorSize();
    // The caller now owns the UI and has to delete it.
    return ui.release();
}

// mPlug is declared first and so is initialized first; the later members read it, because the plug
// parameter is already moved from.
Lv2Ui::Lv2Ui(std::unique_ptr<IPlugBase> plug, const Lv2PluginClass& plugin, int inputs,
             LV2UI_Write_Function write, LV2UI_Controller controller,
             const LV2_Feature* const* features)
    : mPlug(std::move(plug)), mEditor(mPlug->GetEditor()), mPorts(inputs, mPlug->NParams()),
      mWrite(write), mController(controller),
      mResize(static_cast<const LV2UI_Resize*>(FindLv2Feature(features, LV2_UI__resize))),
      mTouch(static_cast<const LV2UI_Touch*>(FindLv2Feature(features, LV2_UI__touch))),
      mDisplayEvents(plugin.display,
                     static_cast<const LV2_URID_Map*>(FindLv2Feature(features, LV2_URID__map))) {
    // Seeding with the new instance's own values keeps the first idle call from writing untouched
    // defaults over the host's values.
    for (int i = 0; i < mPlug->NParams(); ++i) {
        mKnown.push_back(mPlug->GetParam(i)->Value());
    }
    const auto* map = static_cast<const LV2_URID_Map*>(FindLv2Feature(features, LV2_URID__map));
    if (map != nullptr && map->map != nullptr) {
        mScaleFactorKey = map->map(map->handle, LV2_UI__scaleFactor);
        mFloatType = map->map(map->handle, LV2_ATOM__Float);
    }
}

Lv2Ui::~Lv2Ui() {
    // A gesture the close cuts short is not told to a host that is cleaning the UI up.
    mEditor->SetGestureListener(nullptr);
    mEditor->CloseWindow();
    // mLoop is destroyed before mPlug, since members go in reverse order of declaration, so the
    // editor has to drop its pointer to the loop here.
    mEditor->ForgetEventLoop(&mLoop);
}

void Lv2Ui::PortEvent(uint32_t port, uint32_t size, uint32_t format, const void* buffer) {
    if (port == mPorts.Display()) {
        // Format 0 is the plain float protocol, so it is not taken for an event even if
        // EventFormat() is 0.
        if (format != 0 && format == mDisplayEvents.EventFormat()) {
            ShowDisplayEvent(size, buffer);
        }
        return;
    }
    // With two audio inputs the parameters start at port 4, so port 5 is parameter 1.
    const int param = mPorts.ParamAt(port);
    if (param < 0 || format != 0 || size != sizeof(float) || buffer == nullptr) {
        return;
    }
    IParamRecord* record = mPlug->GetParam(param);
    record->SetValue(*static_cast<const float*>(buffer));
    // The value is read back from the record, so that whatever SetValue made of it compares equal
    // in SendEditedValues.
    mKnown[static_cast<size_t>(param)] = record->Value();
    mEditor->SetParamFromPlugin(param, record->Value(), false);
}

void Lv2Ui::ShowDisplayEvent(uint32_t size, const void* atom) {
    int count = 0;
    const double* values = mDisplayEvents.Read(atom, size, count);
    if (values != nullptr) {
        mPlug->ShowDisplayValues(values, count);
    }
}

void Lv2Ui::Idle() {
    // Events run first, so the edits and size changes they cause reach the host within the same
    // call.
    mLoop.Idle();
    SendEditedValues();
    FollowEditorSize();
}

// A value that differs from what the host knows was set by the editor.
void Lv2Ui::SendEditedValues() {
    for (int i = 0; i < mPlug->NParams(); ++i) {
        const double value = mPlug->GetParam(i)->Value();
        double& known = mKnown[static_cast<size_t>(i)];
        if (value == known) {
            continue;
        }
        // The double is remembered, not the float that is sent: 0.1 becomes about 0.100000001 as a
        // float, and comparing with that would send the value again on every idle call.
        known = value;
        const float port = static_cast<float>(value);
        mWrite(mController, mPorts.Param(i), sizeof port, 0, &port);
    }
}

uint32_t Lv2Ui::GetOptions(LV2_Options_Option* options) const {
    uint32_t result = LV2_OPTIONS_SUCCESS;
    for (LV2_Options_Option* o = options; o != nullptr && o->key != 0; ++o) {
        // Until a factor is held there is nothing to report, and even the right key gets the
        // bad-key bit.
        if (o->key == mScaleFactorKey && mHostScale > 0.0f) {
            o->size = sizeof mHostScale;
            o->type = mFloatType;
            // The host receives a pointer to the member, which is valid only while this UI lives.
            o->value = &mHostScale;
        } else {
            result |= LV2_OPTIONS_ERR_BAD_KEY;
        }
    }
    return result;
}

uint32_t Lv2Ui::SetOptions(const LV2_Options_Option* options) {
    uint32_t result = LV2_OPTIONS_SUCCESS;
    for (const LV2_Options_Option* o = options; o != nullptr && o->key != 0; ++o) {
        if (mScaleFactorKey == 0 || o->key != mScaleFactorKey) {
            result |= LV2_OPTIONS_ERR_BAD_KEY;
            // A refused option adds its error bit and the remaining options are still applied.
            continue;
        }
        const bool isFloat =
            o->type == mFloatType && o->size == sizeof(float) && o->value != nullptr;
        const float factor = isFloat ? *static_cast<const float*>(o->value) : 0.0f;
        if (!isFloat || !mEditor->SetContentScale(factor)) {
            result |= LV2_OPTIONS_ERR_BAD_VALUE;
            continue;
        }
        // Stored only once the editor has accepted it, so GetOptions keeps reporting the previous
        // factor after a refusal.
        mHostScale = factor;
    }
    return result;
}

void Lv2Ui::OnEditorGestureBegan(int paramIndex) {
    SendEditedValues(); // what came before belongs to no gesture
    Touch(paramIndex, true);
}

void Lv2Ui::OnEditorGestureEnded(int paramIndex) {
    SendEditedValues(); // the gesture's last values go inside it
    Touch(paramIndex, false);
}

void Lv2Ui::Touch(int paramIndex, bool grabbed) {
    // An index past the last parameter would name another port: with two inputs and three
    // parameters, index 3 gives port 7, the enabled switch.
    if (mTouch != nullptr && mTouch->touch != nullptr && paramIndex >= 0 &&
        paramIndex < mPlug->NParams()) {
        mTouch->touch(mTouch->handle, mPorts.Param(paramIndex), grabbed);
    }
}

void Lv2Ui::FollowEditorSize() {
    const int width = mEditor->EditorWidth();
    const int height = mEditor->EditorHeight();
    if (width == mWidth && height == mHeight) {
        return;
    }
    // Remembered even when the host offers no resize feature; each new size is requested once.
    mWidth = width;
    mHeight = height;
    if (mResize != nullptr && mResize->ui_resize != nullptr) {
        // The request is in units of HostPixel(): a width of 1600 with a pixel of 2 asks for 800.
        const int pixel = mEditor->HostPixel();
        mResize->ui_resize(mResize->handle, width / pixel, height / pixel);
    }
}

} // namespace tidewell
