#pragma once

namespace tidewell {

// Host code for a host application name: the first known host text found in the name,
// compared without regard to ASCII case; 0 when none is found (or the name is null).
int LookUpHostCode(const char* name);

} // namespace tidewell
