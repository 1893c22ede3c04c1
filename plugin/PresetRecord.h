#pragma once

#include "plugin/IStateChunk.h"

namespace tidewell {

constexpr int kPresetNameSize = 256;

// One preset: a named snapshot of every parameter value in state byte form.
struct PresetRecord {
    bool captured = false;
    char name[kPresetNameSize] = "empty";
    IStateChunk chunk;
};

} // namespace tidewell
