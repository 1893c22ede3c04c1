/*
 * Keeps a byte buffer whose allocation runs ahead of its used size, so most size changes only move
 * mUsed. SetUsedSize reallocates when the size outgrows the allocation or falls below a shrink
 * threshold, and AllocationFor picks the new allocation.
 */
#include "plugin/IHeapBuffer.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>

namespace tidewell {

namespace {

constexpr long long kPage = 4096;
constexpr long long kAllocatorAllowance = 96;
constexpr long long kLargestExtra = 4194304;

} // namespace

IHeapBuffer::IHeapBuffer(int granularity) : mGranularity(granularity > 0 ? granularity : 1) {}

IHeapBuffer::~IHeapBuffer() {
    std::free(mStorage);
}

long long IHeapBuffer::AllocationFor(int newSize, int granularity) {
    if (newSize <= 0) {
        return 0;
    }
    const long long size = newSize;
    const long long extra = std::max<long long>(size / 2, granularity);
    long long allocation;
    // With granularity 128, 100 bytes get 100 + 128 = 228. With granularity 4096, 10000 bytes have
    // an extra of 5000, cut to one page; 10000 + 96 + 4096 rounds down to 12288, and less the
    // allowance gives 12192.
    if (granularity < kPage) {
        allocation = size + extra;
    } else {
        const long long pages = std::clamp(extra / kPage * kPage, kPage, kLargestExtra);
        allocation = (size + kAllocatorAllowance + pages) / kPage * kPage - kAllocatorAllowance;
    }
    return allocation > INT_MAX ? -1 : allocation;
}

void* IHeapBuffer::SetUsedSize(int newSize, bool allowShrink) {
    if (newSize < 0) {
        newSize = 0;
    }
    if (newSize == mUsed) {
        return Data();
    }
    int shrinkThreshold = 0;
    if (allowShrink && newSize < mUsed) {
        // Shrinking waits until under half the allocation is used and over four granularities
        // would be spare. For 2000 allocated at granularity 128 the threshold is min(1000, 1488) =
        // 1000. The floor of 1 lets size 0 always free the storage.
        shrinkThreshold = std::max(1, std::min(mAllocated / 2, mAllocated - 4 * mGranularity));
    }
    if (newSize > mAllocated || newSize < shrinkThreshold) {
        const long long allocation = AllocationFor(newSize, mGranularity);
        if (allocation < 0) {
            return Data();
        }
        if (allocation == 0) {
            std::free(mStorage);
            mStorage = nullptr;
            mAllocated = 0;
            mUsed = 0;
            return nullptr;
        }
        auto* grown = static_cast<unsigned char*>(std::realloc(mStorage, allocation));
        if (grown == nullptr) {
            // A failed realloc leaves the old block valid, so it can still be copied from, or kept
            // if this fails too.
            grown = static_cast<unsigned char*>(std::malloc(allocation));
            if (grown == nullptr) {
                return Data();
            }
            if (mStorage != nullptr) {
                std::memcpy(grown, mStorage, std::min(newSize, mUsed));
                std::free(mStorage);
            }
        }
        mStorage = grown;
        mAllocated = static_cast<int>(allocation);
    }
    mUsed = newSize;
    return Data();
}

} // namespace tidewell
