#pragma once

#include "engine/Biquad.h"
#include "engine/TunedDelayLine.h"

namespace tidewell {

// One channel's reverberator: four comb lines that follow the pitch-class profile, and a
// second bank of four plain delays in the lowest octaves that lengthens the tail.
class ResonatorNetwork {
public:
    static constexpr int kLineCount = 4;
    // The scale of the second bank's sum while it runs.
    static constexpr double kSecondBankGain = 0.17857142857142858; // 5/28

    ResonatorNetwork();

    // Prepares both banks and the high-pass for a base rate; fades and buffers are kept.
    void SetSampleRate(double rate);
    // "Reverb Time" 0..4: second-bank rows and gain.
    void SetTimeMode(int mode);
    // Empties both banks and the high-pass: the network rings on new input only.
    void Silence();
    // Empties the second bank alone.
    void SilenceSecondBank();
    // Moves lines whose pitch class is no longer present; channel 0 searches up, others down.
    void Retune(const double profile[12], int channel);

    TunedDelayLine bank1[kLineCount];
    TunedDelayLine bank2[kLineCount];
    Biquad highPass;

    int TimeMode() const { return timeMode; }
    double Bank2Gain() const { return bank2Gain; }
    int RecordedNote(int line) const { return notes[line]; }
    bool Pending(int line) const { return pending[line]; }
    double SampleRate() const { return sampleRate; }

private:
    double sampleRate = 48000.0;
    int initialOctave = 2;
    double profileGain = 3.0;
    int notes[kLineCount] = {0, 1, 2, 3};
    double weights[12] = {};
    bool pending[kLineCount] = {};
    int timeMode = 0;
    double bank2Gain = 1.0;
};

} // namespace tidewell
