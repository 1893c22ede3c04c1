#pragma once

namespace tidewell {

// Trace hook called at the core's and the adapter's trace points with the calling function's
// name, a line number and a printf-style format. It records nothing in this build.
void TracePoint(const char* function, int line, const char* format, ...);

} // namespace tidewell
