#pragma once

#include "engine/CpuFeatures.h"
#include "engine/PitchClassAnalyser.h"
#include "engine/RateConverter.h"
#include "engine/ResonatorNetwork.h"
#include "engine/StereoLanes.h"
#include "engine/ToneFilter.h"
#include "engine/ToneFilterLanes.h"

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

    // Re-prepares every stage for a host rate; delay contents, fades and histories ring on.
    void Reset(double hostSampleRate);

    // Processes frames of two input and two output channels. Inputs and outputs may share
    // memory. secondInputMissing: the host supplies no second input channel.
    void ProcessBlock(const double* const* inputs, double* const* outputs, int frames,
                      bool secondInputMissing);

    void SetMix(double value) { mix = value; }
    void SetMasterVolume(double value) { masterVolume = value; }
    void SetReverbVolume(double value) { reverbVolume = value; }
    void SetStereoWidth(double value) { stereoWidth = value; }
    void SetStereo(bool on);
    // Comb feedback of both channels' first banks.
    void SetReverbDepth(double depth);
    // Octave row of both channels' first banks; rows outside 0..4 are limited into it.
    void SetReverbPitch(int row);
    // Second-bank mode of both channels.
    void SetReverbTime(int mode);

    double Mix() const { return mix; }
    double MasterVolume() const { return masterVolume; }
    bool Stereo() const { return stereo; }
    double ReverbDepth() const { return reverbDepth; }
    double ReverbVolume() const { return reverbVolume; }
    int ReverbPitch() const { return reverbPitch; }
    double StereoWidth() const { return stereoWidth; }
    int ReverbTime() const { return reverbTime; }
    // Whether the loops compiled for AVX2 run, the wet path's and the analysers' (they give the
    // same doubles). On by default where the processor has them; turning it on elsewhere does
    // nothing.
    void SetWideVectors(bool on);
    bool WideVectors() const { return wideVectors; }
    int RateFactor() const { return rateFactor; }
    int ChannelCount() const { return channelCount; }
    double SampleRate() const { return sampleRate; }
    bool ProfileReady(int ch) const { return profileReady[ch]; }
    const double* PitchProfile(int ch) const { return pitchProfile[ch]; }
    const PitchClassAnalyser& Analyser(int ch) const { return analysers[ch]; }
    const ResonatorNetwork& Network(int ch) const { return networks[ch]; }
    const ToneFilter& Tone(int ch) const { return toneFilters[ch]; }

