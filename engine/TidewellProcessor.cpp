#include "engine/TidewellProcessor.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <new>
#include <type_traits>

#include "engine/RateTable.h"
#include "engine/SoftSaturate.h"

namespace tidewell {

namespace {

constexpr int kLowestRow = 0;
constexpr int kHighestFirstBankRow = 4;
constexpr double kRampSeconds = 0.02;
// After this much input silence the wet tail is below 1e-10 of the level it had (the longest
// comb at the largest feedback, 0.91, has passed its delay more than 260 times).
constexpr double kRestSeconds = 8.0;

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

} // namespace

TidewellProcessor::TidewellProcessor(double hostSampleRate) {
    Reset(hostSampleRate);
}

int TidewellProcessor::FirstBankRow() const {
    return std::clamp(reverbPitch, kLowestRow, kHighestFirstBankRow);
}

void TidewellProcessor::Reset(double hostSampleRate) {
    sampleRate = hostSampleRate;
    // At least one frame, so that the block loop always moves on at any rate a host names.
    const double restFrames = kRestSeconds * sampleRate;
    restAfterFrames = restFrames >= 1.0 ? static_cast<long>(std::min(restFrames, 1e15) + 0.5) : 1;
    const int rampLength = static_cast<int>(std::lround(kRampSeconds * sampleRate));
    for (LevelRamp* ramp : LevelRamps()) {
        ramp->SetLength(rampLength);
    }
    const WetPathRate rate = LookUpWetPathRate(sampleRate);
    rateFactor = rate.rateFactor;
    for (int ch = 0; ch < kChannelCount; ++ch) {
        analysers[ch].SetSampleRate(sampleRate);
        networks[ch].SetSampleRate(rate.baseRate);
        toneFilters[ch].SetBaseRate(rate.baseRate);
        rateConverters[ch].SetRates(sampleRate, rateFactor);
        std::fill(std::begin(pitchProfile[ch]), std::end(pitchProfile[ch]), 0.0);
        for (TunedDelayLine& line : networks[ch].bank1) {
            line.SetOctave(FirstBankRow());
        }
        for (TunedDelayLine& line : networks[ch].bank1) {
            line.feedback = CombFeedback();
        }
        networks[ch].SetTimeMode(reverbTime);
    }
    // Re-prepared at rest, the stages are no longer those of a fresh instance; the next block
    // makes them so again.
    changedAtRest = changedAtRest || atRest;
}

void TidewellProcessor::SetWideVectors(bool on) {
    wideVectors = on && CpuRunsWideVectors();
    for (PitchClassAnalyser& analyser : analysers) {
        analyser.SetWideVectors(wideVectors);
    }
}

void TidewellProcessor::SetStereo(bool on) {
    // Channel 1's wet path stood still while off; it resumes from silence, not from what it
    // held. (It takes its wet samples on channel 0's frames: the lanes share one sample count.)
    if (on && !ChannelOneRuns()) {
        networks[1].Silence();
        toneFilters[1].Silence();
        rateConverters[1].Silence();
    }
    stereo = on;
    stereoRamp.MoveTo(on ? 1.0 : 0.0);
    channelCount = ChannelOneRuns() ? 2 : 1;
    changedAtRest = changedAtRest || atRest;
}

void TidewellProcessor::SetReverbDepth(double depth) {
    reverbDepth = depth;
    for (ResonatorNetwork& network : networks) {
        for (TunedDelayLine& line : network.bank1) {
            line.feedback = CombFeedback();
        }
    }
}

void TidewellProcessor::SetReverbPitch(int row) {
    reverbPitch = row;
    for (ResonatorNetwork& network : networks) {
        for (TunedDelayLine& line : network.bank1) {
            line.SetOctave(FirstBankRow());
        }
    }
    changedAtRest = changedAtRest || atRest;
}

void TidewellProcessor::SetReverbTime(int mode) {
    // The second bank stood still without a mode; it resumes from silence, not from what it
    // held.
    if (mode >= 1 && !SecondBankRuns()) {
        for (ResonatorNetwork& network : networks) {
            network.SilenceSecondBank();
        }
    }
    reverbTime = mode;
    for (ResonatorNetwork& network : networks) {
        network.SetTimeMode(reverbTime);
    }
    bankRamp.MoveTo(mode >= 1 ? 1.0 : 0.0);
    changedAtRest = changedAtRest || atRest;
}

WetDryMix TidewellProcessor::MixGains(int k) const {
    const double wet = mixRamp.At(k);
    const double width = widthRamp.At(k);
    WetDryMix gains;
    gains.dry = 1.0 - wet;
    gains.wet = wet;
    gains.ownWidth = width + 0.5;
    gains.crossWidth = 0.5 - width;
    gains.master = masterRamp.At(k);
    gains.stereoShare = stereoRamp.At(k);
    return gains;
}

bool TidewellProcessor::MixMoving() const {
    return mixRamp.Moving() || widthRamp.Moving() || masterRamp.Moving() || stereoRamp.Moving();
}

bool TidewellProcessor::AllFinite(const double* const* inputs, int first, int frames) {
    // NaN and infinity have every exponent bit set; integer tests of the bits vectorise.
    constexpr std::uint64_t kExponent = 0x7ff0000000000000u;
    std::uint64_t nonFinite = 0;
    for (int ch = 0; ch < kChannelCount; ++ch) {
        const double* in = inputs[ch] + first;
        for (int j = 0; j < frames; ++j) {
            std::uint64_t bits;
            std::memcpy(&bits, in + j, sizeof bits);
            nonFinite |= (bits & kExponent) == kExponent;
        }
    }
    return nonFinite == 0;
}

int TidewellProcessor::SilenceFrom(const double* const* inputs, int first, int frames,
                                   bool secondInputMissing) {
    int j = first;
    while (j < frames && SilentFrame(inputs, j, secondInputMissing)) {
        ++j;
    }
    return j - first;
}

int TidewellProcessor::SilenceBefore(const double* const* inputs, int first, int end,
                                     bool secondInputMissing) {
    int j = end;
    while (j > first && SilentFrame(inputs, j - 1, secondInputMissing)) {
        --j;
    }
    return end - j;
}

void TidewellProcessor::EnterRest() {
    for (int ch = 0; ch < kChannelCount; ++ch) {
        analysers[ch].ClearHistory();
        Renew(networks[ch]);
        Renew(toneFilters[ch]);
        Renew(rateConverters[ch]);
    }
    Reset(sampleRate);
    atRest = true;
    silentFrames = 0;
}

void TidewellProcessor::ProcessBlock(const double* const* inputs, double* const* outputs,
                                     int frames, bool secondInputMissing) {
    if (atRest) {
        // Nothing sounds: what was set meanwhile holds at once, as in a fresh instance made
        // with it (a level without its ramp, a row, a bank or the stereo form without its
        // crossfade), whichever way the host sent it.
        if (changedAtRest) {
            EnterRest();
        }
        for (LevelRamp* ramp : LevelRamps()) {
            ramp->Settle();
        }
        changedAtRest = false;
    }
    for (int first = 0; first < frames;) {
        if (atRest) {
            const int quiet = SilenceFrom(inputs, first, frames, secondInputMissing);
            std::fill(outputs[0] + first, outputs[0] + first + quiet, 0.0);
            std::fill(outputs[1] + first, outputs[1] + first + quiet, 0.0);
            first += quiet;
            if (first == frames) {
                break;
            }
            atRest = false;
        }
        int count = std::min(kPassFrames, frames - first);
        const int leading = SilenceFrom(inputs, first, first + count, secondInputMissing);
        if (silentFrames + leading >= restAfterFrames) {
            // The pass ends where the silence reaches the rest state.
            count = static_cast<int>(restAfterFrames - silentFrames);
            silentFrames = restAfterFrames;
        } else if (leading == count) {
            silentFrames += count;
        } else {
            silentFrames = SilenceBefore(inputs, first, first + count, secondInputMissing);
        }
        passStart = first;
        channelCount = ChannelOneRuns() ? 2 : 1;
        ProcessFinitePass(inputs, first, count, secondInputMissing, outputs);
        if (silentFrames >= restAfterFrames) {
            EnterRest();
        }
        first += count;
    }
    for (LevelRamp* ramp : LevelRamps()) {
        ramp->Advance(frames);
    }
}

void TidewellProcessor::ProcessFinitePass(const double* const* inputs, int first, int count,
                                          bool secondInputMissing, double* const* outputs) {
    if (AllFinite(inputs, first, count)) {
        ProcessPass(inputs, first, count, secondInputMissing, outputs);
        return;
    }
    // A NaN or infinity would stay in the recursions for good: the pass runs on a copy of
    // its input with those samples at 0.
    for (int ch = 0; ch < kChannelCount; ++ch) {
        for (int j = 0; j < count; ++j) {
            const double x = inputs[ch][first + j];
            finiteInputs[ch][j] = std::isfinite(x) ? x : 0.0;
        }
    }
    const double* const finite[kChannelCount] = {finiteInputs[0], finiteInputs[1]};
    double* const passOutputs[kChannelCount] = {outputs[0] + first, outputs[1] + first};
    ProcessPass(finite, 0, count, secondInputMissing, passOutputs);
}

void TidewellProcessor::ProcessPass(const double* const* inputs, int first, int frames,
                                    bool secondInputMissing, double* const* outputs) {
#if TIDEWELL_WIDE_VECTORS
    if (wideVectors) {
        ProcessPassWide(inputs, first, frames, secondInputMissing, outputs);
        return;
    }
#endif
    RunPass<false>(inputs, first, frames, secondInputMissing, outputs);
}

TIDEWELL_WIDE_TARGET void TidewellProcessor::ProcessPassWide(const double* const* inputs, int first,
                                                             int frames, bool secondInputMissing,
                                                             double* const* outputs) {
    RunPass<true>(inputs, first, frames, secondInputMissing, outputs);
}

bool TidewellProcessor::AnalysisWithin(int frames) const {
    for (int ch = 0; ch < channelCount; ++ch) {
        if (analysers[ch].SamplesThroughNextAnalysis() <= frames) {
            return true;
        }
    }
    return false;
}

TidewellProcessor::WetRun TidewellProcessor::MakeRun(int frames, const int* analysisAt,
                                                     bool analysersAlongside,
                                                     double* const* outputs, int first) const {
    WetRun run;
    run.mode = channelCount == 1     ? LaneMode::kMono
               : stereoRamp.Moving() ? LaneMode::kSwitching
                                     : LaneMode::kBoth;
    run.both = channelCount == 2;
    run.secondLane = run.both ? 1 : 0;
    run.frames = frames;
    run.analysisAt = analysisAt;
    run.analysersAlongside = analysersAlongside;
    run.outputs[0] = outputs[0] + first;
    run.outputs[1] = outputs[1] + first;
    return run;
}

template <bool wide>
void TidewellProcessor::RunPass(const double* const* inputs, int first, int frames,
                                bool secondInputMissing, double* const* outputs) {
    int analysisAt[kChannelCount] = {-1, -1};
    // Without an analysis in the pass nothing in the wet path waits for the analysers, so their
    // input sections can run in one of its loops (the tone filter's at the host rate, the
    // anti-alias filter's when decimating), in the shadow of that loop's recursion.
    const bool alongside = !AnalysisWithin(frames);
    // Decimating with the analysers alongside and each channel on its own input, the anti-alias
    // filter's loop takes the inputs itself: it reads them all before the pass writes any output.
    hostInputs[0] = hostInputs[1] = nullptr;
    if (alongside && rateFactor > 1 && TakenForm(secondInputMissing) == InputForm::kOwn) {
        hostInputs[0] = inputs[0] + first;
        hostInputs[1] = inputs[channelCount - 1] + first;
    } else {
        TakeInputs<wide>(inputs, first, frames, secondInputMissing);
    }

    analysisFilters.Load(analysers[0], analysers[channelCount - 1]);
    lastSectionStart[0] = analysisFilters.third.w1;
    lastSectionStart[1] = analysisFilters.third.w2;
    if (!alongside) {
        FilterAnalysisInputs(frames);
        TakeAnalysisInputs(frames, analysisAt);
    }

    RunWetPath<wide>(MakeRun(frames, analysisAt, alongside, outputs, first));

    if (alongside) {
        TakeAnalysisInputs(frames, analysisAt);
    }
}

TidewellProcessor::InputForm TidewellProcessor::TakenForm(bool secondInputMissing) const {
    if (channelCount == 1) {
        return secondInputMissing ? InputForm::kOwn : InputForm::kAverage;
    }
    if (stereoRamp.Moving()) {
        return InputForm::kCrossfading;
    }
    return secondInputMissing ? InputForm::kFirstInBoth : InputForm::kOwn;
}

template <bool wide>
void TidewellProcessor::TakeInputs(const double* const* inputs, int first, int frames,
                                   bool secondInputMissing) {
    const double* in0 = inputs[0] + first;
    const double* in1 = inputs[1] + first;
    channelInputs[0] = passChannels[0];
    channelInputs[1] = passChannels[1];
    switch (TakenForm(secondInputMissing)) {
    case InputForm::kOwn: {
        // The host-rate wet path reads each channel's input where the host left it: it reads a
        // stretch's inputs before it writes the stretch's outputs. (Decimating, it reads samples
        // of its own.)
        const double* second = channelCount == 2 ? in1 : in0;
        channelInputs[0] = in0;
        channelInputs[1] = second;
        int j = 0;
        if (wide) {
            j = CrossIntoFrames<true>(in0, second, j, frames, passInputs);
        }
        j = CrossIntoFrames<false>(in0, second, j, frames, passInputs);
        for (; j < frames; ++j) {
            passInputs[j] = Lanes{in0[j], second[j]};
        }
        break;
    }
    case InputForm::kFirstInBoth:
        for (int j = 0; j < frames; ++j) {
            passInputs[j] = Splat(in0[j]);
            passChannels[0][j] = passChannels[1][j] = in0[j];
        }
        break;
    case InputForm::kAverage:
        for (int j = 0; j < frames; ++j) {
            const double average = Average(in0[j], in1[j]);
            passInputs[j] = Splat(average);
            passChannels[0][j] = passChannels[1][j] = average;
        }
        break;
    case InputForm::kCrossfading:
        // The inputs move between their two forms with the outputs: channel 0 between the mono
        // input and its own, channel 1 from nothing to its own (so that its stages, resuming
        // from silence, start smoothly).
        for (int j = 0; j < frames; ++j) {
            const double second = secondInputMissing ? in0[j] : in1[j];
            const double mono = secondInputMissing ? in0[j] : Average(in0[j], in1[j]);
            const Lanes taken =
                Crossfade(Lanes{mono, 0.0}, Lanes{in0[j], second}, stereoRamp.At(RampStep(j)));
            passInputs[j] = taken;
            passChannels[0][j] = taken[0];
            passChannels[1][j] = taken[1];
        }
        break;
    }
}

void TidewellProcessor::FilterAnalysisInputs(int frames) {
    AnalysisFilterLanes filters = analysisFilters;
    for (int j = 0; j < frames; ++j) {
        analysisInputs[j] = filters.Tick(passInputs[j]);
    }
    analysisFilters = filters;
}

void TidewellProcessor::FinishAnalysisInputs(int frames) {
    // Only the samples the analysers take need the last section's output.
    const LaneBiquad& last = analysisFilters.third;
    for (int ch = 0; ch < channelCount; ++ch) {
        const int every = analysers[ch].TakenEvery();
        for (int j = analysers[ch].NextTakenSample(); j < frames; j += every) {
            const Lanes previous = j >= 1 ? analysisInputs[j - 1] : lastSectionStart[0];
            const Lanes beforePrevious = j >= 2
                                             ? analysisInputs[j - 2]
                                             : (j == 1 ? lastSectionStart[0] : lastSectionStart[1]);
            analysisOutputs[j] = last.Output(analysisInputs[j], previous, beforePrevious);
        }
    }
}

void TidewellProcessor::TakeAnalysisInputs(int frames, int analysisAt[kChannelCount]) {
    FinishAnalysisInputs(frames);
    for (int ch = 0; ch < channelCount; ++ch) {
        analysisFilters.Store(ch, analysers[ch]);
        const double* filtered = reinterpret_cast<const double*>(analysisOutputs) + ch;
        const int at = analysers[ch].TakeFiltered(filtered, 2, frames, pitchProfile[ch]);
        analysisAt[ch] = at;
        if (at >= 0 && at + 1 < frames) {
            analysers[ch].TakeFiltered(filtered + 2 * (at + 1), 2, frames - at - 1,
                                       pitchProfile[ch]);
        }
    }
}

template <bool wide>
void TidewellProcessor::RunWetPath(const WetRun& run) {
    const int second = run.secondLane;
    RunStages stages;
    stages.highPass.Load(networks[0].highPass, networks[second].highPass);
    stages.rate.Begin(rateConverters[0], rateConverters[second]);
    stages.toneOutput = toneLanes.Begin(toneFilters[0], toneFilters[second]);

    const int at0 = run.analysisAt[0];
    const int at1 = run.both ? run.analysisAt[1] : -1;
    for (int begin = 0; begin < run.frames;) {
        // A finished analysis retunes its network before that frame's wet sample.
        if (begin == at0) {
            networks[0].Retune(pitchProfile[0], 0);
        }
        if (run.both && begin == at1) {
            networks[1].Retune(pitchProfile[1], 1);
        }
        int end = run.frames;
        if (at0 > begin && at0 < end) {
            end = at0;
        }
        if (at1 > begin && at1 < end) {
            end = at1;
        }
        RunStretch<wide>(run, stages, begin, end);
        begin = end;
    }

    for (int ch = 0; ch < channelCount; ++ch) {
        stages.highPass.Store(ch, networks[ch].highPass);
        toneLanes.End(ch, stages.toneSamples, toneFilters[ch]);
        stages.rate.End(ch, rateConverters[ch]);
    }
}

template <bool wide>
void TidewellProcessor::RunStretch(const WetRun& run, RunStages& stages, int begin, int end) {
    const double* x0 = channelInputs[0] + begin;
    const double* x1 = channelInputs[run.secondLane] + begin;
    int count = end - begin;
    const int leadingFrames = stages.rate.FramesBeforeWetSample();
    if (rateFactor > 1) {
        count = Decimate(run, stages, begin, end);
        x0 = wetInputs[0];
        x1 = wetInputs[1];
    }
    LineOutputs outputsAt[kChannelCount];
    RunFirstBank<wide>(run, x0, x1, count, outputsAt);
    SumAndSaturate<wide>(outputsAt[0], outputsAt[run.secondLane], count);
    if (SecondBankRuns()) {
        RunSecondBank<wide>(run, stages.highPass, begin, count, leadingFrames);
    }
    RunToneFilter<wide>(run, stages, begin, end, count, leadingFrames);
    MixOutputs<wide>(run, begin, end, rateFactor > 1 ? hostWet + begin : wetValues);
}

int TidewellProcessor::Decimate(const WetRun& run, RunStages& stages, int begin, int end) {
    // Working copies in locals, so that the recursions' states stay in registers.
    RateConverterLanes rate = stages.rate;
    AnalysisFilterLanes analysis = analysisFilters;
    const double* const left = hostInputs[0];
    const double* const right = hostInputs[1];
    int taken = 0;
    for (int j = begin; j < end; ++j) {
        Lanes input;
        if (left) {
            input = Lanes{left[j], right[j]};
            passInputs[j] = input;
        } else {
            input = passInputs[j];
        }
        if (run.analysersAlongside) {
            analysisInputs[j] = analysis.Tick(input);
        }
        Lanes wet;
        if (rate.Decimate(input, wet)) {
            wetInputs[0][taken] = wet[0];
            wetInputs[1][taken] = wet[1];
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
void TidewellProcessor::RunFirstBank(const WetRun& run, const double* x0, const double* x1,
                                     int count, LineOutputs outputsAt[kChannelCount]) {
    // A steady comb leaves its outputs in its buffer, which is read from there.
    ResonatorNetwork& left = networks[0];
    ResonatorNetwork& right = networks[1];
    for (int k = 0; k < ResonatorNetwork::kLineCount; ++k) {
        outputsAt[0][k] = left.bank1[k].RunOutputs<wide>(x0, lineOutputs[0][k], count);
        if (run.both) {
            outputsAt[1][k] = right.bank1[k].RunOutputs<wide>(x1, lineOutputs[1][k], count);
        }
    }
}

template <bool wide>
void TidewellProcessor::SumAndSaturate(const LineOutputs& first, const LineOutputs& second,
                                       int count) {
    // Each channel's four lines summed in line order, scaled and saturated, a vector of
    // neighbouring samples at a time; then crossed into lanes. No state: the processor
    // overlaps the iterations freely.
    typedef typename SampleVector<wide>::Type Vector;
    constexpr int width = sizeof(Vector) / sizeof(double);
    int t = 0;
    for (; t + width <= count; t += width) {
        Vector a = Vector{};
        Vector b = Vector{};
        for (int k = 0; k < ResonatorNetwork::kLineCount; ++k) {
            Vector line;
            LoadAt(first[k] + t, line);
            a = a + line;
            LoadAt(second[k] + t, line);
            b = b + line;
        }
        Vector saturatedA, saturatedB;
        SoftSaturateInto(0.25 * a, saturatedA);
        SoftSaturateInto(0.25 * b, saturatedB);
        Interleave(saturatedA, saturatedB, lineSums + t);
    }
    for (; t < count; ++t) {
        Lanes sum = Splat(0.0);
        for (int k = 0; k < ResonatorNetwork::kLineCount; ++k) {
            sum = sum + Lanes{first[k][t], second[k][t]};
        }
        lineSums[t] = SoftSaturate(0.25 * sum);
    }
}

template <bool wide>
void TidewellProcessor::RunSecondBank(const WetRun& run, LaneBiquad& highPass, int begin, int count,
                                      int leadingFrames) {
    ResonatorNetwork& left = networks[0];
    ResonatorNetwork& right = networks[run.secondLane];
    LaneBiquad filter = highPass;
    // While its share moves, the bank takes its input at that share: lines that resume from
    // silence then start smoothly.
    const bool shareMoving = bankRamp.Moving();
    auto shareAt = [&](int t) { return bankRamp.At(WetSampleStep(begin, leadingFrames, t)); };
    for (int t = 0; t < count; ++t) {
        const Lanes w = filter.Process(lineSums[t]);
        wetValues[t] = w;
        const Lanes bankInput = shareMoving ? w * shareAt(t) : w;
        wetInputs[0][t] = bankInput[0];
        wetInputs[1][t] = bankInput[1];
    }
    highPass = filter;
    for (int k = 0; k < ResonatorNetwork::kLineCount; ++k) {
        RunLine<wide>(left.bank2[k], wetInputs[0], lineOutputs[0][k], count);
        if (run.both) {
            RunLine<wide>(right.bank2[k], wetInputs[1], lineOutputs[1][k], count);
        }
    }
    // Each line's output plus the high-pass output, summed in line order and scaled.
    const int second = run.secondLane;
    for (int t = 0; t < count; ++t) {
        const Lanes y = wetValues[t];
        Lanes total = Splat(0.0);
        for (int k = 0; k < ResonatorNetwork::kLineCount; ++k) {
            total = total + Lanes{lineOutputs[0][k][t], lineOutputs[second][k][t]} + y;
        }
        const Lanes bank = total * ResonatorNetwork::kSecondBankGain;
        wetValues[t] = shareMoving ? Crossfade(y, bank, shareAt(t)) : bank;
    }
}

template <bool wide>
void TidewellProcessor::RunToneFilter(const WetRun& run, RunStages& stages, int begin, int end,
                                      int count, int leadingFrames) {
    // Working copies in locals, so that the recursions' states stay in registers. The tone
    // filter's recursion is the chain that sets the pace; the other stages' steps of a sample
    // are independent of it and fill the time it leaves.
    LaneBiquad highPass = stages.highPass;
    Lanes newest = stages.toneOutput;
    const int first = stages.toneSamples;
    const bool secondBank = SecondBankRuns();
    const bool volumeMoving = reverbVolumeRamp.Moving();
    if (volumeMoving) {
        // While "Reverb Volume" moves, a wet sample takes its value at the first frame that
        // carries it: the scaled inputs first, then the loop below at a volume of 1.
        for (int t = 0; t < count; ++t) {
            const Lanes w = secondBank ? wetValues[t] : highPass.Process(lineSums[t]);
            wetValues[t] = w * reverbVolumeRamp.At(WetSampleStep(begin, leadingFrames, t));
        }
    }
    const bool fromWetValues = secondBank || volumeMoving;
    const double volume = volumeMoving ? 1.0 : reverbVolumeRamp.Target();
    // The tone filter's input of wet sample t: the second bank's sum, or the line sum through
    // the high-pass; at "Reverb Volume".
    auto fromSecondBank = [&](int t) { return wetValues[t] * volume; };
    auto fromHighPass = [&](int t) { return highPass.Process(lineSums[t]) * volume; };
    // Two samples at a time (the wide copy sums their feed-forward terms at once), then one;
    // use(t, wet) takes each result.
    auto toneLoopFrom = [&](auto&& input, auto&& use) {
        ToneFilterLanes::InputPairs pairs;
        if (wide) {
            toneLanes.PairsBefore(first, pairs);
        }
        int t = 0;
        for (; t + 2 <= count; t += 2) {
            const Lanes a = input(t);
            const Lanes b = input(t + 1);
            Lanes results[2];
            toneLanes.TickPair<wide>(first + t, a, b, newest, pairs, results);
            use(t, results[0]);
            use(t + 1, results[1]);
        }
        if (t < count) {
            use(t, toneLanes.Tick(first + t, input(t), newest));
        }
    };
    auto toneLoop = [&](auto&& use) {
        if (fromWetValues) {
            toneLoopFrom(fromSecondBank, use);
        } else {
            toneLoopFrom(fromHighPass, use);
        }
    };

    if (rateFactor > 1) {
        // Zero stuffing and interpolation at the host rate: the frames before the stretch's
        // first wet sample, then per wet sample the frame that takes it and factor - 1 after.
        RateConverterLanes rate = stages.rate;
        int frame = begin;
        auto zeros = [&](int n) {
            for (; n > 0 && frame < end; --n) {
                hostWet[frame++] = rate.Interpolate(Splat(0.0));
            }
        };
        zeros(leadingFrames);
        toneLoop([&](int, Lanes wet) {
            hostWet[frame++] = rate.Interpolate(wet);
            zeros(rate.Factor() - 1);
        });
        stages.rate = rate;
    } else if (run.analysersAlongside) {
        // The stretch is the pass: the analysers' input sections of its frames.
        AnalysisFilterLanes analysis = analysisFilters;
        toneLoop([&](int t, Lanes wet) {
            wetValues[t] = wet;
            analysisInputs[begin + t] = analysis.Tick(passInputs[begin + t]);
        });
        analysisFilters = analysis;
    } else {
        toneLoop([&](int t, Lanes wet) { wetValues[t] = wet; });
    }
    stages.highPass = highPass;
    stages.toneOutput = newest;
    stages.toneSamples = first + count;
}

template <bool wide>
void TidewellProcessor::MixOutputs(const WetRun& run, int begin, int end, const Lanes* wet) {
    if (MixMoving()) {
        MixFrames<false>(run, begin, end, wet, [this](int j) { return MixGains(RampStep(j)); });
        return;
    }
    const WetDryMix gains = MixGains(RampStep(end));
    MixFrames<wide>(run, begin, end, wet, [gains](int) -> const WetDryMix& { return gains; });
}

template <bool wide, typename GainsAt>
void TidewellProcessor::MixFrames(const WetRun& run, int begin, int end, const Lanes* wet,
                                  GainsAt gainsAt) {
    double* const out0 = run.outputs[0];
    double* const out1 = run.outputs[1];
    switch (run.mode) {
    case LaneMode::kBoth: {
        int j = begin;
        if (wide) {
            // Two stereo frames to a 256-bit register.
            for (; j + 2 <= end; j += 2) {
                Quad input, wetPair, sides;
                LoadAt(passInputs + j, input);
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
            gainsAt(j).Sides(passInputs[j], wet[j - begin], sides);
            out0[j] = sides[0];
            out1[j] = sides[1];
        }
        break;
    }
    case LaneMode::kMono:
        for (int j = begin; j < end; ++j) {
            out0[j] = out1[j] = gainsAt(j).Mono(passInputs[j][0], wet[j - begin][0]);
        }
        break;
    case LaneMode::kSwitching:
        for (int j = begin; j < end; ++j) {
            Lanes sides;
            gainsAt(j).SwitchingSides(passInputs[j], wet[j - begin], sides);
            out0[j] = sides[0];
            out1[j] = sides[1];
        }
        break;
    }
}

} // namespace tidewell
