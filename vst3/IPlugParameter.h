#pragma once

#include "plugin/IParamRecord.h"

#include "public.sdk/source/vst/vstparameters.h"

namespace tidewell {

// The host's view of one core parameter record: texts and conversions come from the record,
// which outlives this object.
class IPlugParameter : public Steinberg::Vst::Parameter {
public:
    IPlugParameter(IParamRecord* record, Steinberg::Vst::ParamID id, Steinberg::Vst::UnitID unit);
    ~IPlugParameter() override;

    OBJ_METHODS(IPlugParameter, Parameter)

    // UI thread; no lock. The record's display text of the unstepped plain value.
    void toString(Steinberg::Vst::ParamValue valueNormalized,
                  Steinberg::Vst::String128 string) const override;
    // UI thread; no lock. Reads a decimal number from the start of the text; never fails.
    bool fromString(const Steinberg::Vst::TChar* string,
                    Steinberg::Vst::ParamValue& valueNormalized) const override;
    // UI thread; no lock.
    Steinberg::Vst::ParamValue toPlain(Steinberg::Vst::ParamValue valueNormalized) const override;
    // UI thread; no lock.
    Steinberg::Vst::ParamValue toNormalized(Steinberg::Vst::ParamValue plainValue) const override;

    // The number at the start of an 8-bit text (leading white space, optional sign, digits
    // with an optional point, optional exponent); 0 when the text starts with no number.
    static double ReadLeadingNumber(const char* text);

private:
    IParamRecord* paramRecord;
};

} // namespace tidewell
