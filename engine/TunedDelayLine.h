#pragma once

#include "engine/CombStep.h"
#include "engine/TuningSnapshot.h"

namespace tidewell {

// A delay line tuned to the period of a note, with two buffers so that a retune crossfades.
// In feedback mode it is a comb filter, otherwise a plain delay.
class TunedDelayLine {
public:
    static constexpr int kBufferLength = 7000;
    static constexpr int kRowCount = 7;
    static constexpr int kPitchClassCount = 12;

    TunedDelayLine();

    double Process(double x) {
        if (!fading) {
            output = StepBuffer(current, x);
            return output;
        }
        return ProcessFading(x);
    }

    // Process over a run: out[t] = Process(x[t]) for t = 0..count-1, the same arithmetic as
    // sample by sample. Steady and fading stretches run without per-sample branches, two samples
    // to a register; x and out may be the same array.
    void Run(const double* x, double* out, int count);
    // The same run compiled for 256-bit vectors; only where CpuRunsWideVectors() holds.
    void RunWide(const double* x, double* out, int count);
    // The same run, returning where the outputs are: a steady comb whose writes do not wrap
    // leaves them only in its buffer (one store per sample fewer), any other run writes them
    // to out. The buffer's copy stays valid until the line runs again.
    template <bool wide>
    const double* RunOutputs(const double* x, double* out, int count);

    // Moves the line to another octave row: a crossfade starts now, or when the running one ends.
    void SetOctave(int row);
    // Moves the line to another pitch class in its row: a crossfade starts now, or when the
    // running one ends.
    void RetuneTo(int pitchClass);
    // Empties what the line can still play: its next outputs depend on new input only.
    void Silence();
    // Sets the base rate and mode, retunes both buffers at once (no crossfade).
    void Prepare(double rate, bool isFeedbackComb);

    int Octave() const { return octave; }
    int Note() const { return note; }
    // The pitch class the line goes to when its running crossfade ends.
    int RecordedNote() const { return recordedNote; }
    bool Fading() const { return fading; }
    // What the line sounds now.
    LineTuning Tuning() const;
    // The comb feedback (a plain delay has none).
    void SetFeedback(double gain) { feedback = gain; }
    double Feedback() const { return feedback; }

    static double NoteFrequency(int row, int pitchClass);

private:
    // Tests and figures read the line's inner state through it.
    friend class TunedDelayLineView;

    struct Buffer {
        alignas(32) double samples[kBufferLength]; // for the wide runs' aligned stores
        int writePosition;
    };

    // One sample through one buffer; the read index wraps without a division or a branch.
    double StepBuffer(int index, double x) {
        Buffer& buffer = buffers[index];
        const int write = buffer.writePosition;
        const int next = write + 1 < kBufferLength ? write + 1 : 0;
        buffer.writePosition = next;
        if (feedbackMode) {
            const int read = Wrap(write - delays[index]);
            double v;
            CombStepInto(buffer.samples[read], feedback, x, v);
            buffer.samples[write] = v;
            return v;
        }
        buffer.samples[write] = x;
        return buffer.samples[Wrap(next - delays[index])];
    }
    static int Wrap(int position) { return position < 0 ? position + kBufferLength : position; }
    // Delay in samples of a tuning at this line's sample rate.
    int DelayFor(int row, int pitchClass) const;
    double ProcessFading(double x);
    void RunSteady(const double* x, double* out, int count);
    // Runs the crossfade over at most count samples; returns how many it took (fewer when the
    // fade ends first).
    template <bool wide = false>
    int RunFading(const double* x, double* out, int count);
    void RunSteadyWide(const double* x, double* out, int count);
    template <bool wide, bool copy>
    void RunSteadyStretches(const double* x, double* out, int count);
    void RunCombInBuffer(const double* x, int count);
    void RunCombInBufferWide(const double* x, int count);
    int RunFadingWide(const double* x, double* out, int count);
    // fours (wide copy only): four samples may go to a register, as pairs may two.
    template <bool wide, bool comb, bool fadeOut, bool fadeIn>
    void FadeStretch(const double* x, double* out, int n, double* w[2], const double* r[2],
                     bool pairs, bool fours);
    // Crossfades to a pitch class in the row octave, from a silent buffer.
    void StartFadeTo(int pitchClass);
    // A crossfade has run its length; the line goes on to a tuning recorded meanwhile.
    void EndFade();
    // Zeros the samples a buffer reads before it overwrites them: its delay's worth behind
    // the write position.
    void SilenceReadWindow(int index);
    void UpdateFadeParameters();

    bool feedbackMode = true;
    double feedback = 0.0;
    double sampleRate = 48000.0;
    Buffer buffers[2];
    int octave = 2;
    int note = 0;
    int recordedNote = 0;
    int tunedRow = 2; // the row buffer current is tuned to
    int fromNote = 0; // the tuning of buffer other, which a running fade fades out
    int fromRow = 2;
    int current = 0;
    int other = 1;
    double output = 0.0;
    double taps[2] = {0.0, 0.0};
    int delays[2] = {1, 1};
    bool fading = false;
    int fadeCount = 0;
    double fadeInGain = 1.0;
    double fadeOutGain = 0.0;
    int fadeLength = 0;
    int fadeInStart = 0;
    int fadeOutLength = 0;
    double fadeInStep = 0.0;
    double fadeOutStep = 0.0;
};

inline void TunedDelayLine::Run(const double* x, double* out, int count) {
    const int t = fading ? RunFading(x, out, count) : 0;
    if (t < count) {
        RunSteady(x + t, out + t, count - t);
    }
}

inline void TunedDelayLine::RunWide(const double* x, double* out, int count) {
    const int t = fading ? RunFadingWide(x, out, count) : 0;
    if (t < count) {
        RunSteadyWide(x + t, out + t, count - t);
    }
}

template <bool wide>
inline const double* TunedDelayLine::RunOutputs(const double* x, double* out, int count) {
    const int write = buffers[current].writePosition;
    if (fading || !feedbackMode || count <= 0 || write + count > kBufferLength) {
        if (wide) {
            RunWide(x, out, count);
        } else {
            Run(x, out, count);
        }
        return out;
    }
    if (wide) {
        RunCombInBufferWide(x, count);
    } else {
        RunCombInBuffer(x, count);
    }
    return buffers[current].samples + write;
}

inline double TunedDelayLine::ProcessFading(double x) {
    taps[0] = StepBuffer(0, x);
    taps[1] = StepBuffer(1, x);
    const double y = fadeInGain * taps[current] + fadeOutGain * taps[other];
    output = y;
    const int n = fadeCount;
    if (n < fadeOutLength) {
        fadeOutGain -= fadeOutStep;
    }
    if (n >= fadeInStart) {
        fadeInGain += fadeInStep;
    }
    fadeCount = n + 1;
    if (fadeCount >= fadeLength) {
        EndFade();
    }
    return y;
}

} // namespace tidewell
