// The module's editor entry: the descriptor through which LV2 hosts embed the editor.
#include "lv2/Lv2PluginClass.h"
#include "lv2/Lv2Ui.h"

#include <cstring>

namespace tidewell {

namespace {

Lv2Ui* Of(LV2UI_Handle handle) {
    return static_cast<Lv2Ui*>(handle);
}

// UI thread. No exception leaves the module: a failure is a refusal.
LV2UI_Handle Instantiate(const LV2UI_Descriptor* /*descriptor*/, const char* pluginUri,
                         const char* /*bundlePath*/, LV2UI_Write_Function write,
                         LV2UI_Controller controller, LV2UI_Widget* widget,
                         const LV2_Feature* const* features) {
    try {
        return Lv2Ui::Create(ProductLv2Class(), pluginUri, write, controller, features, widget);
    } catch (...) {
        return nullptr;
    }
}

void Cleanup(LV2UI_Handle ui) {
    delete Of(ui);
}

void PortEvent(LV2UI_Handle ui, uint32_t port, uint32_t size, uint32_t format, const void* buffer) {
    Of(ui)->PortEvent(port, size, format, buffer);
}

// Out of memory in a round of events skips that round; the next idle call tries again.
int Idle(LV2UI_Handle ui) {
    try {
        Of(ui)->Idle();
    } catch (...) {
    }
    return 0;
}

uint32_t GetOptions(LV2UI_Handle ui, LV2_Options_Option* options) {
    return Of(ui)->GetOptions(options);
}

uint32_t SetOptions(LV2UI_Handle ui, const LV2_Options_Option* options) {
    try {
        return Of(ui)->SetOptions(options);
    } catch (...) {
        return LV2_OPTIONS_ERR_UNKNOWN;
    }
}

const void* ExtensionData(const char* uri) {
    static const LV2UI_Idle_Interface idle = {Idle};
    static const LV2_Options_Interface options = {GetOptions, SetOptions};
    if (uri == nullptr) {
        return nullptr;
    }
    if (std::strcmp(uri, LV2_UI__idleInterface) == 0) {
        return &idle;
    }
    return std::strcmp(uri, LV2_OPTIONS__interface) == 0 ? &options : nullptr;
}

} // namespace

} // namespace tidewell

// Any thread. The one editor of this module, for every layout, at index 0.
extern "C" LV2_SYMBOL_EXPORT const LV2UI_Descriptor* lv2ui_descriptor(uint32_t index) {
    using namespace tidewell;
    static const LV2UI_Descriptor descriptor = {
        ProductLv2Class().uiUri, Instantiate, Cleanup, PortEvent, ExtensionData,
    };
    return index == 0 ? &descriptor : nullptr;
}
