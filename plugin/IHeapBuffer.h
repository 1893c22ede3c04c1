#pragma once

namespace tidewell {

// Growable byte buffer under every list, text, scratch buffer and state chunk of the core.
// Growth is rounded generously so that repeated appends rarely reallocate; large granularities
// allocate in whole 4096-byte pages minus a 96-byte allowance for the allocator's own header.
class IHeapBuffer {
public:
    explicit IHeapBuffer(int granularity);
    ~IHeapBuffer();

    IHeapBuffer(const IHeapBuffer&) = delete;
    IHeapBuffer& operator=(const IHeapBuffer&) = delete;

    // Returns the data pointer: null when newSize is 0, or when growing failed and the buffer
    // holds nothing. On failure the buffer is left exactly as it was (check Size()).
    void* SetUsedSize(int newSize, bool allowShrink = false);

    void* Data() { return mUsed > 0 ? mStorage : nullptr; }
    const void* Data() const { return mUsed > 0 ? mStorage : nullptr; }
    int Size() const { return mUsed; }
    int Allocated() const { return mAllocated; }
    int Granularity() const { return mGranularity; }

    // The allocation SetUsedSize chooses for a new used size; -1 when it would not fit an int.
    static long long AllocationFor(int newSize, int granularity);

private:
    unsigned char* mStorage = nullptr;
    int mAllocated = 0;
    int mUsed = 0;
    int mGranularity;
};

} // namespace tidewell
