/*
 * Keeps four pairs of delay lines tuned to the pitch classes that a 12-value profile shows as
 * present. Retune marks the lines whose class has faded and moves each to the nearest present
 * class in its channel's direction, while SetTimeMode picks the second bank's rows and gain. The
 * recorded notes and pending marks carry over from one Retune to the next.
 */
#include "engine/ResonatorNetwork.h"

namespace tidewell {

namespace {

// Second-bank rows by time mode 1..4; row 5 is C0..B0, row 6 one octave lower.
const int kSecondBankRows[4][ResonatorNetwork::kLineCount] = {
    {0, 0, 0, 0},
    {5, 5, 0, 0},
    {6, 5, 0, 0},
    {6, 6, 5, 0},
};

// The high-pass after the saturator takes out what the combs ring below the lowest row.
constexpr double kHighPassHz = 60.0;
// A fresh network's comb feedback, until its owner sets "Reverb Depth"'s.
constexpr double kInitialFeedback = 0.98;

} // namespace

ResonatorNetwork::ResonatorNetwork() {
    highPass.DesignHighPass(kHighPassHz, sampleRate);
    for (int k = 0; k < kLineCount; ++k) {
        pending[k] = false;
        notes[k] = k;
        bank1[k].SetOctave(initialOctave);
        bank1[k].SetFeedback(kInitialFeedback);
        bank2[k].SetOctave(0);
        bank2[k].SetFeedback(kInitialFeedback);
    }
    timeMode = 0;
    bank2Gain = 1.0;
}

void ResonatorNetwork::SetSampleRate(double rate) {
    sampleRate = rate;
    highPass.DesignHighPass(kHighPassHz, rate);
    for (int k = 0; k < kLineCount; ++k) {
        bank1[k].Prepare(rate, true);
        bank2[k].Prepare(rate, false);
    }
}

void ResonatorNetwork::Silence() {
    for (TunedDelayLine& line : bank1) {
        line.Silence();
    }
    SilenceSecondBank();
    highPass.Silence();
}

void ResonatorNetwork::SilenceSecondBank() {
    for (TunedDelayLine& line : bank2) {
        line.Silence();
    }
}

void ResonatorNetwork::SetTimeMode(int mode) {
    timeMode = mode;
    bank2Gain = mode > 0 ? kSecondBankGain : 1.0;
    // Mode 0 and modes out of range keep the rows set last; the gain has changed by then.
    if (mode < 1 || mode > 4) {
        return;
    }
    for (int k = 0; k < kLineCount; ++k) {
        bank2[k].SetOctave(kSecondBankRows[mode - 1][k]);
    }
}

void ResonatorNetwork::Retune(const double profile[12], int channel) {
    for (int i = 0; i < 12; ++i) {
        weights[i] = profile[i] * profileGain;
    }
    for (int k = 0; k < kLineCount; ++k) {
        // A zero weight counts as absent. The mark stays through later calls until a class is
        // found.
        if (weights[notes[k]] <= 0.0) {
            pending[k] = true;
        }
    }
    const int step = channel == 0 ? 1 : -1;
    for (int k = 0; k < kLineCount; ++k) {
        if (!pending[k]) {
            continue;
        }
        const int start = notes[k];
        for (int i = 0; i < 12; ++i) {
            // Adding 12 keeps the index in 0..11 when searching down: from 0, one step gives -1,
            // then 11.
            const int candidate = ((start + i * step) % 12 + 12) % 12;
            if (!(weights[candidate] > 0.0)) {
                continue;
            }
            // Refuses a class only when all four lines already hold it; sharing with some is
            // allowed.
            const bool differsFromSome = candidate != notes[0] || candidate != notes[1] ||
                                         candidate != notes[2] || candidate != notes[3];
            if (!differsFromSome) {
                continue;
            }
            // Recorded at once, so the lines after this one compare against the new note.
            notes[k] = candidate;
            bank1[k].RetuneTo(candidate);
            if (timeMode >= 1) {
                bank2[k].RetuneTo(candidate);
            }
            pending[k] = false;
            break;
        }
    }
}

} // namespace tidewell
