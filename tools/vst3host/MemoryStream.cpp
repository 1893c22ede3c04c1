/*
 * Serves a plug-in's state reads and writes from a byte vector with a single position shared by
 * read, write, seek and tell. Reads pass through two injected failures, a chosen call number and a
 * total byte budget, while writes have one switch that fails them all. The counters behind these
 * run on across SetBytes and Rewind until ResetCounts clears them.
 */
#include "tools/vst3host/MemoryStream.h"

#include <algorithm>
#include <cstring>

using namespace Steinberg;

namespace tidewell {

MemoryStream::MemoryStream(std::vector<std::uint8_t> initialBytes)
    : bytes(std::move(initialBytes)) {}

void MemoryStream::SetBytes(std::vector<std::uint8_t> newBytes) {
    bytes = std::move(newBytes);
    position = 0;
}

// Also restarts the byte budget of FailReadsAfter, since that is measured against bytesDelivered;
// the limit itself and the chosen failing call stay set.
void MemoryStream::ResetCounts() {
    readCalls = 0;
    writeCalls = 0;
    bytesDelivered = 0;
}

tresult PLUGIN_API MemoryStream::queryInterface(const TUID iid, void** obj) {
    if (FUnknownPrivate::iidEqual(iid, FUnknown::iid) ||
        FUnknownPrivate::iidEqual(iid, IBStream::iid)) {
        addRef();
        *obj = static_cast<IBStream*>(this);
        return kResultOk;
    }
    *obj = nullptr;
    return kNoInterface;
}

uint32 PLUGIN_API MemoryStream::addRef() {
    return ++refCount;
}

uint32 PLUGIN_API MemoryStream::release() {
    const uint32 left = --refCount;
    if (left == 0) {
        delete this;
    }
    return left;
}

tresult PLUGIN_API MemoryStream::read(void* buffer, int32 numBytes, int32* numBytesRead) {
    // Counted before any check, so refused calls use up a number too. As the count is at least 1
    // from here on, a failingReadCall of 0 never matches.
    ++readCalls;
    if (numBytesRead != nullptr) {
        *numBytesRead = 0;
    }
    if (readCalls == failingReadCall) {
        return kResultFalse;
    }
    if (numBytes < 0 || (buffer == nullptr && numBytes > 0)) {
        return kInvalidArgument;
    }
    std::int64_t wanted = numBytes;
    // A seek may leave the position beyond the end; the clamp turns the negative difference into
    // nothing available.
    const std::int64_t available =
        std::max<std::int64_t>(0, static_cast<std::int64_t>(bytes.size()) - position);
    std::int64_t count = std::min(wanted, available);
    // The limit is on what is asked for: a read that reaches past it fails even when the
    // bytes end there too.
    const bool limited = readLimit >= 0 && bytesDelivered + wanted > readLimit;
    // With 100 bytes and a limit of 60, a first read of 40 succeeds. A second read of 40 would
    // reach 80, so it delivers the remaining 20 and returns kResultFalse. Seeking back does not
    // restore the budget.
    if (limited) {
        count = std::min(count, std::max<std::int64_t>(0, readLimit - bytesDelivered));
    }
    if (count > 0) {
        std::memcpy(buffer, bytes.data() + position, static_cast<size_t>(count));
    }
    position += count;
    bytesDelivered += count;
    if (numBytesRead != nullptr) {
        *numBytesRead = static_cast<int32>(count);
    }
    return limited ? kResultFalse : kResultOk;
}

tresult PLUGIN_API MemoryStream::write(void* buffer, int32 numBytes, int32* numBytesWritten) {
    ++writeCalls;
    if (numBytesWritten != nullptr) {
        *numBytesWritten = 0;
    }
    if (failWrites) {
        return kResultFalse;
    }
    if (numBytes < 0 || (buffer == nullptr && numBytes > 0)) {
        return kInvalidArgument;
    }
    // Writing overwrites from the position and grows the vector only when it runs past the end.
    // After a seek beyond the end the gap is filled with zeros: 4 bytes, position 6 and 2 bytes
    // written give size 8, with bytes 4 and 5 zero.
    const size_t end = static_cast<size_t>(position) + static_cast<size_t>(numBytes);
    if (end > bytes.size()) {
        bytes.resize(end, 0);
    }
    if (numBytes > 0) {
        std::memcpy(bytes.data() + position, buffer, static_cast<size_t>(numBytes));
    }
    position = static_cast<std::int64_t>(end);
    if (numBytesWritten != nullptr) {
        *numBytesWritten = numBytes;
    }
    return kResultOk;
}

tresult PLUGIN_API MemoryStream::seek(int64 pos, int32 mode, int64* result) {
    std::int64_t base = 0;
    switch (mode) {
    case kIBSeekSet:
        base = 0;
        break;
    case kIBSeekCur:
        base = position;
        break;
    case kIBSeekEnd:
        base = static_cast<std::int64_t>(bytes.size());
        break;
    default:
        return kInvalidArgument;
    }
    // Offsets may be negative: from the end of 10 bytes, -4 gives 6. A target before the start is
    // refused and leaves the position alone; one past the end is accepted.
    const std::int64_t target = base + pos;
    if (target < 0) {
        return kResultFalse;
    }
    position = target;
    if (result != nullptr) {
        *result = position;
    }
    return kResultOk;
}

tresult PLUGIN_API MemoryStream::tell(int64* pos) {
    if (pos == nullptr) {
        return kInvalidArgument;
    }
    *pos = position;
    return kResultOk;
}

} // namespace tidewell
