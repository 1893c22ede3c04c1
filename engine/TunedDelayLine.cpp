#include "engine/TunedDelayLine.h"

#include <cmath>

namespace {

// Equal-tempered note frequencies: rows 0..4 are C1..B5, row 5 is C0..B0, row 6 an octave lower.
struct NoteTable {
    double hz[TunedDelayLine::kRowCount][TunedDelayLine::kPitchClassCount];

    NoteTable() {
        for (int pc = 0; pc < TunedDelayLine::kPitchClassCount; ++pc) {
            for (int row = 0; row <= 4; ++row) {
                hz[row][pc] = 32.7032 * std::pow(2.0, row + pc / 12.0);
            }
            hz[5][pc] = 16.3516 * std::pow(2.0, pc / 12.0);
            hz[6][pc] = 8.1758 * std::pow(2.0, pc / 12.0);
        }
    }
};

const NoteTable& Notes() {
    static const NoteTable table;
    return table;
}

// Crossfade length multiplier by row: low notes fade slower.
const int kFadeScales[TunedDelayLine::kRowCount] = {16, 8, 4, 2, 1, 16, 16};

} // namespace

TunedDelayLine::TunedDelayLine() {
    for (Buffer& buffer : buffers) {
        for (double& sample : buffer.samples) {
            sample = 0.0;
        }
        buffer.writePosition = 0;
    }
    UpdateFadeParameters();
}

double TunedDelayLine::NoteFrequency(int row, int pitchClass) {
    return Notes().hz[row][pitchClass];
}

int TunedDelayLine::DelayFor(int row, int pitchClass) const {
    const double samples = sampleRate / Notes().hz[row][pitchClass];
    // Base rates of 44100 and 48000 Hz give 44..5870; the limit only guards the buffers.
    if (!(samples < kBufferLength - 1)) {
        return kBufferLength - 1;
    }
    return samples < 1.0 ? 1 : static_cast<int>(samples);
}

void TunedDelayLine::StartFade() {
    const int previous = current;
    current = other;
    other = previous;
    fadeInGain = 0.0;
    fadeOutGain = 1.0;
    fadeCount = 0;
    fading = true;
}

void TunedDelayLine::SetOctave(int row) {
    octave = row;
    if (!fading) {
        delays[other] = DelayFor(row, note);
        StartFade();
    }
    UpdateFadeParameters();
}

void TunedDelayLine::RetuneTo(int pitchClass) {
    if (fading) {
        return;
    }
    note = pitchClass;
    delays[other] = DelayFor(octave, pitchClass);
    StartFade();
}

void TunedDelayLine::Prepare(double rate, bool isFeedbackComb) {
    sampleRate = rate;
    feedbackMode = isFeedbackComb;
    delays[0] = delays[1] = DelayFor(octave, note);
    UpdateFadeParameters();
}

void TunedDelayLine::UpdateFadeParameters() {
    const int scale = kFadeScales[octave];
    fadeLength = scale * 1400;
    fadeInStart = scale * 400;
    fadeOutLength = scale * 1200;
    fadeInStep = 1.0 / (fadeLength - fadeInStart);
    fadeOutStep = 1.0 / fadeOutLength;
}
