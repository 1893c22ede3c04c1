#pragma once

#include "engine/TuningSnapshot.h"

namespace tidewell {

// Where the editor's tuning display takes what the analysers hear and the lines ring at.
class TuningSource {
public:
    // The editor's thread; no lock. The newest tuning, when one came since the last call (false,
    // out untouched, when none did).
    virtual bool TakeNewestTuning(TuningSnapshot& out) = 0;

protected:
    ~TuningSource() = default;
};

} // namespace tidewell
