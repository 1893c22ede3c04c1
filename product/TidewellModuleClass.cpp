// The module's one class: Tidewell, as the factory describes it to hosts.

#include "product/Tidewell.h"
#include "vst3/ModuleClass.h"

#include "BuildSettings.h"

namespace tidewell {

namespace {

IPlugVST3* CreateTidewell() {
    return new Tidewell();
}

} // namespace

const ModuleClass& ProductModuleClass() {
    // The class id's last two words are the maker and plug-in codes.
    static const ModuleClass tidewell = {
        "Quenmark",
        kTidewellMakerUrl,
        kTidewellMakerEmail,
        {0xF2AEE70D, 0x00DE4F4E, static_cast<std::uint32_t>(kTidewellMakerCode),
         static_cast<std::uint32_t>(kTidewellPluginCode)},
        "Audio Module Class",
        "Tidewell",
        "Fx|Reverb",
        kTidewellVersionText,
        "VST 3.6.13",
        CreateTidewell,
    };
    return tidewell;
}

} // namespace tidewell
