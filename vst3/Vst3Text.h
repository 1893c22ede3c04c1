#pragma once

#include "pluginterfaces/vst/vsttypes.h"

namespace tidewell {

// The core's texts are 8-bit; VST3 texts are UTF-16 fields of 128 units.

// Each byte becomes one UTF-16 unit; at most 127 characters, always terminated. A null text
// gives the empty text.
void WidenText(const char* text, Steinberg::Vst::String128 out);
// The low byte of each unit, at most size - 1 characters, always terminated (size > 0).
void NarrowText(const Steinberg::Vst::TChar* text, char* out, int size);

} // namespace tidewell
