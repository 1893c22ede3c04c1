#pragma once

#include <string>

#include "pluginterfaces/vst/vsttypes.h"

namespace tidewell {

// Conversions between the host's UTF-8 texts and the UTF-16 texts of VST3 structures.

// Reads at most maxUnits units or up to the terminating zero, whichever comes first.
std::string Utf16ToUtf8(const Steinberg::Vst::TChar* text, size_t maxUnits = 128);

// Writes at most 127 units and always terminates; invalid UTF-8 bytes become U+FFFD.
void Utf8ToString128(const std::string& text, Steinberg::Vst::String128 out);

} // namespace tidewell
