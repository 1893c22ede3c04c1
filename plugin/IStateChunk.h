#pragma once

#include "plugin/IHeapBuffer.h"

namespace tidewell {

// Byte sequence appended at its end and read at a caller-held position: parameter state for
// presets and the host's state streams.
class IStateChunk {
public:
    IStateChunk() : mBytes(4096) {}

    // Returns the used size afterwards; when the chunk cannot grow, nothing is copied and the
    // old size is returned.
    int AppendBytes(const void* bytes, int n);
    // Returns position + n after copying n bytes from position, or -1 (nothing copied) when
    // the bytes are not all inside the chunk.
    int ReadBytes(void* out, int n, int position) const;

    // Sets the used size (contents kept up to the smaller size); false when out of memory.
    bool Resize(int n);
    void Clear() { mBytes.SetUsedSize(0, true); }

    int Size() const { return mBytes.Size(); }
    unsigned char* Data() { return static_cast<unsigned char*>(mBytes.Data()); }
    const unsigned char* Data() const { return static_cast<const unsigned char*>(mBytes.Data()); }

private:
    IHeapBuffer mBytes;
};

} // namespace tidewell
