#pragma once

#include "plugin/IHeapBuffer.h"

namespace tidewell {

// NUL-terminated text held in a growable buffer (bus names, channel labels).
class IHeapText {
public:
    IHeapText() : mChars(128) {}
    explicit IHeapText(const char* text) : mChars(128) { Set(text); }

    // Replaces the text; a null text counts as empty. False when out of memory (text unchanged).
    bool Set(const char* text);
    // Never null: the empty text while nothing is held.
    const char* Get() const;
    int Length() const;

private:
    IHeapBuffer mChars;
};

} // namespace tidewell
