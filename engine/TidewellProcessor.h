#pragma once

#include <array>
#include <cmath>

#include "engine/AnalysisFilterLanes.h"
#include "engine/CpuFeatures.h"
#include "engine/LaneBiquad.h"
#include "engine/Lanes.h"
#include "engine/LevelRamp.h"
#include "engine/PitchClassAnalyser.h"
#include "engine/RateConverter.h"
#include "engine/ResonatorNetwork.h"
#include "engine/ToneFilter.h"
#include "engine/ToneFilterLanes.h"
#include "engine/WetDryMix.h"

namespace tidewell {

// The effect's signal processing for one instance: per channel an analyser that retunes a
// resonator network, rate conversion around the wet path, saturation, tone filter and the
// dry/wet/width mix. Holds every buffer as a fixed-size member; allocates nothing after
// construction. Not thread-safe: the owner serializes all calls.
class TidewellProcessor {
public:
    static constexpr int kChannelCount = 2;

    // Builds the stages and prepares them for the host rate, as a reset would.
    explicit TidewellProcessor(double hostSampleRate);

    // Re-prepares every stage for a host rate; delay contents, fades and histories ring on,
    // level ramps end at their new values.
    void Reset(double hostSampleRate);

    // Processes frames of two input and two output channels. Inputs and outputs may share
    // memory. secondInputMissing: the host supplies no second input channel.
    void ProcessBlock(const double* const* inputs, double* const* outputs, int frames,
                      bool secondInputMissing);

    // The levels move to a new value over 20 ms from the next block on.
    void SetMix(double value) { mixRamp.MoveTo(value); }
    void SetMasterVolume(double value) { masterRamp.MoveTo(value); }
    void SetReverbVolume(double value) { reverbVolumeRamp.MoveTo(value); }
    void SetStereoWidth(double value) { widthRamp.MoveTo(value); }
    // Off: channel 0 alone runs on the average of the inputs; back on, channel 1's wet path
    // starts again from silence. Either way the outputs crossfade between the two forms over
    // 20 ms, while both channels run.
    void SetStereo(bool on);
    // Comb feedback of both channels' first banks.
    void SetReverbDepth(double depth);
    // Octave row of both channels' first banks; rows outside 0..4 are limited into it.
    void SetReverbPitch(int row);
    // Second-bank mode of both channels. Between 0 and a mode the wet signal crossfades over
    // 20 ms between the bank's form and the plain one, while the bank runs; a bank that stood
    // still starts from silence.
    void SetReverbTime(int mode);

    double Mix() const { return mixRamp.Target(); }
    double MasterVolume() const { return masterRamp.Target(); }
    bool Stereo() const { return stereo; }
    double ReverbDepth() const { return reverbDepth; }
    double ReverbVolume() const { return reverbVolumeRamp.Target(); }
    int ReverbPitch() const { return reverbPitch; }
    double StereoWidth() const { return widthRamp.Target(); }
    int ReverbTime() const { return reverbTime; }
    // Whether the loops compiled for AVX2 run, the wet path's and the analysers' (they give the
    // same doubles). On by default where the processor has them; turning it on elsewhere does
    // nothing.
    void SetWideVectors(bool on);
    bool WideVectors() const { return wideVectors; }
    int RateFactor() const { return rateFactor; }
    int ChannelCount() const { return channelCount; }
    double SampleRate() const { return sampleRate; }
    const ResonatorNetwork& Network(int ch) const { return networks[ch]; }
    const ToneFilter& Tone(int ch) const { return toneFilters[ch]; }

private:
    // Frames handled per pass over the channels; the inputs of a pass are taken first so that
    // in-place processing reads the host's input, not channel 0's cross-feed. A pass holds at
    // most one analysis per channel (an analysis needs 255 x at least 20 host samples).
    static constexpr int kPassFrames = 256;
    static_assert(kPassFrames < 255 * 20, "one analysis per pass and channel");
    static_assert(kPassFrames <= ToneFilterLanes::kMaxSamples, "the tone filter holds a pass");

    // Which channels the wet path carries in its lanes and how it writes the mix. Channel 0 is
    // in lane 0; both channels take their wet samples on the same frames.
    enum class LaneMode {
        kBoth,     // stereo: channel 1 in lane 1
        kMono,     // "Stereo Switch" off: channel 0 alone, in both lanes
        kSwitching // "Stereo Switch" changing: as kBoth, the outputs between both forms
    };

    // How a pass's frames take the host's inputs.
    enum class InputForm {
        kOwn,         // each running channel its own input (channel 0 alone: the first)
        kFirstInBoth, // one input, both channels
        kAverage,     // "Stereo Switch" off: channel 0 the average of both inputs
        kCrossfading  // "Stereo Switch" changing: each between its mono and its stereo input
    };

