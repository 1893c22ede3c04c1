#include "vst3/IPlugVST3.h"

#include "plugin/SafeConvert.h"
#include "vst3/HostNormalized.h"
#include "vst3/IPlugParameter.h"
#include "vst3/ProgramValues.h"
#include "vst3/Vst3Ids.h"
#include "vst3/Vst3Text.h"

#include <cmath>

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace tidewell {

namespace {

constexpr int32 kBypassFlags =
    ParameterInfo::kCanAutomate | ParameterInfo::kIsList | ParameterInfo::kIsBypass;

// Registers a parameter object made with one reference: the container takes that reference
// over; if adding throws, the object goes with the holder.
void AddOwnedParameter(ParameterContainer& parameters, Parameter* parameter) {
    IPtr<Parameter> holder = owned(parameter);
    parameter->addRef();
    parameters.addParameter(parameter);
}

} // namespace

void IPlugVST3::RegisterParameters() {
    String128 text;
    if (NPresets() > 0) {
        WidenText("Preset", text);
        AddOwnedParameter(parameters,
                          new Parameter(text, kPresetParamId, nullptr, 0.0, NPresets() - 1,
                                        ParameterInfo::kIsProgramChange, kRootUnitId));
    }
    WidenText("Bypass", text);
    auto* bypass =
        new StringListParameter(text, kBypassParamId, nullptr, kBypassFlags, kRootUnitId);
    AddOwnedParameter(parameters, bypass);
    WidenText("off", text);
    bypass->appendString(text);
    WidenText("on", text);
    bypass->appendString(text);
    for (int i = 0; i < NParams(); ++i) {
        IParamRecord* record = GetParam(i);
        AddOwnedParameter(
            parameters, new IPlugParameter(record, static_cast<ParamID>(i), UnitOfRecord(*record)));
    }
}

// Each distinct non-empty group is a unit under the root, numbered by its place in the core's
// group list, which outlives terminate so that units keep their ids.
UnitID IPlugVST3::UnitOfRecord(const IParamRecord& record) {
    if (record.Group()[0] == '\0') {
        return kRootUnitId;
    }
    int position = FindGroupName(record.Group());
    if (position < 0) {
        position = AddGroupName(record.Group());
    }
    return position >= 0 ? position + 1 : kRootUnitId;
}

tresult PLUGIN_API IPlugVST3::getParameterInfo(int32 paramIndex, ParameterInfo& info) {
    // The container would throw for an index outside it.
    if (paramIndex < 0 || paramIndex >= parameters.getParameterCount()) {
        return kResultFalse;
    }
    return SingleComponentEffect::getParameterInfo(paramIndex, info);
}

tresult PLUGIN_API IPlugVST3::getParamStringByValue(ParamID id, ParamValue valueNormalized,
                                                    String128 string) {
    const IParamRecord* record = id < static_cast<ParamID>(NParams()) ? GetParam(id) : nullptr;
    if (record == nullptr) {
        return kResultFalse;
    }
    char text[kParamTextSize];
    record->FormatValue(record->PlainFromNormalized(valueNormalized), text);
    WidenText(text, string);
    return kResultOk;
}

tresult PLUGIN_API IPlugVST3::getParamValueByString(ParamID id, TChar* string,
                                                    ParamValue& valueNormalized) {
    if (string == nullptr) {
        return kInvalidArgument;
    }
    // Text that is not UTF-16 names no value. Checked here because the SDK's conversions
    // differ by platform: on Linux they throw std::range_error on a lone surrogate, on
    // Windows one answered success with a value outside 0..1.
    for (const TChar* c = string; *c != 0; ++c) {
        const bool high = *c >= 0xD800 && *c <= 0xDBFF;
        const bool low = *c >= 0xDC00 && *c <= 0xDFFF;
        if (low || (high && !(c[1] >= 0xDC00 && c[1] <= 0xDFFF))) {
            return kResultFalse;
        }
        if (high) {
            ++c;
        }
    }
    // No exception may leave the module, whatever else the SDK's conversions may throw on.
    try {
        return SingleComponentEffect::getParamValueByString(id, string, valueNormalized);
    } catch (...) {
        return kResultFalse;
    }
}

ParamValue PLUGIN_API IPlugVST3::normalizedParamToPlain(ParamID id, ParamValue valueNormalized) {
    if (id == kBypassParamId) {
        // The list's own conversion casts without a range check; this is the same result
        // for every value that has one.
        const Parameter* bypass = getParameterObject(id);
        const int32 steps = bypass != nullptr ? bypass->getInfo().stepCount : 0;
        if (steps <= 0) {
            return 0.0;
        }
        const int index = TruncToInt(valueNormalized * (steps + 1));
        return index < steps ? index : steps;
    }
    return SingleComponentEffect::normalizedParamToPlain(id, valueNormalized);
}

ParamValue PLUGIN_API IPlugVST3::plainParamToNormalized(ParamID id, ParamValue plainValue) {
    const IParamRecord* record = id < static_cast<ParamID>(NParams()) ? GetParam(id) : nullptr;
    return record != nullptr ? record->ToNormalized(plainValue) : plainValue;
}

ParamValue PLUGIN_API IPlugVST3::getParamNormalized(ParamID id) {
    if (id == kBypassParamId) {
        return IsBypassed() ? 1.0 : 0.0;
    }
    // The value that selects the current preset, so that a host's program menu shows it.
    if (id == kPresetParamId && NPresets() > 0) {
        return NormalizedOfProgram(GetCurrentPresetIdx(), NPresets());
    }
    const IParamRecord* record = id < static_cast<ParamID>(NParams()) ? GetParam(id) : nullptr;
    return record != nullptr ? record->CurrentNormalized() : 0.0;
}

tresult PLUGIN_API IPlugVST3::setParamNormalized(ParamID id, ParamValue value) {
    IParamRecord* record = id < static_cast<ParamID>(NParams()) ? GetParam(id) : nullptr;
    if (record == nullptr && id != kBypassParamId) {
        return kResultFalse;
    }
    // Stored, a value that is not a number would reach the output and the saved state.
    if (!std::isfinite(value)) {
        return kResultFalse;
    }
    // The bypass is one flag for the host's view and the processing, read as a block reads it,
    // so that the host's button and getParamNormalized agree at once.
    if (id == kBypassParamId) {
        SetBypassed(value > 0.5);
        return kResultOk;
    }
    // A host telling back a value it was told (a preset's, through a block's output changes)
    // keeps the plain value bit for bit: its normalized form need not map back onto it exactly.
    const double normalized = HostNormalized(value);
    if (normalized != record->CurrentNormalized()) {
        record->SetFromNormalized(normalized);
    }
    return kResultOk;
}

tresult PLUGIN_API IPlugVST3::setKnobMode(KnobMode /*mode*/) {
    return kResultOk;
}

tresult PLUGIN_API IPlugVST3::openHelp(TBool /*onlyCheck*/) {
    return kResultFalse;
}

tresult PLUGIN_API IPlugVST3::openAboutBox(TBool /*onlyCheck*/) {
    return kResultFalse;
}

int32 PLUGIN_API IPlugVST3::getUnitCount() {
    return NGroupNames() + 1;
}

tresult PLUGIN_API IPlugVST3::getUnitInfo(int32 unitIndex, UnitInfo& info) {
    if (unitIndex < 0 || unitIndex > NGroupNames()) {
        return kResultFalse;
    }
    info.id = unitIndex;
    info.parentUnitId = unitIndex == 0 ? kNoParentUnitId : kRootUnitId;
    WidenText(unitIndex == 0 ? "Root Unit" : GetGroupName(unitIndex - 1), info.name);
    // Hosts that list programs through the units find the presets under the root.
    const bool offersPresets = unitIndex == 0 && NPresets() > 0;
    info.programListId =
        offersPresets ? static_cast<ProgramListID>(kPresetParamId) : kNoProgramListId;
    return kResultOk;
}

int32 PLUGIN_API IPlugVST3::getProgramListCount() {
    return NPresets() > 0 ? 1 : 0;
}

tresult PLUGIN_API IPlugVST3::getProgramListInfo(int32 listIndex, ProgramListInfo& info) {
    if (listIndex != 0) {
        return kResultFalse;
    }
    info.id = static_cast<ProgramListID>(kPresetParamId);
    WidenText("Factory Presets", info.name);
    info.programCount = NPresets();
    return kResultOk;
}

tresult PLUGIN_API IPlugVST3::getProgramName(ProgramListID listId, int32 programIndex,
                                             String128 name) {
    if (listId != static_cast<ProgramListID>(kPresetParamId)) {
        return kResultFalse;
    }
    WidenText(GetPresetName(programIndex), name);
    return kResultOk;
}

tresult PLUGIN_API IPlugVST3::getProgramInfo(ProgramListID /*listId*/, int32 /*programIndex*/,
                                             Vst::CString /*attributeId*/,
                                             String128 /*attributeValue*/) {
    return kNotImplemented;
}

tresult PLUGIN_API IPlugVST3::hasProgramPitchNames(ProgramListID /*listId*/,
                                                   int32 /*programIndex*/) {
    return kNotImplemented;
}

tresult PLUGIN_API IPlugVST3::getProgramPitchName(ProgramListID /*listId*/, int32 /*programIndex*/,
                                                  int16 /*midiPitch*/, String128 /*name*/) {
    return kNotImplemented;
}

UnitID PLUGIN_API IPlugVST3::getSelectedUnit() {
    return kRootUnitId;
}

tresult PLUGIN_API IPlugVST3::selectUnit(UnitID /*unitId*/) {
    return kNotImplemented;
}

tresult PLUGIN_API IPlugVST3::getUnitByBus(MediaType /*type*/, BusDirection /*dir*/,
                                           int32 /*busIndex*/, int32 /*channel*/,
                                           UnitID& /*unitId*/) {
    return kNotImplemented;
}

tresult PLUGIN_API IPlugVST3::setUnitProgramData(int32 /*listOrUnitId*/, int32 /*programIndex*/,
                                                 IBStream* /*data*/) {
    return kNotImplemented;
}

} // namespace tidewell
