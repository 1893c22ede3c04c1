#pragma once

#include <algorithm>
#include <vector>

#include "engine/Biquad.h"
#include "engine/ConstantQTransform.h"

namespace tidewell {

// The block processor written the plain way, sample by sample and stage by stage in the
// documented order, with its own copies of the per-sample code of every stage (filter
// sections, delay lines, network, saturator, tone filter, analyser). Designs, note tables and
// the constant-Q transform are shared with the engine. Tests render through it and through the
// engine's optimised processor and require the same doubles.
class ReferenceProcessor {
public:
    explicit ReferenceProcessor(double hostSampleRate);

    void Reset(double hostSampleRate);
    // Inputs and outputs may share memory.
    void ProcessBlock(const double* const* inputs, double* const* outputs, int frames,
                      bool secondInputMissing);

    void SetMix(double value) { mix.MoveTo(value); }
    void SetMasterVolume(double value) { masterVolume.MoveTo(value); }
    void SetReverbVolume(double value) { reverbVolume.MoveTo(value); }
    void SetStereoWidth(double value) { stereoWidth.MoveTo(value); }
    void SetStereo(bool on);
    void SetReverbDepth(double depth);
    void SetReverbPitch(int row);
    void SetReverbTime(int mode);

    // Channel ch's analyser's newest pitch-class profile.
    const double* Profile(int ch) const { return analysers[ch].profile; }

private:
    // A level that moves linearly from the value reached to a new one over `length` samples.
    struct Level {
        double from, to;
        int length = 1;
        int done = 1;
        explicit Level(double value) : from(value), to(value) {}
        double At(int k) const {
            const int step = std::min(done + k, length);
            return step == length ? to : from + (to - from) * step / length;
        }
        bool Moving() const { return done < length; }
        void MoveTo(double value) {
            if (value != to) {
                from = At(0);
                to = value;
                done = 0;
            }
        }
    };

    struct DelayLine {
        bool feedbackMode = true;
        double sampleRate = 48000.0;
        std::vector<double> buffers[2] = {std::vector<double>(7000, 0.0),
                                          std::vector<double>(7000, 0.0)};
        int writePositions[2] = {0, 0};
        int octave = 2;
        int note = 0;
        int recordedNote = 0;
        int tunedRow = 2;
        int current = 0;
        int other = 1;
        double taps[2] = {0.0, 0.0};
        int delays[2] = {1, 1};
        bool fading = false;
        int fadeCount = 0;
        double fadeInGain = 1.0;
        double fadeOutGain = 0.0;
        int fadeLength = 0, fadeInStart = 0, fadeOutLength = 0;
        double fadeInStep = 0.0, fadeOutStep = 0.0;
        double feedback = 0.0;

        DelayLine() { UpdateFade(); }
        int DelayFor(int row, int pitchClass) const;
        double Step(int index, double x);
        double Process(double x);
        void StartFadeTo(int pitchClass);
        void EndFade();
        void ClearReadWindow(int index);
        void Silence();
        void SetOctave(int row);
        void RetuneTo(int pitchClass);
        void Prepare(double rate, bool comb);
        void UpdateFade();
    };

    struct Network {
        double sampleRate = 48000.0;
        int notes[4] = {0, 1, 2, 3};
        double weights[12] = {};
        bool pending[4] = {};
        DelayLine bank1[4];
        DelayLine bank2[4];
        Biquad highPass;
        int timeMode = 0;
        double bank2Gain = 1.0;

        Network();
        void Silence();
        void SilenceSecondBank();
        void SetSampleRate(double rate);
        void SetTimeMode(int mode);
        void Retune(const double profile[12], int channel);
    };

    struct Tone {
        int set = 0;
        double inputHistory[11] = {};
        double outputHistory[10] = {};
        double Process(double v);
    };

    struct Analyser {
        int decimation = 20;
        Biquad inputFilters[3];
        double ring[256] = {};
        int writePos = 0;
        int phase = 0;
        int sinceAnalysis = 0;
        ConstantQTransform cqt;
        double frame[256] = {};
        double noteLevels[60] = {};
        double profile[12] = {};
        double previousProfile[12] = {};

        Analyser();
        void SetSampleRate(double rate);
        bool ProcessSample(double x, double profileOut[12]);
    };

    // Per frame of a block: its state (0 at rest, 1 processed, 2 processed and then at rest),
    // the levels and which stages run.
    struct Frame {
        int state = 1;
        double mix, master, width, reverbVolume, bankShare, stereoShare;
        bool twoChannels, switching, bankRuns, bankMoving;
    };

    // The channel's stages prepared for the rate and settings.
    void PrepareChannel(int ch);
    // After 8 s of input silence a channel's stages as in a fresh instance.
    void RestChannel(int ch);
    int FirstBankRow() const;
    double CombFeedback() const { return reverbDepth < 1.0 ? reverbDepth : 0.9999; }

    double sampleRate = 44100.0;
    Level mix{0.0};
    Level masterVolume{1.0};
    bool stereo = true;
    double reverbDepth = 0.0;
    Level reverbVolume{1.0};
    int reverbPitch = 1;
    Level stereoWidth{1.0};
    int reverbTime = 0;
    Level bankShare{0.0};
    Level stereoShare{1.0};
    int rateFactor = 1;
    Analyser analysers[2];
    double pitchProfile[2][12] = {};
    Network networks[2];
    Tone tones[2];
    Biquad antiAlias[2];
    Biquad interpolation[2][2];
    int decimationCounters[2] = {1, 1};
    std::vector<double> inputCopy[2];
    bool atRest = true;
    bool changedAtRest = false; // a row, a bank, the stereo form or a reset while at rest
    long silentFrames = 0;
    std::vector<Frame> blockFrames;
    // Per channel and frame of a block: the input the channel took and its wet value.
    std::vector<double> taken[2];
    std::vector<double> wetValues[2];
};

} // namespace tidewell
