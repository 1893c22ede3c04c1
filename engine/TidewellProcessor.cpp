#include "engine/TidewellProcessor.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <type_traits>

#include "engine/Crossfade.h"
#include "engine/MonoAverage.h"
#include "engine/RateTable.h"
#include "engine/SoftSaturate.h"

// The signal flow of a host block, in order. A block is split into passes of at most 256
// frames (RestGate, and Switches: a pass ends where a crossfade does); a pass's wet path is
// split into stretches where an analysis retunes a network. Loops that several stages share
// are named after all of them.
//
// | stage                                  | function or object           | loop it shares        |
// |----------------------------------------|------------------------------|-----------------------|
// | rest gate: silence, rest, pass length  | RestGate                     |                       |
// | non-finite input samples to 0          | FiniteInput                  |                       |
// | the inputs the channels take           | TakeInputs                   | decimation (own form) |
// | analysers' input filter                | AnalysisFilterLanes::Tick    | own / decimation /    |
// |                                        |                              | tone filter (1x rate) |
// | analysis, retune                       | TakeAnalysisInputs, Retune   |                       |
// | anti-alias filter, decimation          | Decimate (RateConverterLanes)| decimation            |
// | first bank: four combs per channel     | RunFirstBank (TunedDelayLine)|                       |
// | line sum, scale, saturator             | SumAndSaturate (SoftSaturate)|                       |
// | 60 Hz high-pass                        | LaneBiquad::Process          | high-pass, bank input |
// |                                        |                              | / high-pass, volume,  |
// |                                        |                              | tone filter           |
// | (AVX-512 copy, analysers alongside:    | PipelinedSections            | high-pass, volume,    |
// | the high-pass and the analysers' input |                              | tone filter           |
// | filter as one 512-bit section)         |                              |                       |
// | second bank and its share              | RunSecondBank                |                       |
// | "Reverb Volume"                        | RunToneLoop's volume step    | high-pass, volume,    |
// | tone filter                            | ToneFilterLanes              | tone filter           |
// | zero stuffing, interpolation           | RateConverterLanes           | tone filter (decim.)  |
// | dry/wet/width mix, master volume       | MixOutputs (WetDryMix)       |                       |
// | tuning tap: each analysis, the block's | RecordAnalysis, ReadTuning   |                       |
// | snapshot handed to the editor          | (TuningExchange)             |                       |
//
// The levels each stage reads come from Levels (per frame or per wet sample of the pass), what
// runs from SwitchState (fixed over a pass), and the pass's buffers are PassBuffers.
//
// The wide copy: ProcessPassWide is compiled for AVX2 with `flatten` (and again, as
// ProcessPassWideRegisters, for AVX2 with AVX-512VL's 32 registers and with octets = true, so
// that the saturator takes 512-bit registers), so the stage templates it instantiates with
// wide = true are inlined into it and compiled for AVX2; that is where the 256-bit loops are. A
// stage with wide code must therefore be a template on `wide` defined in this file or a header, or
// carry a wide copy of its own in its .cpp (as TunedDelayLine and ConstantQTransform do): a stage
// template moved into another .cpp would be called as its baseline code and silently lose its
// 256-bit loops. Decimate has no wide code but is a template too: compiled into the wide copies
// its loop runs about a sixth faster than its baseline (non-VEX) code does (96 kHz, 512-frame
// blocks, measured). The analysers' input filter of the passes that hold an analysis, and what
// takes its values, are plain functions that both copies call (compiled into the copies, they
// gained nothing measurable). The test wide_pass_is_flattened checks the built library.