private:
    // Frames handled per pass over the channels; the inputs of a pass are taken first so that
    // in-place processing reads the host's input, not channel 0's cross-feed. A pass holds at
    // most one analysis per channel (an analysis needs 255 x at least 20 host samples).
    static constexpr int kPassFrames = 256;
    static_assert(kPassFrames < 255 * 20, "one analysis per pass and channel");

    // Which channels a run of the wet path carries in its lanes and how it writes the mix.
    enum class LaneMode {
        kBoth,       // stereo: channel 0 in lane 0, channel 1 in lane 1
        kMono,       // "Stereo Switch" off: channel 0 only
        kFirstOfTwo, // stereo, channels one after the other: channel 0 ...
        kSecondOfTwo // ... then channel 1 (its lane 0 carries channel 1)
    };

    // Takes the pass's inputs (or leaves them to the wet path's first loop) and runs it.
    void ProcessPass(const double* const* inputs, int first, int frames, bool secondInputMissing,
                     double* const* outputs);
    template <bool wide>
    void TakeInputs(const double* const* inputs, int first, int frames, bool secondInputMissing);
    TIDEWELL_WIDE_TARGET void TakeInputsWide(const double* const* inputs, int first, int frames,
                                             bool secondInputMissing);
    // The analysers' input filters of both channels as one (with one channel, lane 1 only
    // mirrors lane 0): loaded, run over the pass into analysisInputs, then the filtered
    // samples handed to the analysers, which may complete an analysis.
    void LoadAnalysisFilters();
    void FilterAnalysisInputs(int frames);
    // The loops run only the last section's recursion and leave its intermediate values in
    // analysisInputs (its outputs would lengthen the chain of work per sample); this forms the
    // section's outputs in analysisOutputs on the samples the analysers take.
    void FinishAnalysisInputs(int frames);
    void TakeAnalysisInputs(int frames, int analysisAt[kChannelCount]);
    bool AnalysisWithin(int frames) const;
    // Both channels can run in the lanes of one pass: the same decimation phase and second-bank
    // mode (or one channel only).
    bool LanesInStep() const;
    // Where each first-bank line's outputs of the stretch are.
    typedef const double* LineOutputs[ResonatorNetwork::kLineCount];
    // lineSums[t]: the four line outputs of sample t summed in line order, one channel's lines
    // per lane.
    void SumLineOutputs(const LineOutputs& first, const LineOutputs& second, int count);
    // The sums, scaled and saturated, in one loop over 256-bit vectors (wide loops only).
    TIDEWELL_WIDE_TARGET void SaturateLineSumsWide(const LineOutputs& first,
                                                   const LineOutputs& second, int count);
    // fused: no analysis completes in the pass and the analysers' input filters run inside one
    // of the wet path's loops.
    // wide: compiled for 256-bit vectors, run only through RunWetPathWide.
    template <bool wide, LaneMode mode, bool decimated, bool secondBank, bool fused>
    void RunWetPath(int frames, const int analysisAt[kChannelCount], double* out0, double* out1);
    template <LaneMode mode, bool decimated, bool secondBank, bool fused>
    TIDEWELL_WIDE_TARGET void RunWetPathWide(int frames, const int analysisAt[kChannelCount],
                                             double* out0, double* out1);
    // The wide copy where the processor runs it, else the baseline one.
    template <LaneMode mode, bool decimated, bool secondBank, bool fused>
    void RunWetPathOn(int frames, const int analysisAt[kChannelCount], double* out0, double* out1);
    template <LaneMode mode>
    void RunWetPathFor(int frames, const int analysisAt[kChannelCount], double* out0, double* out1,
                       bool fused);
    int FirstBankRow() const;
    double CombFeedback() const { return reverbDepth < 1.0 ? reverbDepth : 0.9999; }

    double sampleRate = 44100.0;
    double mix = 0.0;
    double masterVolume = 1.0;
    bool stereo = true;
    double reverbDepth = 0.0;
    double reverbVolume = 1.0;
    int reverbPitch = 1;
    double stereoWidth = 1.0;
    int reverbTime = 0;
    PitchClassAnalyser analysers[kChannelCount];
    bool profileReady[kChannelCount] = {false, false};
    double pitchProfile[kChannelCount][12] = {};
    double wetValue[kChannelCount] = {};
    ResonatorNetwork networks[kChannelCount];
    ToneFilter toneFilters[kChannelCount];
    int rateFactor = 1;
    RateConverter rateConverters[kChannelCount];
    int channelCount = 1;
    bool wideVectors = CpuRunsWideVectors();
    // Per pass: the input sample e of each channel, in lanes and as one array per channel; the
    // analysers' last input section's intermediate values and, on the samples they take, its
    // outputs.
    Lanes passInputs[kPassFrames] = {};
    double passChannels[kChannelCount][kPassFrames] = {};
    // Where the host-rate wet path reads each channel's input of the pass: passChannels, or
    // the host's buffers when nothing writes them before it has read them.
    const double* channelInputs[kChannelCount] = {passChannels[0], passChannels[1]};
    // Where the decimating wet path takes each channel's input of the pass itself (null: the
    // inputs were taken into passInputs before).
    const double* hostInputs[kChannelCount] = {nullptr, nullptr};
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
    LaneBiquad analysisFilters[3];
    // The last section's two newest intermediate values when the pass began.
    Lanes lastSectionStart[2] = {};
};

} // namespace tidewell
