#include "plugin/Trace.h"

void TracePoint(const char* /*function*/, int /*line*/, const char* /*format*/, ...) {}
