/*
 * Turns a chord name into pitch classes and those into samples of a decaying tone. ParseChord
 * fills the Chord that MakeChordSignal reads. A Chord holds no octaves, so the second step chooses
 * them with arithmetic modulo 12. A name that fails to parse leaves the Chord as it was.
 */
#include "tools/snapshot/ChordSignal.h"

#include <cmath>
#include <cstring>

namespace tidewell {

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kAttackSeconds = 0.005;
constexpr double kDecaySeconds = 3.0; // time constant of every note's decay
constexpr double kNoteGain = 0.07;

double NoteHz(int midi) {
    // MIDI note 69 is A at 440 Hz and 12 semitones double the frequency, so note 40 comes out near
    // 82.4 Hz.
    return 440.0 * std::pow(2.0, (midi - 69) / 12.0);
}

} // namespace

bool ParseChord(const char* name, Chord& chord) {
    static const char kLetters[] = "CDEFGAB";
    static const int kNaturals[] = {0, 2, 4, 5, 7, 9, 11};
    // The empty name must be refused first: strchr also finds the terminating zero, which would
    // give index 7, past the end of kNaturals.
    if (name == nullptr || name[0] == '\0') {
        return false;
    }
    const char* letter = std::strchr(kLetters, name[0]);
    if (letter == nullptr) {
        return false;
    }
    int root = kNaturals[letter - kLetters];
    const char* rest = name + 1;
    if (*rest == '#' || *rest == 'b') {
        root += *rest == '#' ? 1 : -1;
        ++rest;
    }
    const bool minor = *rest == 'm';
    if (minor) {
        ++rest;
    }
    if (*rest != '\0') {
        return false;
    }
    // Wraps roots that an accidental pushed out of range: "Cb" goes from -1 to 11, "B#" from 12 to
    // 0.
    root = (root + 12) % 12;
    chord.pitchClasses[0] = root;
    chord.pitchClasses[1] = (root + (minor ? 3 : 4)) % 12;
    chord.pitchClasses[2] = (root + 7) % 12;
    return true;
}

std::vector<double> MakeChordSignal(const Chord& chord, double sampleRate, double seconds) {
    const int lowest = 40; // E2
    // The root lands on notes 40 to 51: E (4) gives 40, C (0) gives 40 + 8 = 48.
    const int root = lowest + (chord.pitchClasses[0] - 4 + 12) % 12;
    // Adding 12 handles a third that wrapped past B: for A major, (1 - 9 + 12) % 12 = 4 semitones.
    const int third = root + (chord.pitchClasses[1] - chord.pitchClasses[0] + 12) % 12;
    const int notes[4] = {root, third, root + 7, root + 12};
    const size_t frames = static_cast<size_t>(seconds * sampleRate);
    std::vector<double> signal(frames, 0.0);
    for (size_t n = 0; n < frames; ++n) {
        const double t = static_cast<double>(n) / sampleRate;
        // The ramp starts at zero to avoid a click. The sum cannot exceed 4 notes x 1.75 x 0.07 =
        // 0.49, which is just below -6 dBFS (about 0.501).
        const double envelope =
            std::fmin(1.0, t / kAttackSeconds) * std::exp(-t / kDecaySeconds) * kNoteGain;
        double sum = 0.0;
        for (const int note : notes) {
            const double phase = 2.0 * kPi * NoteHz(note) * t;
            sum += std::sin(phase) + 0.5 * std::sin(2.0 * phase) + 0.25 * std::sin(3.0 * phase);
        }
        signal[n] = envelope * sum;
    }
    return signal;
}

} // namespace tidewell
