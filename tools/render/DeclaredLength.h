#pragma once

#include <cstdint>
#include <string>

namespace tidewell {

// The number of frames a WAV or AIFF file's header declares, read from the header itself:
// the audio library trusts the file's length instead, so a file cut short reads as a shorter
// but complete one. -1 when the file is of neither kind, its sample format has no fixed frame
// size, or the header declares no usable length (as streaming writers leave it).
std::int64_t DeclaredFrameCount(const std::string& path);

} // namespace tidewell
