#pragma once

#include <atomic>
#include <cstdint>
#include <vector>

#include "pluginterfaces/base/ibstream.h"

namespace tidewell {

// An IBStream over a byte vector, as hosts hand to getState and setState. A read past the end
// delivers what is left and still succeeds, as the usual host streams do. Failures can be
// injected to see how the plug-in copes with a stream that breaks.
// Reference counted: created with one reference held by the creator (wrap it in
// Steinberg::IPtr with Steinberg::owned, or keep it on the stack when the plug-in balances its
// own references). Not thread safe; called on the thread that calls the plug-in's state methods.
class MemoryStream : public Steinberg::IBStream {
public:
    MemoryStream() = default;
    explicit MemoryStream(std::vector<std::uint8_t> initialBytes);
    virtual ~MemoryStream() = default;

    MemoryStream(const MemoryStream&) = delete;
    MemoryStream& operator=(const MemoryStream&) = delete;

    const std::vector<std::uint8_t>& Bytes() const { return bytes; }
    void SetBytes(std::vector<std::uint8_t> newBytes);
    // Moves the position back to the start; the bytes stay.
    void Rewind() { position = 0; }

    // Reads deliver at most this many bytes in total; a read that asks for more than is left
    // of the limit delivers the bytes up to it and returns kResultFalse. With the limit at the
    // size, the stream fails short reads like a file. Negative: no limit.
    void FailReadsAfter(std::int64_t byteLimit) { readLimit = byteLimit; }
    // The k-th read call (counted from 1 since construction or ResetCounts) delivers nothing
    // and returns kResultFalse. 0: never.
    void FailReadCall(std::int32_t k) { failingReadCall = k; }
    // Every write delivers nothing and returns kResultFalse.
    void FailWrites(bool fail) { failWrites = fail; }

    std::int32_t ReadCalls() const { return readCalls; }
    std::int32_t WriteCalls() const { return writeCalls; }
    void ResetCounts();

    // FUnknown
    Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID iid, void** obj) override;
    Steinberg::uint32 PLUGIN_API addRef() override;
    Steinberg::uint32 PLUGIN_API release() override;

    // IBStream
    Steinberg::tresult PLUGIN_API read(void* buffer, Steinberg::int32 numBytes,
                                       Steinberg::int32* numBytesRead) override;
    Steinberg::tresult PLUGIN_API write(void* buffer, Steinberg::int32 numBytes,
                                        Steinberg::int32* numBytesWritten) override;
    Steinberg::tresult PLUGIN_API seek(Steinberg::int64 pos, Steinberg::int32 mode,
                                       Steinberg::int64* result) override;
    Steinberg::tresult PLUGIN_API tell(Steinberg::int64* pos) override;

private:
    std::atomic<Steinberg::uint32> refCount{1};
    std::vector<std::uint8_t> bytes;
    std::int64_t position = 0;
    std::int64_t readLimit = -1;
    std::int64_t bytesDelivered = 0;
    std::int32_t failingReadCall = 0;
    std::int32_t readCalls = 0;
    std::int32_t writeCalls = 0;
    bool failWrites = false;
};

} // namespace tidewell
