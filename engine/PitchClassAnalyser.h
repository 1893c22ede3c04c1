#pragma once

#include "engine/Biquad.h"
#include "engine/ConstantQTransform.h"

namespace tidewell {

// Turns one channel's input into a smoothed, mean-removed 12-value pitch-class profile,
// one analysis every 255 analysis samples (about 0.11 s).
class PitchClassAnalyser {
public:
    static constexpr int kRingLength = 256;
    static constexpr int kSamplesPerAnalysis = 255;

    PitchClassAnalyser();

    // Host rate in Hz: picks the decimation and analysis rate; keeps the ring and counters.
    void SetSampleRate(double rate);
    // Forgets every input taken: filters, ring, counters and profiles as when constructed.
    void ClearHistory();
    // Feeds one host sample; on the sample that completes an analysis, sets ready and writes
    // the profile, otherwise clears ready and leaves profileOut alone.
    void ProcessSample(double x, bool& ready, double profileOut[12]);

    // The same as ProcessSample for a run of samples whose input filters the caller has
    // already run (filtered[j * stride] is sample j's filter output; InputFilters gives the
    // sections). Stops after the sample that completes an analysis and returns its index
    // (the profile is written), or returns -1 after count samples without one.
    int TakeFiltered(const double* filtered, int stride, int count, double profileOut[12]);
    Biquad* InputFilters() { return inputFilters; }
    // Host samples from now through the one that will complete the next analysis.
    int SamplesThroughNextAnalysis() const;
    // Which of the coming samples the ring takes: the first at this index (0 = the next
    // sample), then one every TakenEvery() samples. Only those need the filters' output.
    int NextTakenSample() const {
        return phase == 0 ? 0 : (phase + 1 >= decimation ? 1 : decimation - phase);
    }
    int TakenEvery() const { return decimation > 1 ? decimation : 1; }

    // Whether the transform runs its copy compiled for AVX2 (see ConstantQTransform).
    void SetWideVectors(bool on) { cqt.SetWideVectors(on); }

    int Decimation() const { return decimation; }
    double SampleRate() const { return sampleRate; }
    double AnalysisRate() const { return cqt.AnalysisRate(); }
    const double* Profile() const { return profile; }

private:
    void Analyse();

    double sampleRate = 48000.0;
    int decimation = 20;
    Biquad inputFilters[3];
    double ring[kRingLength] = {};
    int writePos = 0;
    int phase = 0;
    int sinceAnalysis = 0;
    ConstantQTransform cqt;
    double noteLevels[ConstantQTransform::kNoteCount] = {};
    double profile[12] = {};
    double previousProfile[12] = {};
    double fifthWeight = 0.5;
    double thirdWeight = 0.01;
    double smoothing = 0.4;
};

} // namespace tidewell
