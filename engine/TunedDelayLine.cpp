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

template <bool comb, bool fadeOut, bool fadeIn>
void TunedDelayLine::FadeStretch(const double* x, double* out, int n, double* w[2],
                                 const double* r[2]) {
    double* wc = w[current];
    double* wo = w[other];
    const double* rc = r[current];
    const double* ro = r[other];
    const double gain = feedback;
    double inGain = fadeInGain;
    double outGain = fadeOutGain;
    double heard = 0.0;
    double faded = 0.0;
    for (int i = 0; i < n; ++i) {
        const double in = x[i];
        if (comb) {
            heard = rc[i] * gain + in;
            faded = ro[i] * gain + in;
            wc[i] = heard;
            wo[i] = faded;
        } else {
            wc[i] = in;
            wo[i] = in;
            heard = rc[i];
            faded = ro[i];
        }
        out[i] = inGain * heard + outGain * faded;
        if (fadeOut) {
            outGain -= fadeOutStep;
        }
        if (fadeIn) {
            inGain += fadeInStep;
        }
    }
    fadeInGain = inGain;
    fadeOutGain = outGain;
    taps[current] = heard;
    taps[other] = faded;
    output = out[n - 1];
}

int TunedDelayLine::RunFading(const double* x, double* out, int count) {
    // The fade runs in stretches in which no position wraps and neither gain starts or stops
    // moving; each sample is the same arithmetic as ProcessFading.
    int t = 0;
    while (t < count && fading) {
        const int n0 = fadeCount;
        int n = count - t;
        const int left = fadeLength - n0 > 1 ? fadeLength - n0 : 1;
        n = n < left ? n : left;
        const bool fadeOut = n0 < fadeOutLength;
        const bool fadeIn = n0 >= fadeInStart;
        if (fadeOut) {
            n = n < fadeOutLength - n0 ? n : fadeOutLength - n0;
        }
        if (!fadeIn) {
            n = n < fadeInStart - n0 ? n : fadeInStart - n0;
        }
        double* w[2];
        const double* r[2];
        int writes[2];
        for (int b = 0; b < 2; ++b) {
            const int write = buffers[b].writePosition;
            const int next = write + 1 < kBufferLength ? write + 1 : 0;
            const int read = Wrap((feedbackMode ? write : next) - delays[b]);
            n = n < kBufferLength - write ? n : kBufferLength - write;
            n = n < kBufferLength - read ? n : kBufferLength - read;
            writes[b] = write;
            w[b] = buffers[b].samples + write;
            r[b] = buffers[b].samples + read;
        }
        const double* in = x + t;
        double* o = out + t;
        if (feedbackMode) {
            if (fadeOut) {
                fadeIn ? FadeStretch<true, true, true>(in, o, n, w, r)
                       : FadeStretch<true, true, false>(in, o, n, w, r);
            } else {
                fadeIn ? FadeStretch<true, false, true>(in, o, n, w, r)
                       : FadeStretch<true, false, false>(in, o, n, w, r);
            }
        } else {
            if (fadeOut) {
                fadeIn ? FadeStretch<false, true, true>(in, o, n, w, r)
                       : FadeStretch<false, true, false>(in, o, n, w, r);
            } else {
                fadeIn ? FadeStretch<false, false, true>(in, o, n, w, r)
                       : FadeStretch<false, false, false>(in, o, n, w, r);
            }
        }
        for (int b = 0; b < 2; ++b) {
            const int write = writes[b] + n;
            buffers[b].writePosition = write < kBufferLength ? write : 0;
        }
        t += n;
        fadeCount = n0 + n;
        if (fadeCount >= fadeLength) {
            fadeCount = 0;
            fadeInGain = 1.0;
            fading = false;
            fadeOutGain = 0.0;
        }
    }
    return t;
}