    // The wet path over a pass: its lanes (lane 1 repeats lane 0 when one channel runs) and
    // where it writes.
    struct WetRun {
        LaneMode mode;
        bool both;               // two channels in the lanes
        int secondLane;          // the channel in lane 1
        int frames;              // of the pass
        const int* analysisAt;   // per channel: the frame whose analysis retunes, or -1
        bool analysersAlongside; // the analysers' input sections run in the wet path's loops
        double* outputs[2];      // the pass's first frame of each output channel
    };

    // The working copies of a run's recursive stages, loaded from the channels' stages when
    // the run begins and stored back when it ends.
    struct RunStages {
        LaneBiquad highPass;
        RateConverterLanes rate;
        Lanes toneOutput;    // the tone filter's newest output
        int toneSamples = 0; // the pass's wet samples through the tone filter so far
    };

    // Where each first-bank line's outputs of a stretch are.
    typedef const double* LineOutputs[ResonatorNetwork::kLineCount];

    // One dispatch: the pass compiled for the processor's instruction set (the wide copy where
    // it runs AVX2, else the baseline one).
    void ProcessPass(const double* const* inputs, int first, int frames, bool secondInputMissing,
                     double* const* outputs);
    TIDEWELL_WIDE_TARGET void ProcessPassWide(const double* const* inputs, int first, int frames,
                                              bool secondInputMissing, double* const* outputs);
    // The stages of a pass in the order of the signal flow.
    template <bool wide>
    void RunPass(const double* const* inputs, int first, int frames, bool secondInputMissing,
                 double* const* outputs);
    bool AnalysisWithin(int frames) const;
    WetRun MakeRun(int frames, const int* analysisAt, bool analysersAlongside,
                   double* const* outputs, int first) const;

    // Input selection: the pass's input frames into passInputs (and passChannels where the wet
    // path cannot read the host's buffers).
    InputForm TakenForm(bool secondInputMissing) const;
    template <bool wide>
    void TakeInputs(const double* const* inputs, int first, int frames, bool secondInputMissing);
    static double Average(double first, double second) { return (second + first) * 0.5; }

    // The analysers' input sections: run over the pass on their own, or in the wet path's loops;
    // then the filtered samples handed to the analysers, which may complete an analysis.
    void FilterAnalysisInputs(int frames);
    void TakeAnalysisInputs(int frames, int analysisAt[kChannelCount]);
    // The last section's outputs, formed on the samples the analysers take.
    void FinishAnalysisInputs(int frames);

    // The wet path of a run over the stretches of its pass, split where an analysis retunes a
    // network.
    template <bool wide>
    void RunWetPath(const WetRun& run);
    template <bool wide>
    void RunStretch(const WetRun& run, RunStages& stages, int begin, int end);
    // Decimation: the stretch's host frames through the anti-alias filter into wetInputs
    // (and, alongside, through the analysers' input sections); returns the wet samples taken.
    int Decimate(const WetRun& run, RunStages& stages, int begin, int end);
    // The comb network with its crossfades, both channels' lines over the stretch.
    template <bool wide>
    void RunFirstBank(const WetRun& run, const double* x0, const double* x1, int count,
                      LineOutputs outputsAt[kChannelCount]);
    // The line sums, scaled and saturated, into lineSums.
    template <bool wide>
    void SumAndSaturate(const LineOutputs& first, const LineOutputs& second, int count);
    // The high-pass and the second bank, into wetValues; while the bank's share moves, between
    // the high-pass output and the bank's sum.
    template <bool wide>
    void RunSecondBank(const WetRun& run, LaneBiquad& highPass, int begin, int count,
                       int leadingFrames);
    // "Reverb Volume" and the tone filter, with the stages that share its loop: the high-pass
    // (no second bank), the analysers' input sections or the interpolation.
    template <bool wide>
    void RunToneFilter(const WetRun& run, RunStages& stages, int begin, int end, int count,
                       int leadingFrames);
    // The mix of frames begin .. end - 1, whose wet values start at wet.
    template <bool wide>
    void MixOutputs(const WetRun& run, int begin, int end, const Lanes* wet);

    // Whether a pass's input holds no NaN and no infinity, in both channels.
    static bool AllFinite(const double* const* inputs, int first, int frames);
    // A pass over frames that the rest rule lets run, with non-finite input samples at 0.
    void ProcessFinitePass(const double* const* inputs, int first, int frames,
                           bool secondInputMissing, double* const* outputs);

