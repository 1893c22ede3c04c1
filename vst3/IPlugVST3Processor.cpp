#include "vst3/IPlugVST3.h"

#include "plugin/FlushSubnormals.h"
#include "vst3/HostNormalized.h"
#include "vst3/ProgramValues.h"
#include "vst3/SpeakerArrangements.h"
#include "vst3/TailLength.h"
#include "vst3/Vst3Ids.h"
#include "vst3/Vst3Text.h"

#include "pluginterfaces/vst/ivstparameterchanges.h"

#include <climits>
#include <cmath>
#include <cstring>
#include <vector>

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace tidewell {

tresult PLUGIN_API IPlugVST3::setBusArrangements(SpeakerArrangement* inputs, int32 numIns,
                                                 SpeakerArrangement* outputs, int32 numOuts) {
    SetInputsConnected(0, NInChannels(), false);
    SetOutputsConnected(0, NOutChannels(), false);
    // Only the first arrangement of each direction counts; a missing one counts no speakers,
    // which no channel configuration accepts.
    const int nIn = numIns > 0 && inputs != nullptr ? SpeakerCount(inputs[0]) : 0;
    const int nOut = numOuts > 0 && outputs != nullptr ? SpeakerCount(outputs[0]) : 0;
    if (!LegalIO(nIn, nOut)) {
        return kResultFalse;
    }
    try {
        const AudioBus* input = getAudioBus(kInput, 0);
        if (input == nullptr || SpeakerCount(input->getArrangement()) != nIn) {
            audioInputs.clear();
            String128 name;
            WidenText("Input", name);
            addAudioInput(name, ArrangementForChannels(nIn));
        }
        const AudioBus* output = getAudioBus(kOutput, 0);
        if (output == nullptr || SpeakerCount(output->getArrangement()) != nOut) {
            audioOutputs.clear();
            String128 name;
            WidenText("Output", name);
            addAudioOutput(name, ArrangementForChannels(nOut));
        }
    } catch (...) {
        return kOutOfMemory;
    }
    return numIns == 1 ? kResultOk : kResultFalse;
}

tresult PLUGIN_API IPlugVST3::canProcessSampleSize(int32 symbolicSampleSize) {
    return symbolicSampleSize == kSample32 || symbolicSampleSize == kSample64 ? kResultOk
                                                                              : kResultFalse;
}

tresult PLUGIN_API IPlugVST3::setupProcessing(ProcessSetup& setup) {
    if (setup.symbolicSampleSize != kSample32 && setup.symbolicSampleSize != kSample64) {
        return kResultFalse;
    }
    // Every filter would be designed from a nonsense rate and turn the output into NaN.
    if (!std::isfinite(setup.sampleRate) || setup.sampleRate <= 0.0) {
        return kResultFalse;
    }
    // The bypass is left as the user set it: hosts set up processing again for an export, a
    // new rate or a project load.
    SetSampleRate(setup.sampleRate);
    SetMaxBlockSize(setup.maxSamplesPerBlock);
    OnReset();
    UpdateTail(setup.sampleRate);
    processSetup = setup;
    return kResultOk;
}

void IPlugVST3::UpdateTail(double sampleRate) {
    const double samples = std::ceil(kReverbTailSeconds * sampleRate);
    SetTail(samples < static_cast<double>(INT_MAX) ? static_cast<int>(samples) : INT_MAX);
}

tresult PLUGIN_API IPlugVST3::setActive(TBool state) {
    OnActiveChanged(state != 0);
    return kResultOk;
}

uint32 PLUGIN_API IPlugVST3::getLatencySamples() {
    return GetLatency() > 0 ? static_cast<uint32>(GetLatency()) : 0;
}

uint32 PLUGIN_API IPlugVST3::getTailSamples() {
    return GetTail() > 0 ? static_cast<uint32>(GetTail()) : kNoTail;
}

int32 PLUGIN_API IPlugVST3::readDisplayValues(double* values, int32 capacity) {
    if (values == nullptr || capacity <= 0) {
        return 0;
    }
    IPlugLockGuard lock(*this);
    return ReadDisplayValues(values, capacity);
}

tresult PLUGIN_API IPlugVST3::process(ProcessData& data) {
    IPlugLockGuard lock(*this);
    const FlushSubnormals flush;
    if (data.processContext != nullptr) {
        hostTimeContext = *data.processContext;
    }

    bool presetSelected = false;
    IParameterChanges* changes = data.inputParameterChanges;
    const int32 queueCount = changes != nullptr ? changes->getParameterCount() : 0;
    for (int32 q = 0; q < queueCount; ++q) {
        IParamValueQueue* queue = changes->getParameterData(q);
        if (queue == nullptr) {
            continue;
        }
        // Only the last point counts; it applies from the start of the block.
        int32 offset = 0;
        ParamValue value = 0.0;
        if (queue->getPoint(queue->getPointCount() - 1, offset, value) != kResultOk) {
            continue;
        }
        // A value that is not a number would end up in the output and the saved state.
        if (!std::isfinite(value)) {
            continue;
        }
        value = HostNormalized(value);
        const ParamID id = queue->getParameterId();
        if (id == kBypassParamId) {
            SetBypassed(value > 0.5);
        } else if (id == kPresetParamId) {
            if (SelectPreset(ProgramFromNormalized(value, NPresets()))) {
                presetSelected = true;
            }
        } else if (id < static_cast<ParamID>(NParams())) {
            const int index = static_cast<int>(id);
            GetParam(index)->SetFromNormalized(value);
            if (GetEditor() != nullptr) {
                GetEditor()->SetParamFromPlugin(index, value, true);
            }
            OnParamUpdated(index);
        }
    }
    if (presetSelected) {
        ReportPresetValues(data.outputParameterChanges);
    }

    const int32 sampleSize = processSetup.symbolicSampleSize;
    const int maxBlock = GetBlockSize();
    if ((sampleSize == kSample32 || sampleSize == kSample64) && maxBlock > 0) {
        ConnectBuffers(data);
        // A host that passes more samples than it promised gets them in blocks of the
        // promised size, so that every sample is processed and no scratch buffer overruns.
        for (int offset = 0; offset < data.numSamples; offset += maxBlock) {
            const int remaining = data.numSamples - offset;
            ProcessChunk(data, offset, remaining < maxBlock ? remaining : maxBlock,
                         sampleSize == kSample64);
        }
        ReleaseHostBuffers();
    }
    return kResultOk;
}

void IPlugVST3::ReportPresetValues(IParameterChanges* outputs) {
    bool reported = outputs != nullptr;
    for (int i = 0; i < NParams() && reported; ++i) {
        int32 queueIndex = 0;
        int32 pointIndex = 0;
        IParamValueQueue* queue = outputs->addParameterData(static_cast<ParamID>(i), queueIndex);
        reported = queue != nullptr &&
                   queue->addPoint(0, GetParam(i)->CurrentNormalized(), pointIndex) == kResultOk;
    }
    if (!reported) {
        valuesChangedUnreported.store(true, std::memory_order_release);
    }
}

void IPlugVST3::ConnectBuffers(const ProcessData& data) {
    const int nIn = NInChannels();
    const int nOut = NOutChannels();
    if (data.numInputs > 0 && data.inputs != nullptr) {
        const int n = data.inputs[0].numChannels;
        SetInputsConnected(0, n, true);
        if (n < nIn) {
            SetInputsConnected(n, nIn - n, false);
        }
    } else {
        // No input from the host: the effect hears silence, not an earlier block.
        SetInputsConnected(0, nIn, false);
        for (int i = 0; i < nIn; ++i) {
            InputChannel* channel = GetInChannel(i);
            if (channel->scratch.Size() > 0) {
                std::memset(channel->scratch.Data(), 0, channel->scratch.Size());
            }
        }
    }
    const int buses = data.numOutputs < getBusCount(kAudio, kOutput) ? data.numOutputs
                                                                     : getBusCount(kAudio, kOutput);
    if (buses <= 0 || data.outputs == nullptr) {
        SetOutputsConnected(0, nOut, false);
        return;
    }
    int first = 0;
    for (int b = 0; b < buses; ++b) {
        const int n = data.outputs[b].numChannels;
        const AudioBus* bus = getAudioBus(kOutput, b);
        SetOutputsConnected(first, n, bus->isActive() != 0);
        if (first + n < nOut) {
            SetOutputsConnected(first + n, nOut - first - n, false);
        }
        first += n > 0 ? n : 0;
    }
}

namespace {

// The first n of a host bus's channel pointers, each moved on by offset samples, in into (sized
// at construction); null when the host gave no pointer array.
template <typename Sample>
Sample** MovedChannels(Sample** host, int n, int offset, std::vector<Sample*>& into) {
    if (host == nullptr) {
        return nullptr;
    }
    for (int c = 0; c < n; ++c) {
        into[c] = host[c] != nullptr ? host[c] + offset : nullptr;
    }
    return into.data();
}

} // namespace

// Binds the host's buffers from offset on, runs one block and converts it back. A binding
// reads at most as many host pointers as the range has connected channels, which is at most
// both the host's channel count and the core's, so the moved pointers fit the chunk arrays.
void IPlugVST3::ProcessChunk(const ProcessData& data, int offset, int frames,
                             bool doublePrecision) {
    const int nIn = NInChannels();
    const int nOut = NOutChannels();
    const int capacity = static_cast<int>(chunkFloats.size());
    if (data.numInputs > 0 && data.inputs != nullptr) {
        const AudioBusBuffers& bus = data.inputs[0];
        int n = bus.numChannels < nIn ? bus.numChannels : nIn;
        n = n < capacity ? n : capacity;
        if (doublePrecision) {
            BindInputs64(0, n, MovedChannels(bus.channelBuffers64, n, offset, chunkDoubles));
        } else {
            BindInputs32(0, n, MovedChannels(bus.channelBuffers32, n, offset, chunkFloats), frames);
        }
    }
    const int buses = data.numOutputs < getBusCount(kAudio, kOutput) ? data.numOutputs
                                                                     : getBusCount(kAudio, kOutput);
    int first = 0;
    for (int b = 0; b < buses && data.outputs != nullptr && first < nOut; ++b) {
        const AudioBusBuffers& bus = data.outputs[b];
        if (bus.numChannels <= 0) {
            continue;
        }
        int n = bus.numChannels < nOut - first ? bus.numChannels : nOut - first;
        n = n < capacity ? n : capacity;
        if (doublePrecision) {
            BindOutputs64(first, n, MovedChannels(bus.channelBuffers64, n, offset, chunkDoubles));
        } else {
            BindOutputs32(first, n, MovedChannels(bus.channelBuffers32, n, offset, chunkFloats));
        }
        first += bus.numChannels;
    }
    RunBlock(frames);
    if (!doublePrecision) {
        CopyOutToFloat(frames);
    }
}

void IPlugVST3::ReleaseHostBuffers() {
    for (int i = 0; i < NInChannels(); ++i) {
        InputChannel* channel = GetInChannel(i);
        *channel->slot = channel->ScratchData();
    }
    for (int i = 0; i < NOutChannels(); ++i) {
        OutputChannel* channel = GetOutChannel(i);
        *channel->slot = channel->ScratchData();
        channel->floatDest = nullptr;
    }
}

} // namespace tidewell
