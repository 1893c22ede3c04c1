#include "plugin/Trace.h"

namespace tidewell {

void TracePoint(const char* /*function*/, int /*line*/, const char* /*format*/, ...) {}

} // namespace tidewell
