#pragma once

#include "BuildSettings.h"

#include "pluginterfaces/base/ftypes.h"
#include "pluginterfaces/vst/vsttypes.h"

// Host ids of the adapter's own parameters (four-character codes, most significant first).
constexpr Steinberg::Vst::ParamID kPresetParamId = 0x70727374; // "prst"
constexpr Steinberg::Vst::ParamID kBypassParamId = 0x62706173; // "bpas"

// The effect's class id as four 32-bit words; the last two are the maker and plug-in codes.
constexpr Steinberg::uint32 kClassIdWord1 = 0xF2AEE70D;
constexpr Steinberg::uint32 kClassIdWord2 = 0x00DE4F4E;
constexpr Steinberg::uint32 kClassIdWord3 = static_cast<Steinberg::uint32>(kTidewellMakerCode);
constexpr Steinberg::uint32 kClassIdWord4 = static_cast<Steinberg::uint32>(kTidewellPluginCode);
