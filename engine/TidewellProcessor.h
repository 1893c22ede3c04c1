#pragma once

#include "engine/AnalysisFilterLanes.h"
#include "engine/CpuFeatures.h"
#include "engine/FiniteInput.h"
#include "engine/LaneBiquad.h"
#include "engine/Lanes.h"
#include "engine/Levels.h"
#include "engine/PassBuffers.h"
#include "engine/PipelinedSections.h"
#include "engine/PitchClassAnalyser.h"
#include "engine/RateConverter.h"
#include "engine/ResonatorNetwork.h"
#include "engine/RestGate.h"
#include "engine/Switches.h"
#include "engine/ToneFilter.h"
#include "engine/ToneFilterLanes.h"
#include "engine/TuningExchange.h"

namespace tidewell {

// The effect's signal processing for one instance: per channel an analyser that retunes a
// resonator network, rate conversion around the wet path, saturation, tone filter and the
// dry/wet/width mix (the signal flow is tabled at the top of TidewellProcessor.cpp). Holds
// every buffer as a fixed-size member; allocates nothing after construction. Not thread-safe:
// the owner serializes all calls.
class TidewellProcessor {
public:
    static constexpr int kChannelCount = 2;
    // The published tuning is at most this old when a block ends: one frame of an editor that
    // draws at 25 Hz. (A snapshot touches memory the blocks do not; after every block it cost
    // 1 to 6 % of the processing.)
    static constexpr double kTuningSeconds = 0.04;

    // Builds the stages and prepares them for the host rate, as a reset would.
    explicit TidewellProcessor(double hostSampleRate);

    // Re-prepares every stage for a host rate; delay contents, fades and histories ring on,
    // level ramps end at their new values. The stream's frames and analyses count from 0 again.
    void Reset(double hostSampleRate);

    // Processes frames of two input and two output channels. Inputs and outputs may share
    // memory. secondInputMissing: the host supplies no second input channel.
    void ProcessBlock(const double* const* inputs, double* const* outputs, int frames,
                      bool secondInputMissing);

    // The levels move to a new value over 20 ms from the next block on.
    void SetMix(double value) { levels.mix.MoveTo(value); }
    void SetMasterVolume(double value) { levels.master.MoveTo(value); }
    void SetReverbVolume(double value) { levels.reverbVolume.MoveTo(value); }
    void SetStereoWidth(double value) { levels.width.MoveTo(value); }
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

    double Mix() const { return levels.mix.Target(); }
    double MasterVolume() const { return levels.master.Target(); }
    bool Stereo() const { return switches.Stereo(); }
    double ReverbDepth() const { return reverbDepth; }
    double ReverbVolume() const { return levels.reverbVolume.Target(); }
    int ReverbPitch() const { return reverbPitch; }
    double StereoWidth() const { return levels.width.Target(); }
    int ReverbTime() const { return switches.ReverbTime(); }
    // The analysers' profiles and the lines' tunings as they stand now, with the newest
    // analysis of each channel. For the thread that processes (or with the owner's calls
    // serialized).
    void ReadTuning(TuningSnapshot& out) const;
    // The snapshot published after the newest block that ended at least kTuningSeconds after
    // the one published before it (at rest: one, until a setting changes or the rest ends),
    // when one came since the last call (false, out untouched, when none did). One reading
    // thread, any but the processing one: neither side waits for the other.
    bool TakeNewestTuning(TuningSnapshot& out) { return tuningOut.TakeNewest(out); }

    // Whether the loops compiled for AVX2 run, the wet path's and the analysers' (they give the
    // same doubles). On by default where the processor has them; turning it on elsewhere does
    // nothing. Where the processor also has AVX-512VL, the wet path's pass runs its copy for
    // it (the same 256-bit loops with more registers, the same doubles) unless it is turned
    // off.
    void SetWideVectors(bool on);
    void SetWideRegisters(bool on);

private:
    // Tests and figures read the stages' state through it.
    friend class TidewellProcessorView;

