#pragma once

#include <vector>

namespace tidewell {

// A struck triad for the snapshot's display to follow: its name is a root (C to B, with an
// optional '#' or 'b') and an optional 'm' for minor ("E", "Am", "F#m", "Bb").
struct Chord {
    int pitchClasses[3] = {}; // root, third, fifth; 0 = C
};

// False when the name is not a chord of that form.
bool ParseChord(const char* name, Chord& chord);

// The chord struck once and ringing, seconds long at sampleRate: the root in the octave from E2,
// then the third, the fifth and the root an octave up, each note with three harmonics and a
// slow decay, peak below -6 dBFS. One channel; the snapshot plays it on both.
std::vector<double> MakeChordSignal(const Chord& chord, double sampleRate, double seconds);

} // namespace tidewell
