#include "lv2/Lv2Plugin.h"

#include "lv2/Lv2Features.h"
#include "plugin/FlushSubnormals.h"

#include <lv2/atom/atom.h>

#include <cmath>
#include <new>

namespace tidewell {

namespace {

constexpr int kBypassBytes = 4;

} // namespace

Lv2Plugin* Lv2Plugin::Create(const Lv2PluginClass& plugin, const Lv2Layout& layout,
                             double sampleRate, const LV2_Feature* const* features) {
    // Every filter would be designed from a nonsense rate and turn the output into NaN.
    if (!std::isfinite(sampleRate) || sampleRate <= 0.0 || layout.inputs < 1 ||
        layout.inputs > Lv2Ports::kOutputs) {
        return nullptr;
    }
    std::unique_ptr<IPlugBase> plug(plugin.create());
    if (!plug) {
        return nullptr;
    }
    auto* map = static_cast<LV2_URID_Map*>(FindLv2Feature(features, LV2_URID__map));
    Lv2Plugin* instance =
        new (std::nothrow) Lv2Plugin(std::move(plug), plugin, layout.inputs, sampleRate, map);
    if (instance == nullptr) {
        return nullptr;
    }
    // The order a VST3 host's initialize and setupProcessing give the core, so that the same
    // input makes the same output in both formats.
    IPlugBase& core = instance->Core();
    {
        IPlugLockGuard lock(core);
        core.SelectPreset(0);
    }
    core.SetSampleRate(sampleRate);
    core.SetBypassed(false);
    core.SetMaxBlockSize(kMaxBlock);
    core.OnReset();
    // A channel without an input port reads its zeroed scratch buffer; with one input the
    // effect processes it on both channels.
    core.SetInputsConnected(0, layout.inputs, true);
    core.SetInputsConnected(layout.inputs, core.NInChannels() - layout.inputs, false);
    core.SetOutputsConnected(0, core.NOutChannels(), true);
    // Ports at the defaults change nothing: the effect keeps its exact default values.
    IPlugLockGuard lock(core);
    instance->RememberCurrentValues();
    return instance;
}

Lv2Plugin::Lv2Plugin(std::unique_ptr<IPlugBase> plug, const Lv2PluginClass& plugin, int inputs,
                     double sampleRate, LV2_URID_Map* map)
    : mPlug(std::move(plug)), mPorts(inputs, mPlug->NParams()),
      mParamPorts(static_cast<size_t>(mPlug->NParams()), nullptr),
      mAppliedParams(static_cast<size_t>(mPlug->NParams()), 0.0f),
      mDisplay(plugin.display, map, sampleRate) {
    if (map != nullptr) {
        mStateKey = map->map(map->handle, plugin.stateUri);
        mChunkType = map->map(map->handle, LV2_ATOM__Chunk);
    }
}

void Lv2Plugin::ConnectPort(uint32_t port, void* data) {
    for (int c = 0; c < Lv2Ports::kOutputs; ++c) {
        if (c < mPorts.Inputs() && port == mPorts.AudioIn(c)) {
            mAudioIn[c] = static_cast<const float*>(data);
            return;
        }
        if (port == mPorts.AudioOut(c)) {
            mAudioOut[c] = static_cast<float*>(data);
            return;
        }
    }
    const int param = mPorts.ParamAt(port);
    if (param >= 0) {
        mParamPorts[static_cast<size_t>(param)] = static_cast<const float*>(data);
    } else if (port == mPorts.Enabled()) {
        mEnabledPort = static_cast<const float*>(data);
    } else if (port == mPorts.Latency()) {
        mLatencyPort = static_cast<float*>(data);
    } else if (port == mPorts.Display()) {
        mDisplay.Connect(data);
    }
}

void Lv2Plugin::Activate() {
    mPlug->OnActiveChanged(true);
    mDisplay.Restart();
}

void Lv2Plugin::Deactivate() {
    mPlug->OnActiveChanged(false);
}

void Lv2Plugin::Run(uint32_t frames) {
    IPlugLockGuard lock(*mPlug);
    const FlushSubnormals flush;
    ApplyControlPorts();
    RunAudio(frames);
    if (mLatencyPort != nullptr) {
        *mLatencyPort = static_cast<float>(mPlug->GetLatency());
    }
    mDisplay.Write(*mPlug, frames);
}

// A port that changed since the last run is a host parameter change: its plain value in the
// 0..1 form (limited to the range), then onto the step as the host's values are.
void Lv2Plugin::ApplyControlPorts() {
    for (int i = 0; i < mPlug->NParams(); ++i) {
        const float* port = mParamPorts[static_cast<size_t>(i)];
        float& applied = mAppliedParams[static_cast<size_t>(i)];
        // A value that is not a number would end up in the output and the saved state.
        if (port == nullptr || !std::isfinite(*port) || *port == applied) {
            continue;
        }
        applied = *port;
        IParamRecord* record = mPlug->GetParam(i);
        record->SetFromNormalized(record->ToNormalized(applied));
        mPlug->OnParamUpdated(i);
    }
    if (mEnabledPort != nullptr && !std::isnan(*mEnabledPort) && *mEnabledPort != mAppliedEnabled) {
        mAppliedEnabled = *mEnabledPort;
        mPlug->SetBypassed(!(mAppliedEnabled > 0.0f));
    }
}

void Lv2Plugin::RunAudio(uint32_t frames) {
    const int inputs = mPorts.Inputs();
    for (int c = 0; c < Lv2Ports::kOutputs; ++c) {
        if ((c < inputs && mAudioIn[c] == nullptr) || mAudioOut[c] == nullptr) {
            return;
        }
    }
    // The inputs are converted into the core's own buffers before any output is written, so
    // the host may pass the same buffer as input and output.
    for (uint32_t offset = 0; offset < frames; offset += kMaxBlock) {
        const uint32_t remaining = frames - offset;
        const int block = remaining < kMaxBlock ? static_cast<int>(remaining) : kMaxBlock;
        float* in[Lv2Ports::kOutputs] = {};
        float* out[Lv2Ports::kOutputs];
        for (int c = 0; c < Lv2Ports::kOutputs; ++c) {
            if (c < inputs) {
                in[c] = const_cast<float*>(mAudioIn[c]) + offset; // only read
            }
            out[c] = mAudioOut[c] + offset;
        }
        mPlug->BindInputs32(0, inputs, in, block);
        mPlug->BindOutputs32(0, Lv2Ports::kOutputs, out);
        mPlug->RunBlock(block);
        mPlug->CopyOutToFloat(block);
    }
}

LV2_State_Status Lv2Plugin::SaveState(LV2_State_Store_Function store, LV2_State_Handle handle) {
    if (mStateKey == 0 || mChunkType == 0) {
        return LV2_STATE_ERR_NO_FEATURE;
    }
    IPlugLockGuard lock(*mPlug);
    IStateChunk chunk;
    if (!mPlug->SerializeParams(chunk)) {
        return LV2_STATE_ERR_UNKNOWN;
    }
    const unsigned char bypass[kBypassBytes] = {static_cast<unsigned char>(mPlug->IsBypassed()), 0,
                                                0, 0};
    const int expected = chunk.Size() + kBypassBytes;
    if (chunk.AppendBytes(bypass, kBypassBytes) != expected) {
        return LV2_STATE_ERR_UNKNOWN;
    }
    return store(handle, mStateKey, chunk.Data(), static_cast<size_t>(chunk.Size()), mChunkType,
                 LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE);
}

LV2_State_Status Lv2Plugin::RestoreState(LV2_State_Retrieve_Function retrieve,
                                         LV2_State_Handle handle) {
    if (mStateKey == 0 || mChunkType == 0) {
        return LV2_STATE_ERR_NO_FEATURE;
    }
    size_t size = 0;
    uint32_t type = 0;
    uint32_t flags = 0;
    const auto* bytes =
        static_cast<const unsigned char*>(retrieve(handle, mStateKey, &size, &type, &flags));
    if (bytes == nullptr) {
        return LV2_STATE_ERR_NO_PROPERTY;
    }
    if (type != mChunkType) {
        return LV2_STATE_ERR_BAD_TYPE;
    }
    IPlugLockGuard lock(*mPlug);
    const int paramBytes = 8 * mPlug->NParams();
    if (size < static_cast<size_t>(paramBytes + kBypassBytes)) {
        return LV2_STATE_ERR_UNKNOWN;
    }
    IStateChunk chunk;
    if (chunk.AppendBytes(bytes, paramBytes) != paramBytes) {
        return LV2_STATE_ERR_UNKNOWN;
    }
    mPlug->UnserializeParams(chunk, 0);
    // The little-endian int32 flag is nonzero when any of its bytes is.
    const unsigned char* flag = bytes + paramBytes;
    mPlug->SetBypassed((flag[0] | flag[1] | flag[2] | flag[3]) != 0);
    RememberCurrentValues();
    return LV2_STATE_SUCCESS;
}

void Lv2Plugin::RememberCurrentValues() {
    for (int i = 0; i < mPlug->NParams(); ++i) {
        mAppliedParams[static_cast<size_t>(i)] = static_cast<float>(mPlug->GetParam(i)->Value());
    }
    mAppliedEnabled = mPlug->IsBypassed() ? 0.0f : 1.0f;
}

} // namespace tidewell
