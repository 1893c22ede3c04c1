/*
 * Converts text between UTF-16 units and UTF-8 bytes by way of single code points. One direction
 * joins surrogate pairs and encodes each result as one to four bytes; the other decodes one code
 * point at a time and splits those above U+FFFF into a pair. A lone surrogate or a cut-off byte
 * sequence becomes U+FFFD, so the rest of the text is still converted.
 */
#include "tools/vst3host/Utf16Text.h"

#include <cstdint>

namespace tidewell {

namespace {

void AppendUtf8(std::string& out, std::uint32_t code) {
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        // U+00E9 takes this branch: 0xE9 >> 6 is 3, giving 0xC3, and the low six bits 0x29 give
        // 0xA9.
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (code >> 18));
        out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

constexpr std::uint32_t kReplacement = 0xFFFD;

// Decodes one code point starting at text[i] and advances i; malformed bytes give U+FFFD.
std::uint32_t DecodeUtf8(const std::string& text, size_t& i) {
    const auto lead = static_cast<unsigned char>(text[i++]);
    int extra = 0;
    std::uint32_t code = 0;
    if (lead < 0x80) {
        return lead;
    } else if ((lead & 0xE0) == 0xC0) {
        extra = 1;
        code = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
        extra = 2;
        code = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
        extra = 3;
        code = lead & 0x07;
    } else {
        return kReplacement;
    }
    for (int k = 0; k < extra; ++k) {
        // The offending byte is not consumed, so the next call starts at it: the bytes C3 41 give
        // U+FFFD and then 'A'.
        if (i >= text.size() || (static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) {
            return kReplacement;
        }
        code = (code << 6) | (static_cast<unsigned char>(text[i++]) & 0x3F);
    }
    // Four-byte forms can carry values up to 0x1FFFFF and three-byte forms can spell surrogates;
    // neither is a code point.
    if (code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
        return kReplacement;
    }
    return code;
}

} // namespace

std::string Utf16ToUtf8(const Steinberg::Vst::TChar* text, size_t maxUnits) {
    std::string out;
    if (text == nullptr) {
        return out;
    }
    for (size_t i = 0; i < maxUnits && text[i] != 0; ++i) {
        std::uint32_t unit = static_cast<std::uint16_t>(text[i]);
        // A pair counts only when both halves lie within maxUnits; a high half in the last
        // permitted unit becomes U+FFFD.
        if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < maxUnits) {
            const std::uint32_t low = static_cast<std::uint16_t>(text[i + 1]);
            if (low >= 0xDC00 && low <= 0xDFFF) {
                // D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = U+1F600.
                AppendUtf8(out, 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00));
                ++i;
                continue;
            }
        }
        if (unit >= 0xD800 && unit <= 0xDFFF) {
            unit = kReplacement;
        }
        AppendUtf8(out, unit);
    }
    return out;
}

void Utf8ToString128(const std::string& text, Steinberg::Vst::String128 out) {
    constexpr size_t kMaxUnits = 127;
    size_t units = 0;
    size_t i = 0;
    while (i < text.size() && units < kMaxUnits) {
        const std::uint32_t code = DecodeUtf8(text, i);
        if (code >= 0x10000) {
            // A pair is not split: with 126 units written, the text ends there and the last unit
            // stays unused.
            if (units + 2 > kMaxUnits) {
                break;
            }
            const std::uint32_t v = code - 0x10000;
            out[units++] = static_cast<Steinberg::Vst::TChar>(0xD800 + (v >> 10));
            out[units++] = static_cast<Steinberg::Vst::TChar>(0xDC00 + (v & 0x3FF));
        } else {
            out[units++] = static_cast<Steinberg::Vst::TChar>(code);
        }
    }
    // The loop leaves units at 127 or less, so the terminator fits the 128-unit array; empty text
    // writes only the zero.
    out[units] = 0;
}

} // namespace tidewell
