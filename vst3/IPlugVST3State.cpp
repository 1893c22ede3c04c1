#include "vst3/IPlugVST3.h"

#include "plugin/IStateChunk.h"

#include "pluginterfaces/base/ibstream.h"

#include <cstdint>

using namespace Steinberg;

namespace tidewell {

namespace {

constexpr int kBypassBytes = 4;

void EncodeInt32(int32_t value, unsigned char* out) {
    const uint32_t bits = static_cast<uint32_t>(value);
    for (int i = 0; i < kBypassBytes; ++i) {
        out[i] = static_cast<unsigned char>(bits >> (8 * i));
    }
}

int32_t DecodeInt32(const unsigned char* in) {
    uint32_t bits = 0;
    for (int i = 0; i < kBypassBytes; ++i) {
        bits |= static_cast<uint32_t>(in[i]) << (8 * i);
    }
    return static_cast<int32_t>(bits);
}

} // namespace

// Eight little-endian doubles (the parameters' plain values), then a little-endian int32
// bypass flag. No header: the reader takes the count from its own parameters. The component and
// the controller carry the same bytes, so that a host keeping either restores everything and
// every project saved from the controller so far still loads.
tresult IPlugVST3::WriteState(IBStream* state) {
    if (state == nullptr) {
        return kInvalidArgument;
    }
    IPlugLockGuard lock(*this);
    IStateChunk chunk;
    if (!SerializeParams(chunk)) {
        return kResultFalse;
    }
    // A stream that refuses the bytes is a state the host did not save; saying so lets it tell
    // the user instead of writing a project that reopens without them.
    const tresult values = state->write(chunk.Data(), chunk.Size(), nullptr);
    unsigned char bypass[kBypassBytes];
    EncodeInt32(IsBypassed() ? 1 : 0, bypass);
    const tresult flag = state->write(bypass, kBypassBytes, nullptr);
    return values == kResultOk && flag == kResultOk ? kResultOk : kResultFalse;
}

tresult IPlugVST3::ReadState(IBStream* state) {
    if (state == nullptr) {
        return kInvalidArgument;
    }
    IPlugLockGuard lock(*this);
    // Filled with the current values first, so that bytes the stream does not deliver keep
    // them.
    IStateChunk chunk;
    SerializeParams(chunk);
    if (chunk.Size() == 0) {
        return kResultFalse;
    }
    state->read(chunk.Data(), chunk.Size(), nullptr);
    UnserializeParams(chunk, 0);
    unsigned char bypass[kBypassBytes] = {};
    if (state->read(bypass, kBypassBytes, nullptr) != kResultOk) {
        return kResultFalse;
    }
    SetBypassed(DecodeInt32(bypass) != 0);
    PushParamsToEditor();
    return kResultOk;
}

tresult IPlugVST3::SaveControllerState(IBStream* state) {
    return WriteState(state);
}

// A host that loads a state reads the values back itself when its call returns. It may hold its
// own lock across the call and take it again in its component handler, so telling it from here
// (restartComponent) would deadlock it.
tresult IPlugVST3::LoadControllerState(IBStream* state) {
    return ReadState(state);
}

tresult IPlugVST3::SaveComponentState(IBStream* state) {
    return WriteState(state);
}

tresult IPlugVST3::LoadComponentState(IBStream* state) {
    return ReadState(state);
}

tresult PLUGIN_API IPlugVST3::setComponentState(IBStream* state) {
    return ReadState(state);
}

} // namespace tidewell