    // Frames handled per pass over the channels; the inputs of a pass are taken first so that
    // in-place processing reads the host's input, not channel 0's cross-feed. A pass holds at
    // most one analysis per channel (an analysis needs 255 x at least 20 host samples).
    static constexpr int kPassFrames = PassBuffers::kFrames;
    static_assert(kPassFrames < 255 * 20, "one analysis per pass and channel");
    static_assert(kPassFrames <= ToneFilterLanes::kMaxSamples, "the tone filter holds a pass");
    static_assert(kPassFrames <= FiniteInput::kMaxFrames, "the guard holds a pass");

    // How a pass's frames take the host's inputs.
    enum class InputForm {
        kOwn,         // each running channel its own input (channel 0 alone: the first)
        kFirstInBoth, // one input, both channels
        kAverage,     // "Stereo Switch" off: channel 0 the average of both inputs
        kCrossfading  // "Stereo Switch" changing: each between its mono and its stereo input
    };

    // A pass over the wet path's lanes: lane 0 carries channel 0, lane 1 the switches' second
    // lane (channel 0 again when it runs alone); both take their wet samples on the same frames.
    struct WetRun {
        int frames;                     // of the pass
        const int* analysisAt;          // per channel: the frame whose analysis retunes, or -1
        bool analysersAlongside;        // the analysers' input filter runs in the wet path's loops
        double* outputs[kChannelCount]; // the pass's first frame of each output channel
    };

    // The working copies of a run's recursive stages, loaded from the channels' stages when
    // the run begins and stored back when it ends.
    struct RunStages {
        LaneBiquad highPass;
        RateConverterLanes rate;
        ToneFilterLanes::RecentOutputs toneOutputs; // the tone filter's newest outputs
        int toneSamples = 0; // the pass's wet samples through the tone filter so far
        // The copy for AVX-512 with the analysers alongside: the high-pass and their input
        // filter as one section, its inputs and the values it gives them from the stretch on.
        PipelinedSections sections;
        const Lanes* analysisSource = nullptr;
        Lanes* analysisValues = nullptr;
    };

    // Where a stretch's wet samples fall: sample t on the pass's frame first + t * every.
    struct WetSampleFrames {
        int first;
        int every;
        int At(int t) const { return first + t * every; }
    };

    // Where each first-bank line's outputs of a stretch are.
    typedef const double* LineOutputs[ResonatorNetwork::kLineCount];

    // The shared code of Reset and the setters.
    int FirstBankRow() const;
    double CombFeedback() const;
    void ApplyReverbDepth();
    void ApplyReverbPitch();
    void ApplyReverbTime();
    // Reset's stages, without the stream's counts.
    void PrepareStages(double hostSampleRate);
    // The rest state: every stage as in a fresh instance.
    void EnterRest();
    // The tuning tap: a channel's analysis has just retuned its network, at a frame of the pass.
    void RecordAnalysis(int ch, int frame);
    // The second bank's tunings kept up to date: read again after a pass that ran the bank or a
    // change of its mode or rate, not at every snapshot.
    void FollowSecondBank() const;
    // The state now into the exchange, for its reader.
    void PublishTuning();

    // One pass of frames 0 .. frames - 1 of the given inputs and outputs, dispatched to the
    // copy compiled for the processor's instruction set (the wide copy where it runs AVX2).
    void ProcessPass(const double* const* inputs, int frames, bool secondInputMissing,
                     double* const* outputs);
    TIDEWELL_WIDE_TARGET void ProcessPassWide(const double* const* inputs, int frames,
                                              bool secondInputMissing, double* const* outputs);
    TIDEWELL_WIDE_REGISTERS_TARGET void ProcessPassWideRegisters(const double* const* inputs,
                                                                 int frames,
                                                                 bool secondInputMissing,
                                                                 double* const* outputs);
    // wide: the 256-bit loops; octets: besides, eight samples to a 512-bit register where a
    // stage's loop gains by it (the copy for AVX-512).
    template <bool wide, bool octets>
    void RunPass(const double* const* inputs, int frames, bool secondInputMissing,
                 double* const* outputs);

