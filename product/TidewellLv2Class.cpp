// The LV2 module's one plug-in: Tidewell, as its bundle describes it to hosts.

#include "lv2/Lv2PluginClass.h"
#include "product/Tidewell.h"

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
    static const Lv2PluginClass tidewell = {
        "https://quenmark.example/tidewell/lv2",
        "https://quenmark.example/tidewell/lv2#editor",
        "https://quenmark.example/tidewell/lv2#state",
        "Tidewell.so",
        CreateTidewell,
    };
    return tidewell;
}

} // namespace tidewell
