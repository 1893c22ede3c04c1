#pragma once

namespace tidewell {

class IPlugBase;

// Makes one instance of the product's effect, null when it could not be made. Any thread; no
// exception leaves it. The caller owns the instance and deletes it through IPlugBase.
using CreateLv2EffectFunction = IPlugBase* (*)();

// The plug-in as the product describes it to LV2 hosts; the adapter and the bundle's data are
// made from it.
struct Lv2PluginClass {
    const char* uri;      // the plug-in's identity in every host and saved project
    const char* uiUri;    // its editor's
    const char* stateUri; // the key its saved state is stored under
    const char* binary;   // the shared object's file name inside the bundle
    CreateLv2EffectFunction create;
};

// The class of the product this module is built for, defined beside its effect. Any thread; no
// lock.
const Lv2PluginClass& ProductLv2Class();

} // namespace tidewell