namespace tidewell {

namespace {

constexpr int kLowestRow = 0;
constexpr int kHighestFirstBankRow = 4;
constexpr double kRampSeconds = 0.02;
// The comb feedback at a "Reverb Depth" of 1 or more: just below 1, so that the combs decay.
constexpr double kLargestFeedback = 0.9999;
// The four lines' sum is scaled into the saturator's range.
constexpr double kLineSumScale = 0.25;

// Builds a stage anew where it is, as a fresh instance has it (no stack copy of its buffers).
template <typename Stage>
void Renew(Stage& stage) {
    static_assert(std::is_trivially_destructible_v<Stage>, "renewed in place");
    new (&stage) Stage();
}

template <bool wide>
inline void RunLine(TunedDelayLine& line, const double* x, double* out, int count) {
    if (wide) {
        line.RunWide(x, out, count);
    } else {
        line.Run(x, out, count);
    }
}

// Two channels' samples from frame j on, one vector of each at a time, crossed into frames of
// lanes; returns the first frame not taken.
template <bool wide>
inline int CrossIntoFrames(const double* left, const double* right, int j, int frames, Lanes* out) {
    typedef typename SampleVector<wide>::Type Vector;
    constexpr int width = sizeof(Vector) / sizeof(double);
    for (; j + width <= frames; j += width) {
        Vector a, b;
        LoadAt(left + j, a);
        LoadAt(right + j, b);
        Interleave(a, b, out + j);
    }
    return j;
}

// The saturator's vector: two, four or (the copy for AVX-512) eight neighbouring samples.
template <bool wide, bool octets>
struct LineSumVector {
    typedef typename SampleVector<wide>::Type Type;
};

template <>
struct LineSumVector<true, true> {
    typedef Octet Type;
};

} // namespace

TidewellProcessor::TidewellProcessor(double hostSampleRate) {
    Reset(hostSampleRate);
}

// Settings.

int TidewellProcessor::FirstBankRow() const {
    return std::clamp(reverbPitch, kLowestRow, kHighestFirstBankRow);
}

double TidewellProcessor::CombFeedback() const {
    return reverbDepth < 1.0 ? reverbDepth : kLargestFeedback;
}

void TidewellProcessor::ApplyReverbDepth() {
    for (ResonatorNetwork& network : networks) {
        for (TunedDelayLine& line : network.bank1) {
            line.SetFeedback(CombFeedback());
        }
    }
}

void TidewellProcessor::ApplyReverbPitch() {
    for (ResonatorNetwork& network : networks) {
        for (TunedDelayLine& line : network.bank1) {
            line.SetOctave(FirstBankRow());
        }
    }
}

void TidewellProcessor::ApplyReverbTime() {
    for (ResonatorNetwork& network : networks) {
        network.SetTimeMode(switches.ReverbTime());
    }
    secondBankMoved = true;
}

void TidewellProcessor::Reset(double hostSampleRate) {
    PrepareStages(hostSampleRate);
    streamFrames = 0;
    tuningEvery = std::max(1, static_cast<int>(std::lround(kTuningSeconds * sampleRate)));
    tuningPublishedAt = -tuningEvery;
    restPublished = false;
    for (ChannelTuning& record : analysisRecords) {
        record = ChannelTuning();
    }
}

void TidewellProcessor::PrepareStages(double hostSampleRate) {
    sampleRate = hostSampleRate;
    restGate.SetSampleRate(sampleRate);
    levels.SetLength(static_cast<int>(std::lround(kRampSeconds * sampleRate)));
    const WetPathRate rate = LookUpWetPathRate(sampleRate);
    rateFactor = rate.rateFactor;
    for (int ch = 0; ch < kChannelCount; ++ch) {
        analysers[ch].SetSampleRate(sampleRate);
        networks[ch].SetSampleRate(rate.baseRate);
        toneFilters[ch].SetBaseRate(rate.baseRate);
        rateConverters[ch].SetRates(sampleRate, rateFactor);
        std::fill(std::begin(pitchProfile[ch]), std::end(pitchProfile[ch]), 0.0);
    }
    ApplyReverbPitch();
    ApplyReverbDepth();
    ApplyReverbTime();
    // Re-prepared at rest, the stages are no longer those of a fresh instance; the next block
    // makes them so again.
    restGate.NoteChange();
}

void TidewellProcessor::SetWideVectors(bool on) {
    wideVectors = on && CpuRunsWideVectors();
    wideRegisters = wideVectors && CpuRunsWideRegisters();
    for (PitchClassAnalyser& analyser : analysers) {
        analyser.SetWideVectors(wideVectors);
    }
}

void TidewellProcessor::SetWideRegisters(bool on) {
    wideRegisters = on && wideVectors && CpuRunsWideRegisters();
}

void TidewellProcessor::SetStereo(bool on) {
    if (switches.SetStereo(on, levels)) {
        // Channel 1 takes its wet samples on channel 0's frames: the lanes share one count.
        networks[1].Silence();
        toneFilters[1].Silence();
        rateConverters[1].Silence();
    }
    pass = switches.At(levels, 0);
    restGate.NoteChange();
}

void TidewellProcessor::SetReverbDepth(double depth) {
    reverbDepth = depth;
    ApplyReverbDepth();
}

void TidewellProcessor::SetReverbPitch(int row) {
    reverbPitch = row;
    ApplyReverbPitch();
    restGate.NoteChange();
}

void TidewellProcessor::SetReverbTime(int mode) {
    if (switches.SetReverbTime(mode, levels)) {
        for (ResonatorNetwork& network : networks) {
            network.SilenceSecondBank();
        }
    }
    ApplyReverbTime();
    restGate.NoteChange();
}

void TidewellProcessor::EnterRest() {
    for (int ch = 0; ch < kChannelCount; ++ch) {
        analysers[ch].ClearHistory();
        Renew(networks[ch]);
        Renew(toneFilters[ch]);
        Renew(rateConverters[ch]);
    }
    PrepareStages(sampleRate);
    restGate.Rest();
    restPublished = false;
}

// The block: passes between the rest gate's silences.

void TidewellProcessor::ProcessBlock(const double* const* inputs, double* const* outputs,
                                     int frames, bool secondInputMissing) {
    if (restGate.AtRest()) {
        // Nothing sounds: what was set meanwhile holds at once, as in a fresh instance made
        // with it (a level without its ramp, a row, a bank or the stereo form without its
        // crossfade), whichever way the host sent it.
        if (restGate.ChangedAtRest()) {
            EnterRest();
        }
        levels.Settle();
        restGate.ForgetChanges();
    }
    for (int first = 0; first < frames;) {
        // At rest the switches hold: what a pass takes is known before it is cut.
        pass = switches.At(levels, first);
        const RestGate::Taken taken{secondInputMissing, pass.TakesAverage(secondInputMissing)};
        if (restGate.AtRest()) {
            const int quiet = restGate.SilenceAtRest(inputs, first, frames, taken);
            std::fill(outputs[0] + first, outputs[0] + first + quiet, 0.0);
            std::fill(outputs[1] + first, outputs[1] + first + quiet, 0.0);
            first += quiet;
            streamFrames += quiet;
            if (first == frames) {
                break;
            }
        }
        const int most = switches.FramesBeforeCrossfadeEnds(levels, first,
                                                            std::min(kPassFrames, frames - first));
        const int count = restGate.PassFrames(inputs, first, most, taken);
        const double* const passInputs[kChannelCount] = {inputs[0] + first, inputs[1] + first};
        double* const passOutputs[kChannelCount] = {outputs[0] + first, outputs[1] + first};
        levels.BeginPass(first);
        ProcessPass(finiteInput.Guard(passInputs, count), count, secondInputMissing, passOutputs);
        secondBankMoved = secondBankMoved || pass.bankRuns;
        if (restGate.RestReached()) {
            EnterRest();
        }
        first += count;
        streamFrames += count;
    }
    levels.Advance(frames);
    // At rest nothing changes but the stream's frames: one snapshot says so.
    const bool restShown = restPublished && restGate.AtRest();
    if (!restShown && streamFrames - tuningPublishedAt >= tuningEvery) {
        PublishTuning();
    }
}

// Out of line: inlined into ProcessBlock, this code made the rest state's blocks a third dearer
// though they never run it (the same instructions ran, at 460 instead of 346 ns a block).
__attribute__((noinline)) void TidewellProcessor::PublishTuning() {
    ReadTuning(tuningOut.Back());
    tuningOut.Publish();
    tuningPublishedAt = streamFrames;
    restPublished = restGate.AtRest();
}

// The tuning tap.

void TidewellProcessor::RecordAnalysis(int ch, int frame) {
    // The profile is read with the lines: it changes only at analyses (and at rest).
    ChannelTuning& record = analysisRecords[ch];
    ++record.analyses;
    record.analysisFrame = streamFrames + frame;
    // The retune has just moved the second bank's lines if the bank runs.
    secondBankMoved = secondBankMoved || pass.bankRuns;
    FollowSecondBank();
    for (int k = 0; k < ResonatorNetwork::kLineCount; ++k) {
        record.firstBankAtAnalysis[k] = networks[ch].bank1[k].Tuning();
        record.secondBankAtAnalysis[k] = secondBankTunings[ch][k];
    }
}

void TidewellProcessor::FollowSecondBank() const {
    if (!secondBankMoved) {
        return;
    }
    for (int ch = 0; ch < kChannelCount; ++ch) {
        for (int k = 0; k < ResonatorNetwork::kLineCount; ++k) {
            secondBankTunings[ch][k] = networks[ch].bank2[k].Tuning();
        }
    }
    secondBankMoved = false;
}

void TidewellProcessor::ReadTuning(TuningSnapshot& out) const {
    FollowSecondBank();
    for (int ch = 0; ch < kChannelCount; ++ch) {
        ChannelTuning& channel = out.channels[ch];
        channel = analysisRecords[ch];
        // At rest the analysers have forgotten what they heard.
        std::copy(std::begin(pitchProfile[ch]), std::end(pitchProfile[ch]), channel.profile);
        for (int k = 0; k < ResonatorNetwork::kLineCount; ++k) {
            channel.firstBank[k] = networks[ch].bank1[k].Tuning();
            channel.secondBank[k] = secondBankTunings[ch][k];
        }
    }
    out.channelsRunning = pass.Channels();
    out.secondBankRuns = pass.bankRuns;
    out.atRest = restGate.AtRest();
    out.frames = streamFrames;
}

void TidewellProcessor::ProcessPass(const double* const* inputs, int frames,
                                    bool secondInputMissing, double* const* outputs) {
#if TIDEWELL_WIDE_VECTORS
    if (wideRegisters) {
        ProcessPassWideRegisters(inputs, frames, secondInputMissing, outputs);
        return;
    }
    if (wideVectors) {
        ProcessPassWide(inputs, frames, secondInputMissing, outputs);
        return;
    }
#endif
    RunPass<false, false>(inputs, frames, secondInputMissing, outputs);
}

// See the wide copy's rule at the top of this file.
TIDEWELL_WIDE_TARGET void TidewellProcessor::ProcessPassWide(const double* const* inputs,
                                                             int frames, bool secondInputMissing,
                                                             double* const* outputs) {
    RunPass<true, false>(inputs, frames, secondInputMissing, outputs);
}

TIDEWELL_WIDE_REGISTERS_TARGET void
TidewellProcessor::ProcessPassWideRegisters(const double* const* inputs, int frames,
                                            bool secondInputMissing, double* const* outputs) {
    RunPass<true, true>(inputs, frames, secondInputMissing, outputs);
}

// The pass: its inputs, the analysers' input filter and analyses, and the wet path.

template <bool wide, bool octets>
void TidewellProcessor::RunPass(const double* const* inputs, int frames, bool secondInputMissing,
                                double* const* outputs) {
    int analysisAt[kChannelCount] = {-1, -1};
    // Without an analysis in the pass nothing in the wet path waits for the analysers, so their
    // input filter can run in one of its loops (the tone filter's at the host rate, the
    // decimation's when decimating), in the shadow of that loop's recursion.
    const bool alongside = !AnalysisWithin(frames);
    // Decimating with the analysers alongside and each channel on its own input, the
    // decimation loop takes the inputs itself: it reads them all before the pass writes any
    // output.
    buffers.hostInputs[0] = buffers.hostInputs[1] = nullptr;
    if (alongside && rateFactor > 1 && TakenForm(secondInputMissing) == InputForm::kOwn) {
        buffers.hostInputs[0] = inputs[0];
        buffers.hostInputs[1] = inputs[pass.SecondLane()];
    } else {
        TakeInputs<wide>(inputs, frames, secondInputMissing);
    }

    analysisFilters.Load(analysers[0], analysers[pass.SecondLane()]);
    buffers.analysisStart[0] = analysisFilters.third.w1;
    buffers.analysisStart[1] = analysisFilters.third.w2;
    if (!alongside) {
        FilterAnalysisInputs(frames);
        TakeAnalysisInputs(frames, analysisAt);
    }

    WetRun run;
    run.frames = frames;
    run.analysisAt = analysisAt;
    run.analysersAlongside = alongside;
    run.outputs[0] = outputs[0];
    run.outputs[1] = outputs[1];
    RunWetPath<wide, octets>(run);

    if (alongside) {
        TakeAnalysisInputs(frames, analysisAt);
    }
}

TidewellProcessor::InputForm TidewellProcessor::TakenForm(bool secondInputMissing) const {
    if (!pass.channelOneRuns) {
        return secondInputMissing ? InputForm::kOwn : InputForm::kAverage;
    }
    if (pass.stereoMoving) {
        return InputForm::kCrossfading;
    }
    return secondInputMissing ? InputForm::kFirstInBoth : InputForm::kOwn;
}

template <bool wide>
void TidewellProcessor::TakeInputs(const double* const* inputs, int frames,
                                   bool secondInputMissing) {
    const double* in0 = inputs[0];
    const double* in1 = inputs[1];
    buffers.channelInputs[0] = buffers.takenChannels[0];
    buffers.channelInputs[1] = buffers.takenChannels[1];
    switch (TakenForm(secondInputMissing)) {
    case InputForm::kOwn: {
        // The host-rate wet path reads each channel's input where the host left it: it reads a
        // stretch's inputs before it writes the stretch's outputs. (Decimating, it reads samples
        // of its own.)
        const double* second = inputs[pass.SecondLane()];
        buffers.channelInputs[0] = in0;
        buffers.channelInputs[1] = second;
        int j = 0;
        if (wide) {
            j = CrossIntoFrames<true>(in0, second, j, frames, buffers.taken);
        }
        j = CrossIntoFrames<false>(in0, second, j, frames, buffers.taken);
        for (; j < frames; ++j) {
            buffers.taken[j] = Lanes{in0[j], second[j]};
        }
        break;
    }
    case InputForm::kFirstInBoth:
        for (int j = 0; j < frames; ++j) {
            buffers.taken[j] = Splat(in0[j]);
            buffers.takenChannels[0][j] = buffers.takenChannels[1][j] = in0[j];
        }
        break;
    case InputForm::kAverage:
        for (int j = 0; j < frames; ++j) {
            const double average = MonoAverage(in0[j], in1[j]);
            buffers.taken[j] = Splat(average);
            buffers.takenChannels[0][j] = buffers.takenChannels[1][j] = average;
        }
        break;
    case InputForm::kCrossfading:
        // The inputs move between their two forms with the outputs: channel 0 between the mono
        // input and its own, channel 1 from nothing to its own (so that its stages, resuming
        // from silence, start smoothly).
        for (int j = 0; j < frames; ++j) {
            const double second = secondInputMissing ? in0[j] : in1[j];
            const double mono = secondInputMissing ? in0[j] : MonoAverage(in0[j], in1[j]);
            const Lanes both = Crossfade(Lanes{mono, 0.0}, Lanes{in0[j], second},
                                         levels.At(levels.stereoShare, j));
            buffers.taken[j] = both;
            buffers.takenChannels[0][j] = both[0];
            buffers.takenChannels[1][j] = both[1];
        }
        break;
    }
}

bool TidewellProcessor::AnalysisWithin(int frames) const {
    for (int ch = 0; ch < pass.Channels(); ++ch) {
        if (analysers[ch].SamplesThroughNextAnalysis() <= frames) {
            return true;
        }
    }
    return false;
}

void TidewellProcessor::FilterAnalysisInputs(int frames) {
    AnalysisFilterLanes filters = analysisFilters;
    for (int j = 0; j < frames; ++j) {
        buffers.analysisInputs[j] = filters.Tick(buffers.taken[j]);
    }
    analysisFilters = filters;
}

void TidewellProcessor::FinishAnalysisInputs(int frames) {
    // Only the samples the analysers take need the last section's output.
    const LaneBiquad& last = analysisFilters.third;
    const Lanes* w = buffers.analysisInputs;
    const Lanes* start = buffers.analysisStart;
    for (int ch = 0; ch < pass.Channels(); ++ch) {
        const int every = analysers[ch].TakenEvery();
        for (int j = analysers[ch].NextTakenSample(); j < frames; j += every) {
            const Lanes previous = j >= 1 ? w[j - 1] : start[0];
            const Lanes beforePrevious = j >= 2 ? w[j - 2] : (j == 1 ? start[0] : start[1]);
            buffers.analysisOutputs[j] = last.Output(w[j], previous, beforePrevious);
        }
    }
}

void TidewellProcessor::TakeAnalysisInputs(int frames, int analysisAt[kChannelCount]) {
    FinishAnalysisInputs(frames);
    for (int ch = 0; ch < pass.Channels(); ++ch) {
        analysisFilters.Store(ch, analysers[ch]);
        const double* filtered = reinterpret_cast<const double*>(buffers.analysisOutputs) + ch;
        const int at = analysers[ch].TakeFiltered(filtered, 2, frames, pitchProfile[ch]);
        analysisAt[ch] = at;
        if (at >= 0 && at + 1 < frames) {
            analysers[ch].TakeFiltered(filtered + 2 * (at + 1), 2, frames - at - 1,
                                       pitchProfile[ch]);
        }
    }
}

// The wet path: stretches between retunes.

template <bool wide, bool octets>
void TidewellProcessor::RunWetPath(const WetRun& run) {
    const int second = pass.SecondLane();
    RunStages stages;
    stages.highPass.Load(networks[0].highPass, networks[second].highPass);
    stages.rate.Begin(rateConverters[0], rateConverters[second]);
    stages.toneOutputs = toneLanes.Begin(toneFilters[0], toneFilters[second]);

    const int at0 = run.analysisAt[0];
    const int at1 = pass.channelOneRuns ? run.analysisAt[1] : -1;
    for (int begin = 0; begin < run.frames;) {
        // A finished analysis retunes its network before that frame's wet sample.
        if (begin == at0) {
            networks[0].Retune(pitchProfile[0], 0);
            RecordAnalysis(0, begin);
        }
        if (begin == at1) {
            networks[1].Retune(pitchProfile[1], 1);
            RecordAnalysis(1, begin);
        }
        int end = run.frames;
        if (at0 > begin && at0 < end) {
            end = at0;
        }
        if (at1 > begin && at1 < end) {
            end = at1;
        }
        RunStretch<wide, octets>(run, stages, begin, end);
        begin = end;
    }

    for (int ch = 0; ch < pass.Channels(); ++ch) {
        stages.highPass.Store(ch, networks[ch].highPass);
        toneLanes.End(ch, stages.toneSamples, toneFilters[ch]);
        stages.rate.End(ch, rateConverters[ch]);
    }
}

template <bool wide, bool octets>
void TidewellProcessor::RunStretch(const WetRun& run, RunStages& stages, int begin, int end) {
    const int second = pass.SecondLane();
    const double* x0 = buffers.channelInputs[0] + begin;
    const double* x1 = buffers.channelInputs[second] + begin;
    int count = end - begin;
    const WetSampleFrames frames{begin + (rateFactor > 1 ? stages.rate.FramesBeforeWetSample() : 0),
                                 rateFactor};
    if (rateFactor > 1) {
        count = Decimate<wide>(run, stages, begin, end);
        x0 = buffers.decimated[0];
        x1 = buffers.decimated[1];
    }
    LineOutputs outputsAt[kChannelCount];
    RunFirstBank<wide>(x0, x1, count, outputsAt);
    SumAndSaturate<wide, octets>(outputsAt[0], outputsAt[second], count);
    if (pass.bankRuns) {
        RunSecondBank<wide>(stages.highPass, frames, count);
    }
    RunToneFilter<wide, octets>(run, stages, begin, end, count, frames);
    MixOutputs<wide, octets>(run, begin, end,
                             rateFactor > 1 ? buffers.hostWet + begin : buffers.wetValues);
}

template <bool>
int TidewellProcessor::Decimate(const WetRun& run, RunStages& stages, int begin, int end) {
    // Working copies in locals, so that the recursions' states stay in registers.
    RateConverterLanes rate = stages.rate;
    AnalysisFilterLanes analysis = analysisFilters;
    const double* const left = buffers.hostInputs[0];
    const double* const right = buffers.hostInputs[1];
    int taken = 0;
    for (int j = begin; j < end; ++j) {
        Lanes input;
        if (left) {
            input = Lanes{left[j], right[j]};
            buffers.taken[j] = input;
        } else {
            input = buffers.taken[j];
        }
        if (run.analysersAlongside) {
            buffers.analysisInputs[j] = analysis.Tick(input);
        }
        Lanes wet;
        if (rate.Decimate(input, wet)) {
            buffers.decimated[0][taken] = wet[0];
            buffers.decimated[1][taken] = wet[1];
            ++taken;
        }
    }
    stages.rate = rate;
    if (run.analysersAlongside) {
        analysisFilters = analysis;
    }
    return taken;
}

template <bool wide>
void TidewellProcessor::RunFirstBank(const double* x0, const double* x1, int count,
                                     LineOutputs outputsAt[kChannelCount]) {
    // A steady comb leaves its outputs in its buffer, which is read from there.
    for (int k = 0; k < ResonatorNetwork::kLineCount; ++k) {
        outputsAt[0][k] =
            networks[0].bank1[k].RunOutputs<wide>(x0, buffers.lineOutputs[0][k], count);
        if (pass.channelOneRuns) {
            outputsAt[1][k] =
                networks[1].bank1[k].RunOutputs<wide>(x1, buffers.lineOutputs[1][k], count);
        }
    }
}

template <bool wide, bool octets>
void TidewellProcessor::SumAndSaturate(const LineOutputs& lane0, const LineOutputs& lane1,
                                       int count) {
    // Each channel's four lines summed in line order, scaled and saturated, a vector of
    // neighbouring samples at a time (eight in the copy for AVX-512); then crossed into lanes.
    // No state: the processor overlaps the iterations freely.
    typedef typename LineSumVector<wide, octets>::Type Vector;
    constexpr int width = sizeof(Vector) / sizeof(double);
    int t = 0;
    for (; t + width <= count; t += width) {
        Vector a = Vector{};
        Vector b = Vector{};
        for (int k = 0; k < ResonatorNetwork::kLineCount; ++k) {
            Vector line;
            LoadAt(lane0[k] + t, line);
            a = a + line;
            LoadAt(lane1[k] + t, line);
            b = b + line;
        }
        Vector saturatedA, saturatedB;
        SoftSaturateInto(kLineSumScale * a, saturatedA);
        SoftSaturateInto(kLineSumScale * b, saturatedB);
        Interleave(saturatedA, saturatedB, buffers.lineSums + t);
    }
    for (; t < count; ++t) {
        Lanes sum = Splat(0.0);
        for (int k = 0; k < ResonatorNetwork::kLineCount; ++k) {
            sum = sum + Lanes{lane0[k][t], lane1[k][t]};
        }
        buffers.lineSums[t] = SoftSaturate(kLineSumScale * sum);
    }
}

template <bool wide>
void TidewellProcessor::RunSecondBank(LaneBiquad& highPass, WetSampleFrames frames, int count) {
    // The high-pass runs here, before the bank, in the bank's input loop. While its share
    // moves, the bank takes its input at that share: lines that resume from silence then start
    // smoothly.
    const int second = pass.SecondLane();
    const bool shareMoving = pass.bankMoving;
    auto shareAt = [&](int t) { return levels.At(levels.bankShare, frames.At(t)); };
    LaneBiquad filter = highPass;
    for (int t = 0; t < count; ++t) {
        const Lanes w = filter.Process(buffers.lineSums[t]);
        buffers.wetValues[t] = w;
        const Lanes bankInput = shareMoving ? w * shareAt(t) : w;
        buffers.bankInputs[0][t] = bankInput[0];
        buffers.bankInputs[1][t] = bankInput[1];
    }
    highPass = filter;
    for (int k = 0; k < ResonatorNetwork::kLineCount; ++k) {
        RunLine<wide>(networks[0].bank2[k], buffers.bankInputs[0], buffers.lineOutputs[0][k],
                      count);
        if (pass.channelOneRuns) {
            RunLine<wide>(networks[1].bank2[k], buffers.bankInputs[1], buffers.lineOutputs[1][k],
                          count);
        }
    }
    // Each line's output plus the high-pass output, summed in line order and scaled.
    for (int t = 0; t < count; ++t) {
        const Lanes y = buffers.wetValues[t];
        Lanes total = Splat(0.0);
        for (int k = 0; k < ResonatorNetwork::kLineCount; ++k) {
            total =
                total + Lanes{buffers.lineOutputs[0][k][t], buffers.lineOutputs[second][k][t]} + y;
        }
        const Lanes bank = total * ResonatorNetwork::kSecondBankGain;
        buffers.wetValues[t] = shareMoving ? Crossfade(y, bank, shareAt(t)) : bank;
    }
}

template <bool wide, bool pipelined, typename Use>
void TidewellProcessor::RunToneLoop(RunStages& stages, int count, WetSampleFrames frames,
                                    Use&& use) {
    // Working copies in locals, so that the recursions' states stay in registers. The tone
    // filter's recursion leaves one product and one sum from output to output, so the loop runs
    // at the pace of its operations: the stages' steps of a sample overlap freely.
    LaneBiquad highPass = stages.highPass;
    ToneFilterLanes::RecentOutputs recent = stages.toneOutputs;
    const int done = stages.toneSamples; // of the pass, before this stretch
    // The tone filter's input before "Reverb Volume": the second bank's sum, or the line sum
    // through the high-pass.
    auto fromSecondBank = [&](int t) { return buffers.wetValues[t]; };
    auto fromHighPass = [&](int t) { return highPass.Process(buffers.lineSums[t]); };
    // "Reverb Volume": while it moves, a wet sample takes it at the first frame that carries it.
    const double volume = levels.reverbVolume.Target();
    auto steadyVolume = [&](Lanes w, int) { return w * volume; };
    auto movingVolume = [&](Lanes w, int t) {
        return w * levels.At(levels.reverbVolume, frames.At(t));
    };
    // Two samples at a time (the wide copy sums their older terms at once), then one;
    // use(t, wet) takes each result.
    auto loop = [&](auto&& source, auto&& scale) {
        ToneFilterLanes::HistoryPairs pairs;
        if (wide) {
            toneLanes.PairsBefore(done, pairs);
        }
        int t = 0;
        for (; t + 2 <= count; t += 2) {
            const Lanes a = scale(source(t), t);
            const Lanes b = scale(source(t + 1), t + 1);
            Lanes results[2];
            toneLanes.TickPair<wide>(done + t, a, b, recent, pairs, results);
            use(t, results[0]);
            use(t + 1, results[1]);
        }
        if (t < count) {
            use(t, toneLanes.Tick(done + t, scale(source(t), t), recent));
        }
    };
    const bool moving = levels.reverbVolume.Moving();
    if (pass.bankRuns) {
        moving ? loop(fromSecondBank, movingVolume) : loop(fromSecondBank, steadyVolume);
    } else if constexpr (pipelined) {
        // The high-pass in the pipelined sections (loaded by RunSectionsAlongside), which take
        // the analysers' input filter kLag steps behind.
        constexpr int lag = PipelinedSections::kLag;
        PipelinedSections sections = stages.sections;
        auto fromSections = [&](int t) {
            Lanes analysisValue;
            if (t < lag) {
                return sections.Step<true>(t, count, buffers.lineSums[t], stages.analysisSource[t],
                                           analysisValue);
            }
            const Lanes y = sections.Step<false>(t, count, buffers.lineSums[t],
                                                 stages.analysisSource[t], analysisValue);
            stages.analysisValues[t - lag] = analysisValue;
            return y;
        };
        moving ? loop(fromSections, movingVolume) : loop(fromSections, steadyVolume);
        stages.sections = sections;
    } else {
        moving ? loop(fromHighPass, movingVolume) : loop(fromHighPass, steadyVolume);
    }
    stages.highPass = highPass;
    stages.toneOutputs = recent;
    stages.toneSamples = done + count;
}

template <bool wide, bool octets>
void TidewellProcessor::RunToneFilter(const WetRun& run, RunStages& stages, int begin, int end,
                                      int count, WetSampleFrames frames) {
    // What the tone filter's loop does with each result: the interpolation when decimating,
    // else the wet value, with the analysers' input filter when it runs alongside.
    if (rateFactor > 1) {
        // Zero stuffing and interpolation at the host rate: the frames before the stretch's
        // first wet sample, then per wet sample the frame that takes it and factor - 1 after.
        RateConverterLanes rate = stages.rate;
        int frame = begin;
        auto zeros = [&](int n) {
            for (; n > 0 && frame < end; --n) {
                buffers.hostWet[frame++] = rate.Interpolate(Splat(0.0));
            }
        };
        zeros(frames.first - begin);
        RunToneLoop<wide, false>(stages, count, frames, [&](int, Lanes sample) {
            buffers.hostWet[frame++] = rate.Interpolate(sample);
            zeros(rate.Factor() - 1);
        });
        stages.rate = rate;
    } else if (octets && run.analysersAlongside && !pass.bankRuns) {
        RunSectionsAlongside<octets>(stages, begin, count, frames);
    } else if (run.analysersAlongside) {
        // The stretch is the pass: the analysers' input filter on its frames.
        AnalysisFilterLanes analysis = analysisFilters;
        RunToneLoop<wide, false>(stages, count, frames, [&](int t, Lanes sample) {
            buffers.wetValues[t] = sample;
            buffers.analysisInputs[begin + t] = analysis.Tick(buffers.taken[begin + t]);
        });
        analysisFilters = analysis;
    } else {
        RunToneLoop<wide, false>(stages, count, frames,
                                 [&](int t, Lanes sample) { buffers.wetValues[t] = sample; });
    }
}

template <bool octets>
void TidewellProcessor::RunSectionsAlongside(RunStages& stages, int begin, int count,
                                             WetSampleFrames frames) {
    // The stretch is the pass, and the high-pass runs in the tone filter's loop: the copy for
    // AVX-512 runs it and the analysers' input filter as one 512-bit section, kLag steps behind
    // for the analysers, and finishes their last steps after the loop.
    if constexpr (octets) {
        constexpr int lag = PipelinedSections::kLag;
        PipelinedSections& sections = stages.sections;
        sections.Load(stages.highPass, analysisFilters);
        stages.analysisSource = buffers.taken + begin;
        stages.analysisValues = buffers.analysisInputs + begin;
        RunToneLoop<true, true>(stages, count, frames,
                                [&](int t, Lanes sample) { buffers.wetValues[t] = sample; });
        Lanes analysisValue;
        for (int n = count; n < count + lag; ++n) {
            sections.Step<true>(n, count, Splat(0.0), Splat(0.0), analysisValue);
            if (n >= lag) {
                stages.analysisValues[n - lag] = analysisValue;
            }
        }
        sections.Store(stages.highPass, analysisFilters);
    }
}

// The mix.

template <bool wide, bool octets>
void TidewellProcessor::MixOutputs(const WetRun& run, int begin, int end, const Lanes* wet) {
    if (levels.MixMoving()) {
        MixFrames<false, false>(run, begin, end, wet, [this](int j) { return levels.MixAt(j); });
        return;
    }
    const WetDryMix gains = levels.MixAt(end);
    MixFrames<wide, octets>(run, begin, end, wet,
                            [gains](int) -> const WetDryMix& { return gains; });
}

template <bool wide, bool octets, typename GainsAt>
void TidewellProcessor::MixFrames(const WetRun& run, int begin, int end, const Lanes* wet,
                                  GainsAt gainsAt) {
    double* const out0 = run.outputs[0];
    double* const out1 = run.outputs[1];
    if (!pass.channelOneRuns) {
        // "Stereo Switch" off: channel 0 alone, on both outputs.
        for (int j = begin; j < end; ++j) {
            out0[j] = out1[j] = gainsAt(j).Mono(buffers.taken[j][0], wet[j - begin][0]);
        }
        return;
    }
    if (pass.stereoMoving) {
        for (int j = begin; j < end; ++j) {
            Lanes sides;
            gainsAt(j).SwitchingSides(buffers.taken[j], wet[j - begin], sides);
            out0[j] = sides[0];
            out1[j] = sides[1];
        }
        return;
    }
    int j = begin;
    if constexpr (octets) {
        // Four stereo frames to a 512-bit register, their sides stored four to an output.
        for (; j + 4 <= end; j += 4) {
            Octet input, wetFrames, sides;
            LoadAt(buffers.taken + j, input);
            LoadAt(wet + (j - begin), wetFrames);
            gainsAt(j).Sides(input, wetFrames, sides);
            StoreAt(out0 + j, __builtin_shufflevector(sides, sides, 0, 2, 4, 6));
            StoreAt(out1 + j, __builtin_shufflevector(sides, sides, 1, 3, 5, 7));
        }
    }
    if (wide) {
        // Two stereo frames to a 256-bit register.
        for (; j + 2 <= end; j += 2) {
            Quad input, wetPair, sides;
            LoadAt(buffers.taken + j, input);
            LoadAt(wet + (j - begin), wetPair);
            gainsAt(j).Sides(input, wetPair, sides);
            out0[j] = sides[0];
            out1[j] = sides[1];
            out0[j + 1] = sides[2];
            out1[j + 1] = sides[3];
        }
    }
    for (; j < end; ++j) {
        Lanes sides;
        gainsAt(j).Sides(buffers.taken[j], wet[j - begin], sides);
        out0[j] = sides[0];
        out1[j] = sides[1];
    }
}

} // namespace tidewell
