// The LV2 module's one plug-in: Tidewell, as its bundle describes it to hosts.

#include "lv2/Lv2PluginClass.h"
#include "product/Tidewell.h"
#include "product/TuningValues.h"

namespace tidewell {

namespace {

IPlugBase* CreateTidewell() {
    try {
        return new Tidewell();
    } catch (...) {
        return nullptr;
    }
}

} // namespace

const Lv2PluginClass& ProductLv2Class() {
    // Stereo in, and mono in (both channels process it, the wet signal spread across both
    // outputs) as a plug-in of its own.
    static const Lv2PluginClass tidewell = {
        {{TIDEWELL_LV2_URI, "", 2}, {TIDEWELL_LV2_MONO_URI, " Mono", 1}},
        TIDEWELL_LV2_URI "#editor",
        TIDEWELL_LV2_URI "#state",
        "Tidewell.so",
        CreateTidewell,
        // The tuning display's snapshot.
        {"tuning", "Tuning", TIDEWELL_LV2_URI "#Tuning", TIDEWELL_LV2_URI "#tuningValues",
         kTuningValueCount, kTuningFramesValue},
    };
    return tidewell;
}

} // namespace tidewell