    // The rest state: after kRestSeconds of input silence (the tail far below any output's
    // resolution), every stage returns to the state of a fresh instance and stays there,
    // writing silence, until the input is not silent.
    // A frame is silent when every input sample the effect takes is 0 (or non-finite).
    static bool SilentFrame(const double* const* inputs, int j, bool secondInputMissing) {
        auto silent = [](double x) { return !(std::fabs(x) > 0.0 && std::isfinite(x)); };
        return silent(inputs[0][j]) && (secondInputMissing || silent(inputs[1][j]));
    }
    // The silent frames from first on (before frames) / before end (after first).
    static int SilenceFrom(const double* const* inputs, int first, int frames,
                           bool secondInputMissing);
    static int SilenceBefore(const double* const* inputs, int first, int end,
                             bool secondInputMissing);
    void EnterRest();

    // Channel 1 runs while "Stereo Switch" is on or crossfades; the second bank while "Reverb
    // Time" has a mode or its share moves.
    bool ChannelOneRuns() const { return stereo || stereoRamp.Moving(); }
    bool SecondBankRuns() const { return reverbTime >= 1 || bankRamp.Moving(); }

    int FirstBankRow() const;
    double CombFeedback() const { return reverbDepth < 1.0 ? reverbDepth : 0.9999; }
    // The mix gains at the k-th frame of the block (k = 1, 2, ...).
    WetDryMix MixGains(int k) const;
    bool MixMoving() const;
    std::array<LevelRamp*, 6> LevelRamps() {
        return {&mixRamp, &masterRamp, &reverbVolumeRamp, &widthRamp, &bankRamp, &stereoRamp};
    }
    // The level ramps' step of a pass's frame.
    int RampStep(int frame) const { return passStart + frame + 1; }
    // ... and of a stretch's t-th wet sample: that of the first frame that carries it.
    int WetSampleStep(int begin, int leadingFrames, int t) const {
        return RampStep(begin + (rateFactor > 1 ? leadingFrames : 0) + t * rateFactor);
    }
    template <bool wide, typename GainsAt>
    void MixFrames(const WetRun& run, int begin, int end, const Lanes* wet, GainsAt gainsAt);

    double sampleRate = 44100.0;
    bool stereo = true;
    double reverbDepth = 0.0;
    int reverbPitch = 1;
    int reverbTime = 0;
    LevelRamp mixRamp{0.0};
    LevelRamp masterRamp{1.0};
    LevelRamp reverbVolumeRamp{1.0};
    LevelRamp widthRamp{1.0};
    LevelRamp bankRamp{0.0};   // the second bank's share of the wet signal
    LevelRamp stereoRamp{1.0}; // the stereo form's share of the outputs
    int passStart = 0;         // the pass's first frame in the block
    bool atRest = true;
    // A row, a bank or the stereo form was set, or the stages re-prepared, at rest: the next
    // block starts as a fresh instance with the settings instead of crossfading to them.
    bool changedAtRest = false;
    long restAfterFrames = 0; // of silence: kRestSeconds at the host rate
    long silentFrames = 0;    // the input's silent frames since it last was not silent
    PitchClassAnalyser analysers[kChannelCount];
    double pitchProfile[kChannelCount][12] = {};
    ResonatorNetwork networks[kChannelCount];
    ToneFilter toneFilters[kChannelCount];
    int rateFactor = 1;
    RateConverter rateConverters[kChannelCount];
    int channelCount = 1;
    bool wideVectors = CpuRunsWideVectors();
    // Per pass: the input sample of each channel, in lanes and as one array per channel.
    Lanes passInputs[kPassFrames] = {};
    double passChannels[kChannelCount][kPassFrames] = {};
    // A pass's input with its non-finite samples at 0, for the passes that hold any.
    double finiteInputs[kChannelCount][kPassFrames] = {};
    // Where the host-rate wet path reads each channel's input of the pass: passChannels, or
    // the host's buffers when nothing writes them before it has read them.
    const double* channelInputs[kChannelCount] = {passChannels[0], passChannels[1]};
    // Where the decimating wet path takes each channel's input of the pass itself (null: the
    // inputs were taken into passInputs before).
    const double* hostInputs[kChannelCount] = {nullptr, nullptr};
    // The analysers' input sections of both channels; per pass, the last section's
    // intermediate values and, on the samples the analysers take, its outputs.
    AnalysisFilterLanes analysisFilters;
    Lanes lastSectionStart[2] = {}; // its two newest intermediate values when the pass began
    Lanes analysisInputs[kPassFrames] = {};
    Lanes analysisOutputs[kPassFrames] = {};
    // Per stretch of wet samples, per lane: decimated inputs (then second-bank inputs), each
    // line's outputs; and the wet values in lanes.
    double wetInputs[kChannelCount][kPassFrames] = {};
    double lineOutputs[kChannelCount][ResonatorNetwork::kLineCount][kPassFrames] = {};
    Lanes lineSums[kPassFrames] = {};
    Lanes wetValues[kPassFrames] = {};
    // When decimating: the interpolated wet values of the pass's frames.
    Lanes hostWet[kPassFrames] = {};
    ToneFilterLanes toneLanes;
};

} // namespace tidewell