    // The stages, in the order of the signal flow.
    InputForm TakenForm(bool secondInputMissing) const;
    template <bool wide>
    void TakeInputs(const double* const* inputs, int frames, bool secondInputMissing);
    bool AnalysisWithin(int frames) const;
    void FilterAnalysisInputs(int frames);
    void TakeAnalysisInputs(int frames, int analysisAt[kChannelCount]);
    void FinishAnalysisInputs(int frames);
    template <bool wide, bool octets>
    void RunWetPath(const WetRun& run);
    template <bool wide, bool octets>
    void RunStretch(const WetRun& run, RunStages& stages, int begin, int end);
    template <bool wide>
    int Decimate(const WetRun& run, RunStages& stages, int begin, int end);
    template <bool wide>
    void RunFirstBank(const double* x0, const double* x1, int count,
                      LineOutputs outputsAt[kChannelCount]);
    template <bool wide, bool octets>
    void SumAndSaturate(const LineOutputs& lane0, const LineOutputs& lane1, int count);
    template <bool wide>
    void RunSecondBank(LaneBiquad& highPass, WetSampleFrames frames, int count);
    // pipelined: the high-pass runs in the pipelined sections of RunSectionsAlongside.
    template <bool wide, bool pipelined, typename Use>
    void RunToneLoop(RunStages& stages, int count, WetSampleFrames frames, Use&& use);
    template <bool octets>
    void RunSectionsAlongside(RunStages& stages, int begin, int count, WetSampleFrames frames);
    template <bool wide, bool octets>
    void RunToneFilter(const WetRun& run, RunStages& stages, int begin, int end, int count,
                       WetSampleFrames frames);
    template <bool wide, bool octets>
    void MixOutputs(const WetRun& run, int begin, int end, const Lanes* wet);
    template <bool wide, bool octets, typename GainsAt>
    void MixFrames(const WetRun& run, int begin, int end, const Lanes* wet, GainsAt gainsAt);

    // Settings and the pieces the stages read instead of working them out themselves.
    double sampleRate = 44100.0;
    double reverbDepth = 0.0;
    int reverbPitch = 1;
    int rateFactor = 1;
    bool wideVectors = CpuRunsWideVectors();
    bool wideRegisters = CpuRunsWideRegisters(); // the wide pass's copy for AVX-512VL
    Levels levels;
    Switches switches;
    SwitchState pass; // of the pass running or last run
    RestGate restGate;
    FiniteInput finiteInput;

    // The stages' state, per channel.
    PitchClassAnalyser analysers[kChannelCount];
    double pitchProfile[kChannelCount][12] = {};
    ResonatorNetwork networks[kChannelCount];
    ToneFilter toneFilters[kChannelCount];
    RateConverter rateConverters[kChannelCount];
    // Both channels' analysers' input sections and tone filters, run as one over a pass.
    AnalysisFilterLanes analysisFilters;
    ToneFilterLanes toneLanes;

    PassBuffers buffers;

    // The tuning tap: the stream's frames before the running pass, each channel's newest
    // analysis, and the snapshots handed to a reader.
    int64_t streamFrames = 0;
    int64_t tuningPublishedAt = 0;
    bool restPublished = false; // a snapshot of the rest state went out since rest began
    int tuningEvery = 1;        // frames: kTuningSeconds at the host rate
    ChannelTuning analysisRecords[kChannelCount];
    // A standing second bank's state is memory no block touches; reading it for every snapshot
    // cost more than the rest of the snapshot, so its tunings are kept here while it stands.
    mutable LineTuning secondBankTunings[kChannelCount][ResonatorNetwork::kLineCount];
    mutable bool secondBankMoved = true;
    TuningExchange tuningOut;
};

} // namespace tidewell
