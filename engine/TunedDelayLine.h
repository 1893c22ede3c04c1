#pragma once

// A delay line tuned to the period of a note, with two buffers so that a retune crossfades.
// In feedback mode it is a comb filter, otherwise a plain delay.
class TunedDelayLine {
public:
    static constexpr int kBufferLength = 7000;
    static constexpr int kRowCount = 7;
    static constexpr int kPitchClassCount = 12;

    TunedDelayLine();

    double Process(double x);

    // Moves the line to another octave row; starts a crossfade unless one is running.
    void SetOctave(int row);
    // Moves the line to another pitch class in its row; ignored while a crossfade runs.
    void RetuneTo(int pitchClass);
    // Sets the base rate and mode, retunes both buffers at once (no crossfade).
    void Prepare(double rate, bool isFeedbackComb);

    // Delay in samples of a tuning at this line's sample rate.
    int DelayFor(int row, int pitchClass) const;
    static double NoteFrequency(int row, int pitchClass);

    double feedback = 0.0;

    int Octave() const { return octave; }
    int Note() const { return note; }
    int Current() const { return current; }
    int Delay(int buffer) const { return delays[buffer]; }
    bool Fading() const { return fading; }
    int FadeCount() const { return fadeCount; }
    int FadeLength() const { return fadeLength; }
    int FadeInStart() const { return fadeInStart; }
    int FadeOutLength() const { return fadeOutLength; }
    double FadeInGain() const { return fadeInGain; }
    double FadeOutGain() const { return fadeOutGain; }
    double SampleRate() const { return sampleRate; }
    bool FeedbackMode() const { return feedbackMode; }
    double Output() const { return output; }

private:
    struct Buffer {
        double samples[kBufferLength];
        int writePosition;
    };

    double StepBuffer(int index, double x);
    void StartFade();
    void UpdateFadeParameters();

    bool feedbackMode = true;
    double sampleRate = 48000.0;
    Buffer buffers[2];
    int octave = 2;
    int note = 0;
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
