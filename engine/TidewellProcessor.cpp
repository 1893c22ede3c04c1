#include "engine/TidewellProcessor.h"

#include <algorithm>

#include "engine/RateTable.h"

namespace tidewell {

namespace {

// Two neighbouring samples of one channel, loaded and stored unaligned.
typedef double SamplePair __attribute__((vector_size(16), aligned(8), may_alias));

template <bool wide>
inline void RunLine(TunedDelayLine& line, const double* x, double* out, int count) {
    if (wide) {
        line.RunWide(x, out, count);
    } else {
        line.Run(x, out, count);
    }
}

constexpr int kLowestRow = 0;
constexpr int kHighestFirstBankRow = 4;

} // namespace

TidewellProcessor::TidewellProcessor(double hostSampleRate) {
    Reset(hostSampleRate);
}

int TidewellProcessor::FirstBankRow() const {
    return std::clamp(reverbPitch, kLowestRow, kHighestFirstBankRow);
}

void TidewellProcessor::Reset(double hostSampleRate) {
    sampleRate = hostSampleRate;
    const WetPathRate rate = LookUpWetPathRate(sampleRate);
    rateFactor = rate.rateFactor;
    for (int ch = 0; ch < kChannelCount; ++ch) {
        analysers[ch].SetSampleRate(sampleRate);
        networks[ch].SetSampleRate(rate.baseRate);
        toneFilters[ch].SetBaseRate(rate.baseRate);
        rateConverters[ch].SetRates(sampleRate, rateFactor);
        std::fill(std::begin(pitchProfile[ch]), std::end(pitchProfile[ch]), 0.0);
        wetValue[ch] = 0.0;
        for (TunedDelayLine& line : networks[ch].bank1) {
            line.SetOctave(FirstBankRow());
        }
        for (TunedDelayLine& line : networks[ch].bank1) {
            line.feedback = CombFeedback();
        }
        networks[ch].SetTimeMode(reverbTime);
    }
}

void TidewellProcessor::SetWideVectors(bool on) {
    wideVectors = on && CpuRunsWideVectors();
    for (PitchClassAnalyser& analyser : analysers) {
        analyser.SetWideVectors(wideVectors);
    }
}

void TidewellProcessor::SetStereo(bool on) {
    stereo = on;
    channelCount = stereo ? 2 : 1;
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
}

void TidewellProcessor::SetReverbTime(int mode) {
    reverbTime = mode;
    for (ResonatorNetwork& network : networks) {
        network.SetTimeMode(reverbTime);
    }
}

void TidewellProcessor::ProcessBlock(const double* const* inputs, double* const* outputs,
                                     int frames, bool secondInputMissing) {
    channelCount = stereo ? 2 : 1;
    for (int first = 0; first < frames; first += kPassFrames) {
        const int count = std::min(kPassFrames, frames - first);
        ProcessPass(inputs, first, count, secondInputMissing, outputs);
    }
}

TIDEWELL_WIDE_TARGET void TidewellProcessor::TakeInputsWide(const double* const* inputs, int first,
                                                            int frames, bool secondInputMissing) {
    TakeInputs<true>(inputs, first, frames, secondInputMissing);
}

template <bool wide>
void TidewellProcessor::TakeInputs(const double* const* inputs, int first, int frames,
                                   bool secondInputMissing) {
    const double* in0 = inputs[0] + first;
    const double* in1 = inputs[1] + first;
    channelInputs[0] = passChannels[0];
    channelInputs[1] = passChannels[1];
    if (secondInputMissing != stereo) {
        // Each channel its own input; with "Stereo Switch" off only channel 0 runs.
        const double* second = stereo ? in1 : in0;
        // The host-rate wet path reads each channel's input where the host left it, unless the
        // channels run one after the other: with processing in place the first one's mix would
        // overwrite the second one's input. (Decimating, it reads samples of its own.)
        const bool copy = rateFactor == 1 && !LanesInStep();
        if (!copy) {
            channelInputs[0] = in0;
            channelInputs[1] = second;
        }
        int j = 0;
        if (wide) {
            // Four frames at a time, two frames of lanes to a 256-bit register.
            typedef double Samples4 __attribute__((vector_size(32), aligned(8), may_alias));
            for (; j + 4 <= frames; j += 4) {
                const Samples4 a = *reinterpret_cast<const Samples4*>(in0 + j);
                const Samples4 b = *reinterpret_cast<const Samples4*>(second + j);
                if (copy) {
                    *reinterpret_cast<Samples4*>(passChannels[0] + j) = a;
                    *reinterpret_cast<Samples4*>(passChannels[1] + j) = b;
                }
                *reinterpret_cast<Quad*>(passInputs + j) =
                    __builtin_shufflevector(a, b, 0, 4, 1, 5);
                *reinterpret_cast<Quad*>(passInputs + j + 2) =
                    __builtin_shufflevector(a, b, 2, 6, 3, 7);
            }
        }
        // Two frames at a time: each channel's pair as it is, and the pairs' lanes crossed
        // into one register per frame.
        for (; j + 2 <= frames; j += 2) {
            const SamplePair a = *reinterpret_cast<const SamplePair*>(in0 + j);
            const SamplePair b = *reinterpret_cast<const SamplePair*>(second + j);
            if (copy) {
                *reinterpret_cast<SamplePair*>(passChannels[0] + j) = a;
                *reinterpret_cast<SamplePair*>(passChannels[1] + j) = b;
            }
            passInputs[j] = __builtin_shufflevector(a, b, 0, 2);
            passInputs[j + 1] = __builtin_shufflevector(a, b, 1, 3);
        }
        for (; j < frames; ++j) {
            passInputs[j] = Lanes{in0[j], second[j]};
            if (copy) {
                passChannels[0][j] = in0[j];
                passChannels[1][j] = second[j];
            }
        }
    } else if (secondInputMissing) {
        for (int j = 0; j < frames; ++j) {
            passInputs[j] = Splat(in0[j]);
            passChannels[0][j] = passChannels[1][j] = in0[j];
        }
    } else {
        for (int j = 0; j < frames; ++j) {
            const double e = (in1[j] + in0[j]) * 0.5;
            passInputs[j] = Splat(e);
            passChannels[0][j] = passChannels[1][j] = e;
        }
    }
}

void TidewellProcessor::LoadAnalysisFilters() {
    Biquad* first = analysers[0].InputFilters();
    Biquad* second = analysers[stereo ? 1 : 0].InputFilters();
    for (int i = 0; i < 3; ++i) {
        analysisFilters[i].Load(first[i], second[i]);
    }
    lastSectionStart[0] = analysisFilters[2].w1;
    lastSectionStart[1] = analysisFilters[2].w2;
}

void TidewellProcessor::FinishAnalysisInputs(int frames) {
    // Only the samples the analysers take need the last section's output.
    const LaneBiquad& last = analysisFilters[2];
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

void TidewellProcessor::FilterAnalysisInputs(int frames) {
    LaneBiquad f0 = analysisFilters[0], f1 = analysisFilters[1], f2 = analysisFilters[2];
    for (int j = 0; j < frames; ++j) {
        analysisInputs[j] = f2.Advance(f1.Process(f0.Process(passInputs[j])));
    }
    analysisFilters[0] = f0;
    analysisFilters[1] = f1;
    analysisFilters[2] = f2;
}

void TidewellProcessor::TakeAnalysisInputs(int frames, int analysisAt[kChannelCount]) {
    FinishAnalysisInputs(frames);
    for (int ch = 0; ch < channelCount; ++ch) {
        Biquad* sections = analysers[ch].InputFilters();
        for (int i = 0; i < 3; ++i) {
            analysisFilters[i].Store(ch, sections[i]);
        }
        const double* filtered = reinterpret_cast<const double*>(analysisOutputs) + ch;
        const int at = analysers[ch].TakeFiltered(filtered, 2, frames, pitchProfile[ch]);
        analysisAt[ch] = at;
        if (at >= 0 && at + 1 < frames) {
            analysers[ch].TakeFiltered(filtered + 2 * (at + 1), 2, frames - at - 1,
                                       pitchProfile[ch]);
        }
        profileReady[ch] = at == frames - 1;
    }
}

void TidewellProcessor::SumLineOutputs(const LineOutputs& first, const LineOutputs& second,
                                       int count) {
    // Each channel's sum in line order, two samples at a time, then crossed into the lanes.
    int t = 0;
    for (; t + 2 <= count; t += 2) {
        SamplePair a = SamplePair{0.0, 0.0};
        SamplePair b = SamplePair{0.0, 0.0};
        for (int k = 0; k < ResonatorNetwork::kLineCount; ++k) {
            a = a + *reinterpret_cast<const SamplePair*>(first[k] + t);
            b = b + *reinterpret_cast<const SamplePair*>(second[k] + t);
        }
        lineSums[t] = __builtin_shufflevector(a, b, 0, 2);
        lineSums[t + 1] = __builtin_shufflevector(a, b, 1, 3);
    }
    for (; t < count; ++t) {
        Lanes sum = Splat(0.0);
        for (int k = 0; k < ResonatorNetwork::kLineCount; ++k) {
            sum = sum + Lanes{first[k][t], second[k][t]};
        }
        lineSums[t] = sum;
    }
}

TIDEWELL_WIDE_TARGET void TidewellProcessor::SaturateLineSumsWide(const LineOutputs& first,
                                                                  const LineOutputs& second,
                                                                  int count) {
    // Four samples of each channel's sum at a time; two frames of lanes to a register.
    typedef double Samples4 __attribute__((vector_size(32), aligned(8), may_alias));
    int t = 0;
    for (; t + 4 <= count; t += 4) {
        Samples4 a = Samples4{0.0, 0.0, 0.0, 0.0};
        Samples4 b = Samples4{0.0, 0.0, 0.0, 0.0};
        for (int k = 0; k < ResonatorNetwork::kLineCount; ++k) {
            a = a + *reinterpret_cast<const Samples4*>(first[k] + t);
            b = b + *reinterpret_cast<const Samples4*>(second[k] + t);
        }
        const Quad sa = SoftSaturateQuad(0.25 * a);
        const Quad sb = SoftSaturateQuad(0.25 * b);
        *reinterpret_cast<Quad*>(lineSums + t) = __builtin_shufflevector(sa, sb, 0, 4, 1, 5);
        *reinterpret_cast<Quad*>(lineSums + t + 2) = __builtin_shufflevector(sa, sb, 2, 6, 3, 7);
    }
    for (; t < count; ++t) {
        Lanes sum = Splat(0.0);
        for (int k = 0; k < ResonatorNetwork::kLineCount; ++k) {
            sum = sum + Lanes{first[k][t], second[k][t]};
        }
        lineSums[t] = SoftSaturateLanes(0.25 * sum);
    }
}

bool TidewellProcessor::LanesInStep() const {
    return !stereo ||
           (rateConverters[0].DecimationCounter() == rateConverters[1].DecimationCounter() &&
            (networks[0].TimeMode() >= 1) == (networks[1].TimeMode() >= 1));
}

bool TidewellProcessor::AnalysisWithin(int frames) const {
    for (int ch = 0; ch < channelCount; ++ch) {
        if (analysers[ch].SamplesThroughNextAnalysis() <= frames) {
            return true;
        }
    }
    return false;
}

void TidewellProcessor::ProcessPass(const double* const* inputs, int first, int frames,
                                    bool secondInputMissing, double* const* outputs) {
    int analysisAt[kChannelCount] = {-1, -1};
    double* out0 = outputs[0] + first;
    double* out1 = outputs[1] + first;
    // Both channels in lanes need them in step: the same decimation phase and second-bank
    // mode. (They part only after "Stereo Switch" was off for a number of frames that is not a
    // multiple of the rate factor.)
    const bool inLanes = LanesInStep();
    // Without an analysis in the pass nothing in the wet path waits for the analysers, so their
    // filters can run in one of its loops (the tone filter's at the host rate, the anti-alias
    // filter's when decimating), in the shadow of that loop's recursion.
    const bool fused = inLanes && !AnalysisWithin(frames);
    // Decimating and fused, with each channel on its own input, the anti-alias filter's loop
    // takes the inputs itself: it reads them all before the pass writes any output.
    hostInputs[0] = hostInputs[1] = nullptr;
    if (fused && rateFactor > 1 && secondInputMissing != stereo) {
        hostInputs[0] = inputs[0] + first;
        hostInputs[1] = (stereo ? inputs[1] : inputs[0]) + first;
    } else {
#if TIDEWELL_WIDE_VECTORS
        if (wideVectors) {
            TakeInputsWide(inputs, first, frames, secondInputMissing);
        } else
#endif
        {
            TakeInputs<false>(inputs, first, frames, secondInputMissing);
        }
    }
    LoadAnalysisFilters();
    if (!fused) {
        FilterAnalysisInputs(frames);
        TakeAnalysisInputs(frames, analysisAt);
    }
    if (!stereo) {
        RunWetPathFor<LaneMode::kMono>(frames, analysisAt, out0, out1, fused);
    } else if (inLanes) {
        RunWetPathFor<LaneMode::kBoth>(frames, analysisAt, out0, out1, fused);
    } else {
        RunWetPathFor<LaneMode::kFirstOfTwo>(frames, analysisAt, out0, out1, false);
        RunWetPathFor<LaneMode::kSecondOfTwo>(frames, analysisAt, out0, out1, false);
    }
    if (fused) {
        TakeAnalysisInputs(frames, analysisAt);
    }
}

template <TidewellProcessor::LaneMode mode>
void TidewellProcessor::RunWetPathFor(int frames, const int analysisAt[kChannelCount], double* out0,
                                      double* out1, bool fused) {
    const int ch = mode == LaneMode::kSecondOfTwo ? 1 : 0;
    const bool secondBank = networks[ch].TimeMode() >= 1;
    if (rateFactor > 1) {
        if (secondBank) {
            if (fused) {
                RunWetPathOn<mode, true, true, true>(frames, analysisAt, out0, out1);
            } else {
                RunWetPathOn<mode, true, true, false>(frames, analysisAt, out0, out1);
            }
        } else if (fused) {
            RunWetPathOn<mode, true, false, true>(frames, analysisAt, out0, out1);
        } else {
            RunWetPathOn<mode, true, false, false>(frames, analysisAt, out0, out1);
        }
    } else if (secondBank) {
        if (fused) {
            RunWetPathOn<mode, false, true, true>(frames, analysisAt, out0, out1);
        } else {
            RunWetPathOn<mode, false, true, false>(frames, analysisAt, out0, out1);
        }
    } else if (fused) {
        RunWetPathOn<mode, false, false, true>(frames, analysisAt, out0, out1);
    } else {
        RunWetPathOn<mode, false, false, false>(frames, analysisAt, out0, out1);
    }
}

template <TidewellProcessor::LaneMode mode, bool decimated, bool secondBank, bool fused>
void TidewellProcessor::RunWetPathOn(int frames, const int analysisAt[kChannelCount], double* out0,
                                     double* out1) {
#if TIDEWELL_WIDE_VECTORS
    if (wideVectors) {
        RunWetPathWide<mode, decimated, secondBank, fused>(frames, analysisAt, out0, out1);
        return;
    }
#endif
    RunWetPath<false, mode, decimated, secondBank, fused>(frames, analysisAt, out0, out1);
}

template <TidewellProcessor::LaneMode mode, bool decimated, bool secondBank, bool fused>
TIDEWELL_WIDE_TARGET void TidewellProcessor::RunWetPathWide(int frames,
                                                            const int analysisAt[kChannelCount],
                                                            double* out0, double* out1) {
    RunWetPath<true, mode, decimated, secondBank, fused>(frames, analysisAt, out0, out1);
}

template <bool wide, TidewellProcessor::LaneMode mode, bool decimated, bool secondBank, bool fused>
void TidewellProcessor::RunWetPath(int frames, const int analysisAt[kChannelCount], double* out0,
                                   double* out1) {
    constexpr bool both = mode == LaneMode::kBoth;
    constexpr int kLines = ResonatorNetwork::kLineCount;
    const int c0 = mode == LaneMode::kSecondOfTwo ? 1 : 0;
    const int c1 = both ? 1 : c0;
    ResonatorNetwork& n0 = networks[c0];
    ResonatorNetwork& n1 = networks[c1];
    RateConverter& r0 = rateConverters[c0];
    RateConverter& r1 = rateConverters[c1];

    LaneBiquad highPass, antiAlias, interpolation0, interpolation1;
    highPass.Load(n0.highPass, n1.highPass);
    if (decimated) {
        antiAlias.Load(r0.AntiAliasFilter(), r1.AntiAliasFilter());
        interpolation0.Load(r0.InterpolationFilter(0), r1.InterpolationFilter(0));
        interpolation1.Load(r0.InterpolationFilter(1), r1.InterpolationFilter(1));
    }
    ToneFilterLanes::Newest tone = toneLanes.Begin(toneFilters[c0], toneFilters[c1]);
    const int factor = rateFactor;
    const double scale = factor;
    int counter = r0.DecimationCounter();
    const Lanes bank2Gain = Lanes{n0.Bank2Gain(), n1.Bank2Gain()};
    const double dryGain = 1.0 - mix;
    const double ownWidth = stereoWidth + 0.5;
    const double crossWidth = 0.5 - stereoWidth;
    const double M = masterVolume;
    const double wetGain = mix;
    const double volume = reverbVolume;
    int toneSample = 0;
    Lanes lastWet = Splat(0.0);

    // Writes frame j of the mix from its input lanes e and wet lanes m.
    auto mixFrame = [&](int j, Lanes e, Lanes m) {
        if (mode == LaneMode::kMono) {
            out0[j] = out1[j] = ((dryGain * e + wetGain * m) * M)[0];
            return;
        }
        const Lanes own = (dryGain * e + wetGain * m * ownWidth) * M;
        const Lanes cross = m * wetGain * M * crossWidth;
        if (both) {
            // Lane-wise own + the other lane's cross feed: out0 = own[0] + cross[1] and
            // out1 = own[1] + cross[0] (IEEE addition is commutative).
            const Lanes sides = own + __builtin_shufflevector(cross, cross, 1, 0);
            out0[j] = sides[0];
            out1[j] = sides[1];
        } else if (mode == LaneMode::kFirstOfTwo) {
            out0[j] = own[0];
            out1[j] = cross[0];
        } else {
            out0[j] += cross[0];
            out1[j] += own[0];
        }
    };

    // The mix of frames from .. to - 1, whose wet values start at wet; the wide loops take two
    // stereo frames to a 256-bit register.
    auto mixRange = [&](int from, int to, const Lanes* wet) {
        int j = from;
        if (wide && both) {
            for (; j + 2 <= to; j += 2) {
                const Quad e = *reinterpret_cast<const Quad*>(passInputs + j);
                const Quad m = *reinterpret_cast<const Quad*>(wet + (j - from));
                const Quad own = (dryGain * e + wetGain * m * ownWidth) * M;
                const Quad cross = m * wetGain * M * crossWidth;
                const Quad sides = own + __builtin_shufflevector(cross, cross, 1, 0, 3, 2);
                out0[j] = sides[0];
                out1[j] = sides[1];
                out0[j + 1] = sides[2];
                out1[j + 1] = sides[3];
            }
        }
        for (; j < to; ++j) {
            mixFrame(j, both ? passInputs[j] : Splat(passInputs[j][c0]), wet[j - from]);
        }
    };

    const int at0 = analysisAt[c0];
    const int at1 = both ? analysisAt[1] : -1;
    for (int begin = 0; begin < frames;) {
        // A finished analysis retunes its network before that frame's wet sample.
        if (begin == at0) {
            n0.Retune(pitchProfile[c0], c0);
        }
        if (both && begin == at1) {
            n1.Retune(pitchProfile[1], 1);
        }
        int end = frames;
        if (at0 > begin && at0 < end) {
            end = at0;
        }
        if (at1 > begin && at1 < end) {
            end = at1;
        }

        // The wet path's input samples of the stretch, one array per lane.
        const int counterAtBegin = counter;
        int wetCount = 0;
        const double* x0 = channelInputs[c0] + begin;
        const double* x1 = channelInputs[c1] + begin;
        if (decimated) {
            // Fused: the analysers' input filters run alongside the anti-alias filter.
            LaneBiquad f0 = analysisFilters[0], f1 = analysisFilters[1], f2 = analysisFilters[2];
            const double* const h0 = hostInputs[0];
            const double* const h1 = hostInputs[1];
            for (int j = begin; j < end; ++j) {
                Lanes input;
                if (fused && h0) {
                    input = Lanes{h0[j], h1[j]};
                    passInputs[j] = input;
                } else {
                    input = passInputs[j];
                }
                if (fused) {
                    analysisInputs[j] = f2.Advance(f1.Process(f0.Process(input)));
                }
                // The anti-alias output is needed on one sample in factor: the recursion runs
                // on every sample, the output only where the wet path takes it.
                const Lanes e = both ? input : Splat(input[c0]);
                const Lanes previous = antiAlias.w1;
                const Lanes beforePrevious = antiAlias.w2;
                const Lanes w = antiAlias.Advance(e);
                if (counter >= factor) {
                    counter = 1;
                    const Lanes filtered = antiAlias.Output(w, previous, beforePrevious);
                    wetInputs[0][wetCount] = filtered[0];
                    wetInputs[1][wetCount] = filtered[1];
                    ++wetCount;
                } else {
                    ++counter;
                }
            }
            if (fused) {
                analysisFilters[0] = f0;
                analysisFilters[1] = f1;
                analysisFilters[2] = f2;
            }
            x0 = wetInputs[0];
            x1 = wetInputs[1];
        } else {
            wetCount = end - begin;
        }

        // The first bank, line by line over the stretch; the lines' outputs are summed in line
        // order per sample (with one channel, lane 1 repeats lane 0).
        const int lane1 = both ? 1 : 0;
        // A steady comb leaves its outputs in its buffer, which is read from there.
        LineOutputs outputsAt[kChannelCount];
        for (int k = 0; k < kLines; ++k) {
            outputsAt[0][k] = n0.bank1[k].RunOutputs<wide>(x0, lineOutputs[0][k], wetCount);
            if (both) {
                outputsAt[1][k] = n1.bank1[k].RunOutputs<wide>(x1, lineOutputs[1][k], wetCount);
            }
        }
        // The saturated sums: no state, so a loop of its own that the processor overlaps freely.
        if (wide) {
            SaturateLineSumsWide(outputsAt[0], outputsAt[lane1], wetCount);
        } else {
            SumLineOutputs(outputsAt[0], outputsAt[lane1], wetCount);
            for (int t = 0; t < wetCount; ++t) {
                lineSums[t] = SoftSaturateLanes(0.25 * lineSums[t]);
            }
        }

        if (secondBank) {
            for (int t = 0; t < wetCount; ++t) {
                const Lanes w = highPass.Process(lineSums[t]);
                wetValues[t] = w;
                wetInputs[0][t] = w[0];
                wetInputs[1][t] = w[1];
            }
            for (int k = 0; k < kLines; ++k) {
                RunLine<wide>(n0.bank2[k], wetInputs[0], lineOutputs[0][k], wetCount);
                if (both) {
                    RunLine<wide>(n1.bank2[k], wetInputs[1], lineOutputs[1][k], wetCount);
                }
            }
            for (int t = 0; t < wetCount; ++t) {
                const Lanes y = wetValues[t];
                Lanes total = Splat(0.0);
                for (int k = 0; k < kLines; ++k) {
                    total = total + Lanes{lineOutputs[0][k][t], lineOutputs[lane1][k][t]} + y;
                }
                wetValues[t] = total * bank2Gain;
            }
        }

        // The tone filter's recursion is the chain that sets the pace. Without the second bank
        // the high-pass runs inside its loop, kHighPassLead samples ahead, so that its own
        // recursion overlaps the tone filter's; the stretch's first samples go before. The wide
        // loops sum two samples' feed-forward terms at once and want both inputs earlier.
        constexpr int kHighPassLead = wide ? 4 : 2;
        auto toneInput = [&](int t, Lanes w) {
            lastWet = w;
            toneLanes.SetInput(toneSample + t, w * volume);
        };
        auto highPassAhead = [&](int t) {
            if (!secondBank && t + kHighPassLead < wetCount) {
                toneInput(t + kHighPassLead, highPass.Process(lineSums[t + kHighPassLead]));
            }
        };
        for (int t = 0; t < (secondBank ? wetCount : std::min(kHighPassLead, wetCount)); ++t) {
            toneInput(t, secondBank ? wetValues[t] : highPass.Process(lineSums[t]));
        }
        bool mixedInLoop = false;
        if (fused && !decimated) {
            // The analysers' input filters of the stretch's frames (the stretch is the pass).
            LaneBiquad f0 = analysisFilters[0], f1 = analysisFilters[1], f2 = analysisFilters[2];
            toneLanes.Run<wide>(toneSample, wetCount, tone, wetValues, [&](int t) {
                highPassAhead(t);
                const int j = begin + t;
                analysisInputs[j] = f2.Advance(f1.Process(f0.Process(passInputs[j])));
                // The wide stereo mix fills the loop too, a pair of frames at a time, two frames
                // behind the newest wet value (whose store it would otherwise wait for).
                if (wide && both && (t & 1) && t >= 3) {
                    mixRange(j - 3, j - 1, wetValues + t - 3);
                }
            });
            analysisFilters[0] = f0;
            analysisFilters[1] = f1;
            analysisFilters[2] = f2;
            if (wide && both) {
                // The loop mixed the frames before the last odd t - 1 (none below t = 3).
                const int mixed = wetCount >= 4 ? ((wetCount - 4) & ~1) + 2 : 0;
                mixRange(begin + mixed, end, wetValues + mixed);
                mixedInLoop = true;
            }
        } else if (decimated) {
            // Zero stuffing and interpolation at the host rate: two recursions of their own,
            // which run in the tone filter's loop two wet samples behind it, so that the chains
            // overlap. The stretch's frames are those before its first wet sample is taken,
            // then per wet sample the frame that takes it and the factor - 1 after it.
            int j = begin;
            auto interpolate = [&](Lanes m) {
                hostWet[j++] = interpolation1.Process(interpolation0.Process(m)) * scale;
            };
            for (int local = counterAtBegin; local < factor && j < end; ++local) {
                interpolate(Splat(0.0));
            }
            auto interpolateWet = [&](int k) {
                interpolate(wetValues[k]);
                for (int r = 1; r < factor && j < end; ++r) {
                    interpolate(Splat(0.0));
                }
            };
            toneLanes.Run<wide>(toneSample, wetCount, tone, wetValues, [&](int t) {
                highPassAhead(t);
                if (t >= 2) {
                    interpolateWet(t - 2);
                }
            });
            for (int k = std::max(0, wetCount - 2); k < wetCount; ++k) {
                interpolateWet(k);
            }
            // The mix has no recursion: a loop of its own.
            mixRange(begin, end, hostWet + begin);
        } else {
            toneLanes.Run<wide>(toneSample, wetCount, tone, wetValues, highPassAhead);
        }
        toneSample += wetCount;
        if (!decimated && !mixedInLoop) {
            mixRange(begin, end, wetValues);
        }
        begin = end;
    }

    highPass.Store(0, n0.highPass);
    toneLanes.End(0, toneSample, tone, toneFilters[c0]);
    if (decimated) {
        antiAlias.Store(0, r0.AntiAliasFilter());
        interpolation0.Store(0, r0.InterpolationFilter(0));
        interpolation1.Store(0, r0.InterpolationFilter(1));
    }
    r0.DecimationCounter() = counter;
    if (toneSample > 0) {
        wetValue[c0] = lastWet[0];
    }
    if (both) {
        highPass.Store(1, n1.highPass);
        toneLanes.End(1, toneSample, tone, toneFilters[1]);
        if (decimated) {
            antiAlias.Store(1, r1.AntiAliasFilter());
            interpolation0.Store(1, r1.InterpolationFilter(0));
            interpolation1.Store(1, r1.InterpolationFilter(1));
        }
        r1.DecimationCounter() = counter;
        if (toneSample > 0) {
            wetValue[1] = lastWet[1];
        }
    }
}

} // namespace tidewell
