#pragma once

namespace tidewell {

class IPlugBase;

// Makes one instance of the product's effect, null when it could not be made. Any thread; no
// exception leaves it. The caller owns the instance and deletes it through IPlugBase.
using CreateLv2EffectFunction = IPlugBase* (*)();

// One input layout the effect is offered with, as a plug-in of its own: LV2 ports are fixed per
// plug-in. The outputs are stereo in every layout.
struct Lv2Layout {
    const char* uri;        // the plug-in's identity in every host and saved project
    const char* nameSuffix; // after the effect's name
    int inputs;             // audio inputs: 2, or 1 (both channels process it)
};

constexpr int kLv2LayoutCount = 2;

// What the effect's editor shows beyond its parameters (IPlugBase::ReadDisplayValues), carried
// from each plug-in to its UI on an atom output port: a sequence of objects of one type, each
// with one property whose value is an atom:Vector of atom:Double.
struct Lv2DisplayValues {
    const char* portSymbol;
    const char* portName;
    const char* objectType;
    const char* valuesKey;
    int count; // the most values the effect gives
    // The index of a value that only counts the stream's time, -1 for none: it is sent along, but
    // a change of it alone sends nothing.
    int timeValue;
};

// The plug-in as the product describes it to LV2 hosts; the adapter and the bundle's data are
// made from it.
struct Lv2PluginClass {
    Lv2Layout layouts[kLv2LayoutCount]; // stereo in first
    const char* uiUri;                  // the editor's, for every layout
    const char* stateUri;               // the key the saved state is stored under
    const char* binary;                 // the shared object's file name inside the bundle
    CreateLv2EffectFunction create;
    Lv2DisplayValues display;
};

// The class of the product this module is built for, defined beside its effect. Any thread; no
// lock.
const Lv2PluginClass& ProductLv2Class();

} // namespace tidewell
