#include "engine/PitchClassAnalyser.h"

#include <algorithm>
#include <iterator>

#include "engine/RateTable.h"

namespace tidewell {

namespace {

constexpr double kInputCutOff = 900.0;

} // namespace

PitchClassAnalyser::PitchClassAnalyser() {
    for (Biquad& filter : inputFilters) {
        filter.DesignLowPass(kInputCutOff, sampleRate);
    }
}

void PitchClassAnalyser::SetSampleRate(double rate) {
    sampleRate = rate;
    for (Biquad& filter : inputFilters) {
        filter.DesignLowPass(kInputCutOff, rate);
    }
    double analysisRate = 2400.0;
    switch (TruncateRate(rate)) {
    case 44100:
        decimation = 20;
        analysisRate = 2205.0;
        break;
    case 48000:
        decimation = 20;
        break;
    case 88200:
        decimation = 40;
        analysisRate = 2205.0;
        break;
    case 96000:
        decimation = 40;
        break;
    case 192000:
        decimation = 80;
        break;
    case 384000:
        decimation = 160;
        break;
    default:
        break; // decimation unchanged
    }
    cqt.SetAnalysisRate(analysisRate);
}

void PitchClassAnalyser::ClearHistory() {
    for (Biquad& filter : inputFilters) {
        filter.w0 = filter.w1 = filter.w2 = 0.0;
    }
    std::fill(std::begin(ring), std::end(ring), 0.0);
    writePos = phase = sinceAnalysis = 0;
    std::fill(std::begin(noteLevels), std::end(noteLevels), 0.0);
    std::fill(std::begin(profile), std::end(profile), 0.0);
    std::fill(std::begin(previousProfile), std::end(previousProfile), 0.0);
}

void PitchClassAnalyser::ProcessSample(double x, bool& ready, double profileOut[12]) {
    const double y = inputFilters[2].Process(inputFilters[1].Process(inputFilters[0].Process(x)));
    if (phase == 0) {
        ring[writePos] = y;
        ++writePos;
        ++sinceAnalysis;
    }
    if (++phase >= decimation) {
        phase = 0;
    }
    if (writePos >= kRingLength) {
        writePos = 0;
    }
    if (sinceAnalysis < kSamplesPerAnalysis) {
        ready = false;
        return;
    }
    ready = true;
    sinceAnalysis = 0;
    Analyse();
    for (int i = 0; i < 12; ++i) {
        profileOut[i] = profile[i];
    }
}

int PitchClassAnalyser::TakeFiltered(const double* filtered, int stride, int count,
                                     double profileOut[12]) {
    // Only the samples taken into the ring (phase 0) change anything but the phase: the first
    // one comes when the phase next wraps, the others follow every decimation samples.
    const int step = TakenEvery();
    const int phaseAfterTaking = step > 1 ? 1 : 0;
    int j = NextTakenSample();
    if (j >= count) {
        // Phase 0 when the next chunk's first sample is the one taken.
        phase = j == count ? 0 : phase + count;
        return -1;
    }
    for (;; j += step) {
        ring[writePos] = filtered[j * stride];
        writePos = writePos + 1 < kRingLength ? writePos + 1 : 0;
        if (++sinceAnalysis >= kSamplesPerAnalysis) {
            sinceAnalysis = 0;
            phase = phaseAfterTaking;
            Analyse();
            for (int i = 0; i < 12; ++i) {
                profileOut[i] = profile[i];
            }
            return j;
        }
        if (j + step >= count) {
            break;
        }
    }
    // Samples since the last one taken; a full step means the next chunk starts with a take.
    const int sinceTaken = count - j;
    phase = sinceTaken < step ? sinceTaken : 0;
    return -1;
}

int PitchClassAnalyser::SamplesThroughNextAnalysis() const {
    // The steps of TakeFiltered counted ahead: the next sample taken into the ring, then one
    // every decimation samples until the count of taken samples reaches an analysis.
    const int first = NextTakenSample();
    const int step = TakenEvery();
    const int taken = kSamplesPerAnalysis - sinceAnalysis;
    return first + (taken > 1 ? taken - 1 : 0) * step + 1;
}

void PitchClassAnalyser::Analyse() {
    // The frame starts with the newest sample, followed by the oldest through the second newest;
    // the transform writes all 60 levels.
    cqt.AnalyseRing(ring, (writePos + kRingLength - 1) % kRingLength, noteLevels);

    for (double& value : profile) {
        value = 0.0;
    }
    for (int n = 0; n < ConstantQTransform::kNoteCount; ++n) {
        profile[n % 12] += noteLevels[n];
    }
    // In place: later classes see the already reinforced values of earlier ones.
    for (int n = 0; n < 12; ++n) {
        profile[n] += fifthWeight * profile[(n + 7) % 12];
        profile[n] += thirdWeight * profile[(n + 4) % 12];
    }
    double sum = 0.0;
    for (double value : profile) {
        sum += value;
    }
    const double mean = sum / 12.0;
    for (double& value : profile) {
        value -= mean;
    }
    for (int i = 0; i < 12; ++i) {
        profile[i] = (1.0 - smoothing) * profile[i] + smoothing * previousProfile[i];
        previousProfile[i] = profile[i];
    }
}

} // namespace tidewell
