/*
 * Builds the data that a host passes to process(). The constructor allocates the channels in one
 * sample size and links them in three levels: sample vectors, arrays of channel pointers, and bus
 * structures that point at those arrays. Prepare only attaches the buses to a fresh ProcessData,
 * so a caller can fill the inputs, prepare, process and read the outputs in the same memory block
 * after block.
 */
#include "tools/vst3host/ProcessBuffers.h"

#include <algorithm>

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace tidewell {

ProcessSetup MakeProcessSetup(double sampleRate, int32 maxSamplesPerBlock, int32 symbolicSampleSize,
                              int32 processMode) {
    ProcessSetup setup{};
    setup.processMode = processMode;
    setup.symbolicSampleSize = symbolicSampleSize;
    setup.maxSamplesPerBlock = maxSamplesPerBlock;
    setup.sampleRate = sampleRate;
    return setup;
}

// PluginInstance::StartProcessing accepts only 1 and 2 channels, so it never receives kEmpty from
// here.
SpeakerArrangement ArrangementForChannels(int32 channelCount) {
    switch (channelCount) {
    case 1:
        return SpeakerArr::kMono;
    case 2:
        return SpeakerArr::kStereo;
    default:
        return SpeakerArr::kEmpty;
    }
}

ProcessBuffers::ProcessBuffers(int32 inputChannels, int32 outputChannels, int32 frames,
                               int32 symbolicSampleSize)
    : sampleSize(symbolicSampleSize), maxFrames(std::max<int32>(frames, 0)) {
    // Negative counts become 0 first; otherwise the conversion to size_t would turn -1 into a huge
    // size.
    const auto ins = static_cast<size_t>(std::max<int32>(inputChannels, 0));
    const auto outs = static_cast<size_t>(std::max<int32>(outputChannels, 0));
    const auto length = static_cast<size_t>(maxFrames);
    if (sampleSize == kSample64) {
        // With 2 inputs, 1 output and 512 frames, in64 gets two vectors of 512 zeros, inPointers64
        // two addresses and outPointers64 one. The vectors must not be resized afterwards, or
        // these addresses would dangle.
        in64.assign(ins, std::vector<double>(length, 0.0));
        out64.assign(outs, std::vector<double>(length, 0.0));
        for (auto& channel : in64) {
            inPointers64.push_back(channel.data());
        }
        for (auto& channel : out64) {
            outPointers64.push_back(channel.data());
        }
        // Read after the last push_back, which may move the pointer array as it grows.
        inputBus.channelBuffers64 = inPointers64.data();
        outputBus.channelBuffers64 = outPointers64.data();
    } else {
        in32.assign(ins, std::vector<float>(length, 0.0f));
        out32.assign(outs, std::vector<float>(length, 0.0f));
        for (auto& channel : in32) {
            inPointers32.push_back(channel.data());
        }
        for (auto& channel : out32) {
            outPointers32.push_back(channel.data());
        }
        inputBus.channelBuffers32 = inPointers32.data();
        outputBus.channelBuffers32 = outPointers32.data();
    }
    inputBus.numChannels = static_cast<int32>(ins);
    outputBus.numChannels = static_cast<int32>(outs);
}

// The vectors of the unused sample size stay empty, so the accessors for that size reject every
// index and return null.
float* ProcessBuffers::Input32(int32 channel) {
    return channel >= 0 && channel < static_cast<int32>(in32.size()) ? in32[channel].data()
                                                                     : nullptr;
}

double* ProcessBuffers::Input64(int32 channel) {
    return channel >= 0 && channel < static_cast<int32>(in64.size()) ? in64[channel].data()
                                                                     : nullptr;
}

float* ProcessBuffers::Output32(int32 channel) {
    return channel >= 0 && channel < static_cast<int32>(out32.size()) ? out32[channel].data()
                                                                      : nullptr;
}

double* ProcessBuffers::Output64(int32 channel) {
    return channel >= 0 && channel < static_cast<int32>(out64.size()) ? out64[channel].data()
                                                                      : nullptr;
}

// Both sizes are visited without a test, since the loop over the unused size has nothing to do.
void ProcessBuffers::ClearInputs() {
    for (auto& channel : in32) {
        std::fill(channel.begin(), channel.end(), 0.0f);
    }
    for (auto& channel : in64) {
        std::fill(channel.begin(), channel.end(), 0.0);
    }
}

void ProcessBuffers::ClearOutputs() {
    for (auto& channel : out32) {
        std::fill(channel.begin(), channel.end(), 0.0f);
    }
    for (auto& channel : out64) {
        std::fill(channel.begin(), channel.end(), 0.0);
    }
}

ProcessData& ProcessBuffers::Prepare(int32 numFrames, IParameterChanges* inputChanges,
                                     ProcessContext* context) {
    // Starting from a default ProcessData drops the previous block's values, so omitted changes or
    // context are null again.
    data = ProcessData{};
    data.processMode = kOffline;
    data.symbolicSampleSize = sampleSize;
    data.numSamples = numFrames;
    // Bus count and bus pointer go together: without channels they are 0 and null.
    data.numInputs = inputBus.numChannels > 0 ? 1 : 0;
    data.numOutputs = outputBus.numChannels > 0 ? 1 : 0;
    data.inputs = data.numInputs > 0 ? &inputBus : nullptr;
    data.outputs = data.numOutputs > 0 ? &outputBus : nullptr;
    // The bus structures outlive the block and a plug-in may set the output's flags, so both are
    // reset to declare no channel silent.
    inputBus.silenceFlags = 0;
    outputBus.silenceFlags = 0;
    data.inputParameterChanges = inputChanges;
    data.processContext = context;
    // Refers to the member, so the next Prepare overwrites what the caller holds.
    return data;
}

} // namespace tidewell
