/*
 * Routes the audio of a block between the host's buffers and the effect. Each channel's slot, its
 * entry in the pointer array, refers to a host buffer or to the channel's own scratch, and both
 * ProcessBlock and the bypass path work through these entries. Channels are marked connected
 * first, then inputs and outputs are bound, RunBlock runs, and CopyOutToFloat follows for 32-bit
 * outputs. Buffers of 64-bit samples are used directly, 32-bit ones are converted by way of
 * scratch. SetMaxBlockSize sizes the scratch and with it the frame limit that the later steps
 * obey.
 */
#include "plugin/IPlugBase.h"

#include <climits>
#include <cstring>

namespace tidewell {

namespace {

// The channels first .. min(first + count, channels) - 1, computed without overflow.
struct ChannelRange {
    int begin;
    int end;
};

// With two channels, (1, 5) gives 1..2, that is channel 1 alone. A negative first loses the part
// below 0: (-1, 3) gives 0..2. A negative count or a first past the end gives an empty range, so
// callers need no check of their own.
ChannelRange RangeOf(int first, int count, int channels) {
    const long long begin = first < 0 ? 0 : first;
    long long end = static_cast<long long>(first) + count;
    if (end > channels) {
        end = channels;
    }
    if (end < begin) {
        end = begin;
    }
    return {static_cast<int>(begin), static_cast<int>(end)};
}

} // namespace

bool IPlugBase::IsInChannelConnected(int index) const {
    const InputChannel* channel = GetInChannel(index);
    return channel != nullptr && channel->connected;
}

bool IPlugBase::IsOutChannelConnected(int index) const {
    const OutputChannel* channel = GetOutChannel(index);
    return channel != nullptr && channel->connected;
}

void IPlugBase::SetMaxBlockSize(int frames) {
    if (frames < 0) {
        frames = 0;
    }
    // An unchanged size leaves scratch contents and bindings as they are.
    if (frames == mBlockSize) {
        return;
    }
    // Widened before the INT_MAX test: at 8 bytes a sample, 268435456 frames need 2147483648
    // bytes, one more than INT_MAX, and the request is cut to 2147483640, still a whole number of
    // samples.
    const long long wanted = static_cast<long long>(frames) * sizeof(double);
    const int bytes =
        wanted > INT_MAX ? INT_MAX / sizeof(double) * sizeof(double) : static_cast<int>(wanted);
    // Every slot is pointed at its channel's new scratch: the old storage may be gone, and
    // connected channels are bound again before the next block anyway.
    for (int i = 0; i < NInChannels(); ++i) {
        InputChannel* channel = GetInChannel(i);
        channel->scratch.SetUsedSize(bytes, true);
        if (channel->scratch.Size() > 0) {
            std::memset(channel->scratch.Data(), 0, channel->scratch.Size());
        }
        *channel->slot = channel->ScratchData();
    }
    for (int i = 0; i < NOutChannels(); ++i) {
        OutputChannel* channel = GetOutChannel(i);
        channel->scratch.SetUsedSize(bytes, true);
        if (channel->scratch.Size() > 0) {
            std::memset(channel->scratch.Data(), 0, channel->scratch.Size());
        }
        *channel->slot = channel->ScratchData();
        // The destination belongs to an earlier binding; BindOutputs32 sets it again.
        channel->floatDest = nullptr;
    }
    // Must be stored before UpdateFrameLimit, which starts from it and only lowers it.
    mBlockSize = frames;
    UpdateFrameLimit();
}

void IPlugBase::UpdateFrameLimit() {
    // Scratch buffers can be shorter than the block size only when sizing them failed.
    int limit = mBlockSize;
    // The smallest scratch decides for all channels, since any slot may fall back to scratch. With
    // a block size of 512 and one channel holding 256 frames, every block is limited to 256.
    for (int i = 0; i < NInChannels(); ++i) {
        const int held = GetInChannel(i)->ScratchFrames();
        limit = held < limit ? held : limit;
    }
    for (int i = 0; i < NOutChannels(); ++i) {
        const int held = GetOutChannel(i)->ScratchFrames();
        limit = held < limit ? held : limit;
    }
    mFrameLimit = limit;
}

void IPlugBase::SetInputsConnected(int first, int count, bool connected) {
    const ChannelRange range = RangeOf(first, count, NInChannels());
    for (int i = range.begin; i < range.end; ++i) {
        InputChannel* channel = GetInChannel(i);
        // Connecting alone does not move the slot; the next bind call does. Disconnecting returns
        // it to scratch at once, so it no longer refers to a host buffer.
        channel->connected = connected;
        if (!connected) {
            *channel->slot = channel->ScratchData();
        }
    }
}

void IPlugBase::SetOutputsConnected(int first, int count, bool connected) {
    const ChannelRange range = RangeOf(first, count, NOutChannels());
    for (int i = range.begin; i < range.end; ++i) {
        OutputChannel* channel = GetOutChannel(i);
        channel->connected = connected;
        if (!connected) {
            *channel->slot = channel->ScratchData();
            channel->floatDest = nullptr;
        }
    }
}

// A host buffer that is missing (null) is replaced by the channel's scratch, so that a block
// never writes through a null pointer.
void IPlugBase::BindInputs64(int first, int count, double* const* host) {
    // The host array needs one entry for each connected channel in the range. With channels 0 and
    // 2 connected and 1 not, host[0] goes to channel 0 and host[1] to channel 2.
    const ChannelRange range = RangeOf(first, count, NInChannels());
    int next = 0;
    for (int i = range.begin; i < range.end; ++i) {
        InputChannel* channel = GetInChannel(i);
        if (!channel->connected) {
            continue;
        }
        double* buffer = host != nullptr ? host[next] : nullptr;
        // Advances for a null buffer too, which keeps the following buffers on their own channels.
        ++next;
        *channel->slot = buffer != nullptr ? buffer : channel->ScratchData();
    }
}

void IPlugBase::BindInputs32(int first, int count, float* const* host, int frames) {
    const ChannelRange range = RangeOf(first, count, NInChannels());
    // Limited because the conversion below writes into scratch.
    frames = LimitFrames(frames);
    int next = 0;
    for (int i = range.begin; i < range.end; ++i) {
        InputChannel* channel = GetInChannel(i);
        if (!channel->connected) {
            continue;
        }
        const float* buffer = host != nullptr ? host[next] : nullptr;
        ++next;
        double* scratch = channel->ScratchData();
        if (buffer != nullptr && scratch != nullptr) {
            // The samples are converted while binding, so the host's data must already be there,
            // and the block then reads the doubles from scratch.
            SampleConversion::FloatsToDoubles(buffer, scratch, frames, mWideConversion);
        }
        *channel->slot = scratch;
    }
}

void IPlugBase::BindOutputs64(int first, int count, double* const* host) {
    const ChannelRange range = RangeOf(first, count, NOutChannels());
    int next = 0;
    for (int i = range.begin; i < range.end; ++i) {
        OutputChannel* channel = GetOutChannel(i);
        if (!channel->connected) {
            continue;
        }
        double* buffer = host != nullptr ? host[next] : nullptr;
        ++next;
        *channel->slot = buffer != nullptr ? buffer : channel->ScratchData();
        // Keeps a later CopyOutToFloat from writing to a float buffer of an earlier 32-bit
        // binding.
        channel->floatDest = nullptr;
    }
}

void IPlugBase::BindOutputs32(int first, int count, float* const* host) {
    const ChannelRange range = RangeOf(first, count, NOutChannels());
    int next = 0;
    for (int i = range.begin; i < range.end; ++i) {
        OutputChannel* channel = GetOutChannel(i);
        if (!channel->connected) {
            continue;
        }
        *channel->slot = channel->ScratchData();
        // Only remembered here: the block renders into scratch, and CopyOutToFloat fills this
        // buffer afterwards. A null entry makes it skip the channel.
        channel->floatDest = host != nullptr ? host[next] : nullptr;
        ++next;
    }
}

void IPlugBase::RunBlock(int frames) {
    frames = LimitFrames(frames);
    if (IsBypassed()) {
        PassThroughBlock(frames);
    } else {
        // A side without channels is passed as null, so an effect must check before indexing, as
        // the default ProcessBlock does.
        ProcessBlock(NInChannels() > 0 ? InputPointers() : nullptr,
                     NOutChannels() > 0 ? OutputPointers() : nullptr, frames);
    }
}

const double* IPlugBase::PassThroughSource(int outputIndex) {
    double** inputs = InputPointers();
    if (outputIndex < NInChannels() && IsInChannelConnected(outputIndex)) {
        return inputs[outputIndex];
    }
    // A mono input feeds every output, as the effect's own dry signal does.
    if (outputIndex > 0 && IsInChannelConnected(0) && !IsInChannelConnected(1)) {
        // With only input 0 connected, output 1 gets inputs[0]. Once input 1 is connected as well,
        // an output 2 without an input of its own gets null.
        return inputs[0];
    }
    // Not supplied by the host: its scratch, so that the output matches the effect's input.
    return outputIndex < NInChannels() ? inputs[outputIndex] : nullptr;
}

void IPlugBase::PassThroughBlock(int frames) {
    // Limiting a second time after RunBlock changes nothing, but this method can also be called
    // directly.
    frames = LimitFrames(frames);
    double** outputs = OutputPointers();
    const int nIn = NInChannels();
    const int nOut = NOutChannels();
    // Without a line or a delay the plain copy further down is used.
    if (mLatency != 0 && mLatencyLine != nullptr && mLatencyLine->delay > 0) {
        LatencyLine& line = *mLatencyLine;
        // The smallest of the four counts keeps c a valid index for the line and for both channel
        // lists.
        int shared = line.nIn < line.nOut ? line.nIn : line.nOut;
        shared = shared < nIn ? shared : nIn;
        shared = shared < nOut ? shared : nOut;
        for (int t = 0; t < frames; ++t) {
            // Channel 0 last: in place its output is the first input's memory, which a mono
            // input's other channels read too.
            for (int c = shared - 1; c >= 0; --c) {
                const double* input = PassThroughSource(c);
                if (input == nullptr || outputs[c] == nullptr) {
                    continue;
                }
                // Input read before output written: host buffers may be the same memory.
                outputs[c][t] = line.Exchange(c, input[t]);
            }
            // Called once per frame, after the channels have exchanged their samples, which is why
            // the loop over frames is the outer one.
            line.Advance();
        }
        return;
    }
    for (int i = 0; i < nOut; ++i) {
        if (outputs[i] == nullptr || frames == 0) {
            continue;
        }
        const double* input = PassThroughSource(i);
        if (input != nullptr) {
            // In place, output 0 is copied onto itself, so a mono input is still intact when the
            // later outputs read it.
            std::memmove(outputs[i], input, frames * sizeof(double));
        } else {
            std::memset(outputs[i], 0, frames * sizeof(double));
        }
    }
}

void IPlugBase::CopyOutToFloat(int frames) {
    frames = LimitFrames(frames);
    for (int i = 0; i < NOutChannels(); ++i) {
        OutputChannel* channel = GetOutChannel(i);
        // The slot is read rather than scratch directly; after BindOutputs32 the two are the same.
        const double* buffer = *channel->slot;
        if (!channel->connected || channel->floatDest == nullptr || buffer == nullptr) {
            continue;
        }
        SampleConversion::DoublesToFloats(buffer, channel->floatDest, frames, mWideConversion);
    }
}

bool IPlugBase::CreateLatencyLine() {
    if (NInChannels() < 1) {
        return false;
    }
    // A further call keeps the existing line and its contents. The channel counts are fixed at
    // creation, so the channels must exist by then.
    if (mLatencyLine == nullptr) {
        mLatencyLine = new (std::nothrow) LatencyLine(NInChannels(), NOutChannels());
    }
    return mLatencyLine != nullptr;
}

// The line learns the delay only through this call: a latency set before CreateLatencyLine is
// stored but not passed on to the new line.
void IPlugBase::SetLatencySamples(int samples) {
    mLatency = samples;
    if (mLatencyLine != nullptr) {
        mLatencyLine->Reset(samples);
    }
}

} // namespace tidewell
