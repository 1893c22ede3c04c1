/*
 * Stores text with its terminator in a growable buffer, so even an empty text set by Set occupies
 * one byte.
 */
#include "plugin/IHeapText.h"

#include <climits>
#include <cstring>

namespace tidewell {

bool IHeapText::Set(const char* text) {
    if (text == nullptr) {
        text = "";
    }
    const size_t length = std::strlen(text);
    // Leaves room for the terminator within an int.
    if (length >= static_cast<size_t>(INT_MAX)) {
        return false;
    }
    const int bytes = static_cast<int>(length) + 1;
    mChars.SetUsedSize(bytes);
    // SetUsedSize keeps the old size on failure, so a mismatch means the old text is still whole.
    if (mChars.Size() != bytes) {
        return false;
    }
    std::memcpy(mChars.Data(), text, bytes);
    return true;
}

const char* IHeapText::Get() const {
    const void* data = mChars.Data();
    return data != nullptr ? static_cast<const char*>(data) : "";
}

int IHeapText::Length() const {
    return static_cast<int>(std::strlen(Get()));
}

} // namespace tidewell
