#pragma once

#include "product/TidewellParams.h"

namespace tidewell {

// One factory setting: a name hosts show and a plain value per parameter, in index order.
struct TidewellPreset {
    const char* name;
    double values[kTidewellParamCount];
};

// The factory bank, offered after the defaults ("-", preset 0) in this order.
constexpr int kTidewellFactoryPresetCount = 8;
extern const TidewellPreset kTidewellFactoryPresets[kTidewellFactoryPresetCount];

} // namespace tidewell
