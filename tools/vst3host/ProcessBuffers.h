#pragma once

#include <vector>

#include "pluginterfaces/vst/ivstaudioprocessor.h"
#include "pluginterfaces/vst/vstspeaker.h"

namespace tidewell {

// A ProcessSetup as hosts fill it.
Steinberg::Vst::ProcessSetup
MakeProcessSetup(double sampleRate, Steinberg::int32 maxSamplesPerBlock,
                 Steinberg::int32 symbolicSampleSize,
                 Steinberg::int32 processMode = Steinberg::Vst::kOffline);

// The speaker arrangement a host asks for with a channel count: 1 mono, 2 stereo, else 0.
Steinberg::Vst::SpeakerArrangement ArrangementForChannels(Steinberg::int32 channelCount);

// Host-owned audio buffers for one input bus and one output bus, in 32-bit or 64-bit samples,
// with the AudioBusBuffers and ProcessData that point at them. A channel count of 0 gives a
// ProcessData without that bus (numInputs or numOutputs 0). Storage is fixed at construction;
// Prepare allocates nothing. Used on the thread that calls process().
class ProcessBuffers {
public:
    ProcessBuffers(Steinberg::int32 inputChannels, Steinberg::int32 outputChannels,
                   Steinberg::int32 maxFrames, Steinberg::int32 symbolicSampleSize);

    ProcessBuffers(const ProcessBuffers&) = delete;
    ProcessBuffers& operator=(const ProcessBuffers&) = delete;

    Steinberg::int32 SampleSize() const { return sampleSize; }
    Steinberg::int32 MaxFrames() const { return maxFrames; }
    Steinberg::int32 InputChannels() const { return inputBus.numChannels; }
    Steinberg::int32 OutputChannels() const { return outputBus.numChannels; }

    // Channel storage of the chosen sample size (null for the other size or a bad channel).
    float* Input32(Steinberg::int32 channel);
    double* Input64(Steinberg::int32 channel);
    float* Output32(Steinberg::int32 channel);
    double* Output64(Steinberg::int32 channel);

    // Sets every input or output sample to 0.
    void ClearInputs();
    void ClearOutputs();

    // The ProcessData of a block of numFrames (at most MaxFrames, which is not enforced so that
    // tests can break the limit on purpose), with optional parameter changes and context.
    Steinberg::Vst::ProcessData& Prepare(Steinberg::int32 numFrames,
                                         Steinberg::Vst::IParameterChanges* inputChanges = nullptr,
                                         Steinberg::Vst::ProcessContext* context = nullptr);
    Steinberg::Vst::ProcessData& Data() { return data; }
    Steinberg::Vst::AudioBusBuffers& InputBus() { return inputBus; }
    Steinberg::Vst::AudioBusBuffers& OutputBus() { return outputBus; }

private:
    Steinberg::int32 sampleSize;
    Steinberg::int32 maxFrames;
    std::vector<std::vector<float>> in32, out32;
    std::vector<std::vector<double>> in64, out64;
    std::vector<float*> inPointers32, outPointers32;
    std::vector<double*> inPointers64, outPointers64;
    Steinberg::Vst::AudioBusBuffers inputBus{};
    Steinberg::Vst::AudioBusBuffers outputBus{};
    Steinberg::Vst::ProcessData data{};
};

} // namespace tidewell
