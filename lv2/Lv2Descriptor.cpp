// The module's plug-in entry: the descriptor through which LV2 hosts create and run instances.
#include "lv2/Lv2Plugin.h"
#include "lv2/Lv2PluginClass.h"

#include <cstring>

namespace tidewell {

namespace {

// The handle is the Lv2Plugin pointer that Instantiate returned, turned into void*, so the cast
// back has to name exactly that type.
Lv2Plugin* Of(LV2_Handle handle) {
    return static_cast<Lv2Plugin*>(handle);
}

// Instantiation thread. No exception leaves the module: a failure is a refusal.
template <int Layout>
LV2_Handle Instantiate(const LV2_Descriptor* /*descriptor*/, double sampleRate,
                       const char* /*bundlePath*/, const LV2_Feature* const* features) {
    try {
        // The layout is a template argument, so each descriptor carries its own instantiate
        // function and the descriptor passed in can be ignored.
        const Lv2PluginClass& plugin = ProductLv2Class();
        // Create also returns null, for instance for a sample rate of 0 or NaN; the host sees the
        // same refusal as after an exception.
        return Lv2Plugin::Create(plugin, plugin.layouts[Layout], sampleRate, features);
    } catch (...) {
        return nullptr;
    }
}

void ConnectPort(LV2_Handle instance, uint32_t port, void* data) {
    Of(instance)->ConnectPort(port, data);
}

void Activate(LV2_Handle instance) {
    Of(instance)->Activate();
}

void Run(LV2_Handle instance, uint32_t frames) {
    Of(instance)->Run(frames);
}

void Deactivate(LV2_Handle instance) {
    Of(instance)->Deactivate();
}

void Cleanup(LV2_Handle instance) {
    // Ends the ownership that Create handed to the host; the handle is dangling afterwards.
    delete Of(instance);
}

LV2_State_Status Save(LV2_Handle instance, LV2_State_Store_Function store, LV2_State_Handle handle,
                      uint32_t /*flags*/, const LV2_Feature* const* /*features*/) {
    return Of(instance)->SaveState(store, handle);
}

LV2_State_Status Restore(LV2_Handle instance, LV2_State_Retrieve_Function retrieve,
                         LV2_State_Handle handle, uint32_t /*flags*/,
                         const LV2_Feature* const* /*features*/) {
    return Of(instance)->RestoreState(retrieve, handle);
}

// The interface is static because the host keeps using the pointer after this call; a null or
// different URI gets null.
const void* ExtensionData(const char* uri) {
    static const LV2_State_Interface state = {Save, Restore};
    return uri != nullptr && std::strcmp(uri, LV2_STATE__interface) == 0 ? &state : nullptr;
}

} // namespace

} // namespace tidewell

// Any thread. The module's plug-ins, one per input layout.
extern "C" LV2_SYMBOL_EXPORT const LV2_Descriptor* lv2_descriptor(uint32_t index) {
    using namespace tidewell;
    // Built on the first call and kept until the module unloads, so hosts may hold the pointers. A
    // row's layouts index must match its Instantiate argument, or a URI would create an instance
    // with the other port layout.
    static const LV2_Descriptor descriptors[kLv2LayoutCount] = {
        {ProductLv2Class().layouts[0].uri, Instantiate<0>, ConnectPort, Activate, Run, Deactivate,
         Cleanup, ExtensionData},
        {ProductLv2Class().layouts[1].uri, Instantiate<1>, ConnectPort, Activate, Run, Deactivate,
         Cleanup, ExtensionData},
    };
    // Hosts count up from 0 until they get null, so the first index past the table ends their
    // search.
    return index < kLv2LayoutCount ? &descriptors[index] : nullptr;
}
