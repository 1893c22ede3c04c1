#pragma once

#include <vector>

namespace tidewell {

// Plucked chords that change every three seconds, so that a pitch-following effect has
// something to follow. The last chord decays by 60 dB over at least four seconds (or what a
// shorter signal leaves) and fades into exact silence, which fills the last half second (at most
// an eighth of the signal). Every note is centred on zero, so there is no DC offset.
// Interleaved stereo, peak -6 dBFS.
std::vector<float> MakePluckedChords(double sampleRate, double seconds);

} // namespace tidewell
