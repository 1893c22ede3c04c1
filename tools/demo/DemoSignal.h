#pragma once

#include <vector>

namespace tidewell {

// A few seconds of plucked chords that change every few seconds, so that a pitch-following
// effect has something to follow. Interleaved stereo, peak about -6 dBFS.
std::vector<float> MakePluckedChords(double sampleRate, double seconds);

} // namespace tidewell
