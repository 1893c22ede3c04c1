#include "engine/TidewellProcessor.h"

#include <algorithm>

#include "engine/RateTable.h"
#include "engine/SoftSaturate.h"

namespace {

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
        std::copy(inputs[0] + first, inputs[0] + first + count, passInputs[0]);
        std::copy(inputs[1] + first, inputs[1] + first + count, passInputs[1]);
        ProcessPass(first, count, secondInputMissing, outputs);
    }
}

double TidewellProcessor::WetSample(int ch, double h) {
    ResonatorNetwork& network = networks[ch];
    double sum = 0.0;
    for (TunedDelayLine& line : network.bank1) {
        sum += line.Process(h);
    }
    double w = SoftSaturate(0.25 * sum);
    w = network.highPass.Process(w);
    if (network.TimeMode() >= 1) {
        const double y = w;
        double total = 0.0;
        for (TunedDelayLine& line : network.bank2) {
            total = total + line.Process(y) + y;
        }
        w = total * network.Bank2Gain();
    }
    wetValue[ch] = w;
    return toneFilters[ch].Process(w * reverbVolume);
}

void TidewellProcessor::ProcessPass(int first, int frames, bool secondInputMissing,
                                    double* const* outputs) {
    const double M = masterVolume;
    const double W = stereoWidth;
    for (int ch = 0; ch < channelCount; ++ch) {
        double* out0 = outputs[0] + first;
        double* out1 = outputs[1] + first;
        for (int j = 0; j < frames; ++j) {
            double e;
            if (secondInputMissing != stereo) {
                e = passInputs[ch][j];
            } else if (secondInputMissing) {
                e = passInputs[0][j];
            } else {
                e = (passInputs[1][j] + passInputs[0][j]) * 0.5;
            }

            analysers[ch].ProcessSample(e, profileReady[ch], pitchProfile[ch]);
            if (profileReady[ch]) {
                networks[ch].Retune(pitchProfile[ch], ch);
            }

            RateConverter& converter = rateConverters[ch];
            const double h = converter.AntiAlias(e);
            const double m =
                converter.Interpolate(converter.TakeWetSample() ? WetSample(ch, h) : 0.0);

            const double dry = e;
            const double wet = m;
            if (!stereo) {
                out0[j] = out1[j] = ((1.0 - mix) * dry + mix * wet) * M;
            } else if (ch == 0) {
                out0[j] = ((1.0 - mix) * dry + mix * wet * (W + 0.5)) * M;
                out1[j] = wet * mix * M * (0.5 - W);
            } else {
                out0[j] += wet * mix * M * (0.5 - W);
                out1[j] += ((1.0 - mix) * dry + mix * wet * (W + 0.5)) * M;
            }
        }
    }
}
