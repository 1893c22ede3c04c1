/*
 * Turns the parameter values into a headerless run of 8-byte values and back, and builds the
 * presets on that form. Parameters are walked in index order, so a value is identified by its
 * position alone. CaptureFreePreset and DefinePreset fill the first slot not yet captured, while
 * SelectPreset loads a captured slot or captures the current values into a free one.
 */
#include "plugin/IPlugBase.h"

#include "plugin/Trace.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

namespace tidewell {

namespace {

constexpr int kValueBytes = 8;
constexpr const char* kUserPresetText = "user preset";

// State values are little-endian IEEE-754 doubles whatever the machine's byte order.
void EncodeDouble(double value, unsigned char* out) {
    uint64_t bits = 0;
    std::memcpy(&bits, &value, sizeof(bits));
    // The lowest byte goes first: 1.0 has the bits 0x3FF0000000000000, so out[6] is 0xF0, out[7]
    // is 0x3F and the rest are 0.
    for (int i = 0; i < kValueBytes; ++i) {
        out[i] = static_cast<unsigned char>(bits >> (8 * i));
    }
}

// False when the chunk could not grow by the value's bytes.
bool AppendDouble(IStateChunk& chunk, double value) {
    unsigned char bytes[kValueBytes];
    EncodeDouble(value, bytes);
    const int before = chunk.Size();
    return chunk.AppendBytes(bytes, kValueBytes) == before + kValueBytes;
}

double DecodeDouble(const unsigned char* in) {
    uint64_t bits = 0;
    for (int i = 0; i < kValueBytes; ++i) {
        // Widened before the shift, because a byte promotes only to int and shifting that by 32 or
        // more is undefined.
        bits |= static_cast<uint64_t>(in[i]) << (8 * i);
    }
    double value = 0.0;
    std::memcpy(&value, &bits, sizeof(value));
    return value;
}

} // namespace

bool IPlugBase::SerializeParams(IStateChunk& chunk) {
    IPlugLockGuard lock(*this);
    for (int i = 0; i < NParams(); ++i) {
        const IParamRecord* param = GetParam(i);
        const double value = param->Value();
        if (!AppendDouble(chunk, value)) {
            return false;
        }
        TracePoint("IPlugBase::SerializeParams", __LINE__, "%d %s %f", i, param->Name(), value);
    }
    return true;
}

int IPlugBase::UnserializeParams(const IStateChunk& chunk, int position) {
    IPlugLockGuard lock(*this);
    for (int i = 0; i < NParams() && position >= 0; ++i) {
        IParamRecord* param = GetParam(i);
        unsigned char bytes[kValueBytes];
        double value = 0.0;
        position = chunk.ReadBytes(bytes, kValueBytes, position);
        if (position >= 0) {
            value = DecodeDouble(bytes);
        }
        // A NaN from a damaged file leaves the value as it was (SetValue ignores it);
        // infinities are limited into the range like any other value.
        param->SetValue(value);
        TracePoint("IPlugBase::UnserializeParams", __LINE__, "%d %s %f", i, param->Name(),
                   param->Value());
    }
    // A second pass, so that OnParamUpdated sees the whole new set of values. The lock is still
    // held here and Tidewell's override takes it again, so it must be one that a thread can nest.
    for (int i = 0; i < NParams(); ++i) {
        OnParamUpdated(i);
    }
    return position;
}

void IPlugBase::CaptureFreePreset() {
    for (int i = 0; i < NPresets(); ++i) {
        PresetRecord* preset = GetPreset(i);
        if (!preset->captured) {
            preset->captured = true;
            std::snprintf(preset->name, kPresetNameSize, "%s", "-");
            SerializeParams(preset->chunk);
            return;
        }
    }
}

bool IPlugBase::DefinePreset(const char* name, const double* plainValues) {
    for (int i = 0; i < NPresets(); ++i) {
        PresetRecord* preset = GetPreset(i);
        if (preset->captured) {
            continue;
        }
        for (int p = 0; p < NParams(); ++p) {
            // plainValues must hold NParams() entries in index order. A failed append empties the
            // chunk and leaves the slot free for a later capture.
            if (!AppendDouble(preset->chunk, plainValues[p])) {
                preset->chunk.Clear();
                return false;
            }
        }
        preset->captured = true;
        std::snprintf(preset->name, kPresetNameSize, "%s", name);
        return true;
    }
    return false;
}

bool IPlugBase::SelectPreset(int index) {
    PresetRecord* preset = GetPreset(index);
    if (preset == nullptr) {
        return false;
    }
    bool selected = false;
    if (preset->captured) {
        // Eight parameters read from 0 end at position 64; a chunk that is too short gives -1.
        selected = UnserializeParams(preset->chunk, 0) > 0;
    } else {
        preset->captured = true;
        int userPresets = 0;
        for (int i = 0; i < NPresets(); ++i) {
            // A free slot still named "empty" is not counted, so with one "user preset 1" present
            // the new name ends in 2.
            if (std::strstr(GetPreset(i)->name, kUserPresetText) != nullptr) {
                ++userPresets;
            }
        }
        std::snprintf(preset->name, kPresetNameSize, "%s %d", kUserPresetText, userPresets + 1);
        selected = SerializeParams(preset->chunk);
    }
    if (selected) {
        mCurrentPreset.store(index, std::memory_order_relaxed);
        OnPresetSelected();
        PushParamsToEditor();
    }
    return selected;
}

const char* IPlugBase::GetPresetName(int index) const {
    const PresetRecord* preset = GetPreset(index);
    return preset != nullptr ? preset->name : nullptr;
}

} // namespace tidewell
