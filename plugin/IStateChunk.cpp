/*
 * Grows, fills and reads the byte buffer behind parameter state; a failed growth is recognised by
 * comparing the buffer's size with the one requested.
 */
#include "plugin/IStateChunk.h"

#include <climits>
#include <cstring>

namespace tidewell {

int IStateChunk::AppendBytes(const void* bytes, int n) {
    const int oldSize = Size();
    if (n <= 0 || bytes == nullptr) {
        return oldSize;
    }
    // Added as long long, since the int sum could overflow before the comparison.
    if (static_cast<long long>(oldSize) + n > INT_MAX) {
        return oldSize;
    }
    mBytes.SetUsedSize(oldSize + n);
    if (Size() != oldSize + n) {
        return oldSize;
    }
    std::memcpy(Data() + oldSize, bytes, n);
    return Size();
}

int IStateChunk::ReadBytes(void* out, int n, int position) const {
    // Reading 0 bytes exactly at the end passes and returns position.
    if (n < 0 || position < 0 || static_cast<long long>(position) + n > Size()) {
        return -1;
    }
    if (n > 0) {
        std::memcpy(out, Data() + position, n);
    }
    return position + n;
}

bool IStateChunk::Resize(int n) {
    if (n < 0) {
        return false;
    }
    mBytes.SetUsedSize(n, true);
    return Size() == n;
}

} // namespace tidewell
