/*
 * Copies text between 8-bit and UTF-16 buffers one unit at a time, with no UTF-8 decoding.
 */
#include "vst3/Vst3Text.h"

namespace tidewell {

namespace {

constexpr int kFieldUnits = 128;

} // namespace

void WidenText(const char* text, Steinberg::Vst::String128 out) {
    int i = 0;
    if (text != nullptr) {
        for (; i < kFieldUnits - 1 && text[i] != '\0'; ++i) {
            // Without the unsigned step, byte 0xE9 would sign-extend to 0xFFE9 where char is
            // signed.
            out[i] = static_cast<Steinberg::Vst::TChar>(static_cast<unsigned char>(text[i]));
        }
    }
    out[i] = 0;
}

void NarrowText(const Steinberg::Vst::TChar* text, char* out, int size) {
    int i = 0;
    if (text != nullptr) {
        for (; i < size - 1 && text[i] != 0; ++i) {
            // Units above 0xFF lose their high byte: 0x0141 becomes 0x41.
            out[i] = static_cast<char>(text[i] & 0xFF);
        }
    }
    out[i] = '\0';
}

} // namespace tidewell
