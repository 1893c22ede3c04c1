#pragma once

#include <vector>

namespace tidewell {

// Plucked chords that change every three seconds, so that a pitch-following effect has
// something to follow. The last chord rings for at least four seconds while it decays by 60 dB and
// the last half second (at most an eighth of the signal) is exact silence; the strings carry no DC.
// Interleaved stereo, peak -6 dBFS.
std::vector<float> MakePluckedChords(double sampleRate, double seconds);

} // namespace tidewell
