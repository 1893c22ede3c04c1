#pragma once

#include "engine/TunedDelayLine.h"

namespace tidewell {

// What tests and figures read of a delay line's inner state: its buffers' delays and positions,
// its crossfade's gains and count, its last values. The engine itself reads none of it.
class TunedDelayLineView {
public:
    explicit TunedDelayLineView(const TunedDelayLine& line) : line(line) {}

    int Current() const { return line.current; }
    int Delay(int buffer) const { return line.delays[buffer]; }
    // Delay in samples of a tuning at the line's sample rate.
    int DelayFor(int row, int pitchClass) const { return line.DelayFor(row, pitchClass); }
    int FadeCount() const { return line.fadeCount; }
    int FadeLength() const { return line.fadeLength; }
    double FadeInGain() const { return line.fadeInGain; }
    double FadeOutGain() const { return line.fadeOutGain; }
    double SampleRate() const { return line.sampleRate; }
    bool FeedbackMode() const { return line.feedbackMode; }
    double Output() const { return line.output; }
    // Last value read from a buffer during a fade.
    double Tap(int buffer) const { return line.taps[buffer]; }
    int WritePosition(int buffer) const { return line.buffers[buffer].writePosition; }
    double BufferSample(int buffer, int position) const {
        return line.buffers[buffer].samples[position];
    }

private:
    const TunedDelayLine& line;
};

inline TunedDelayLineView Inspect(const TunedDelayLine& line) {
    return TunedDelayLineView(line);
}

} // namespace tidewell
