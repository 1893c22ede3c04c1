#pragma once

#include "pluginterfaces/base/ftypes.h"
#include "pluginterfaces/vst/vsttypes.h"

namespace tidewell {

// Host ids of the adapter's own parameters (four-character codes, most significant first).
constexpr Steinberg::Vst::ParamID kPresetParamId = 0x70727374; // "prst"
constexpr Steinberg::Vst::ParamID kBypassParamId = 0x62706173; // "bpas"

} // namespace tidewell
