#pragma once

#include <cstddef>

namespace tidewell {

// Decimal rounding for values shown with a fixed number of decimals. A tie rounds away from
// zero ("45.625" shows as "45.63"), and so does a value within a 32-bit float's precision of a
// tie: the same value reaches an editor as a double from the plug-in's record, through the
// host's 0..1 form, or as a float from an LV2 control port, and each of these forms must read
// and round the same.

// value rounded to decimals places (0 to 6); NaN and infinities stay as they are.
double RoundToDecimals(double value, int decimals);

// Writes value with exactly decimals places (0 to 6) into out, rounded as above; never "-0.00".
void FormatDecimals(double value, int decimals, char* out, size_t size);

} // namespace tidewell
