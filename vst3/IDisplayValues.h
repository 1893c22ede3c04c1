#pragma once

#include "pluginterfaces/base/funknown.h"

namespace tidewell {

// The project's own host tools read, through this interface queried from the component, what
// the effect's editor shows that no parameter carries (IPlugBase::ReadDisplayValues): numbers
// whose layout the effect defines. Other hosts know nothing of it.
class IDisplayValues : public Steinberg::FUnknown {
public:
    // Processing thread, after a process call and before the next; takes the plug-in lock.
    // Writes at most capacity values and returns their count; 0 when the effect shows nothing
    // of the kind or capacity is too small for what it shows.
    virtual Steinberg::int32 PLUGIN_API readDisplayValues(double* values,
                                                          Steinberg::int32 capacity) = 0;

    static const Steinberg::FUID iid;
};

DECLARE_CLASS_IID(IDisplayValues, 0x3B4FD730, 0x4E3A427A, 0xAA90DBFB, 0xCA6B3255)

} // namespace tidewell
