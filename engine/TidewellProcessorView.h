#pragma once

#include "engine/TidewellProcessor.h"

namespace tidewell {

// What tests and figures read of a processor's stages: the instruction set its loops run, its
// rates, the channels its last pass ran, and each channel's network and tone filter. The
// processor's owner needs none of it.
class TidewellProcessorView {
public:
    explicit TidewellProcessorView(const TidewellProcessor& processor) : processor(processor) {}

    bool WideVectors() const { return processor.wideVectors; }
    bool WideRegisters() const { return processor.wideRegisters; }
    int RateFactor() const { return processor.rateFactor; }
    double SampleRate() const { return processor.sampleRate; }
    // The channels whose wet path ran in the last pass (after a switch and before any pass:
    // that will run next).
    int ChannelCount() const { return processor.pass.Channels(); }
    const ResonatorNetwork& Network(int ch) const { return processor.networks[ch]; }
    const ToneFilter& Tone(int ch) const { return processor.toneFilters[ch]; }
    const PitchClassAnalyser& Analyser(int ch) const { return processor.analysers[ch]; }

private:
    const TidewellProcessor& processor;
};

inline TidewellProcessorView Inspect(const TidewellProcessor& processor) {
    return TidewellProcessorView(processor);
}

} // namespace tidewell
