#pragma once

#include <cstdint>

namespace tidewell {

// What one delay line sounds: its pitch class and octave row, and during a crossfade the
// tuning it comes from and how far the new tuning has faded in.
struct LineTuning {
    int8_t pitchClass = 0; // 0 = C .. 11 = B; during a crossfade the one fading in
    int8_t row = 0;
    int8_t fromPitchClass = 0; // during a crossfade: the tuning fading out
    int8_t fromRow = 0;
    bool fading = false;
    float fadeIn = 1.0f; // the new tuning's gain, 0 .. 1 (1 when steady)

    bool operator==(const LineTuning& other) const {
        return pitchClass == other.pitchClass && row == other.row && fading == other.fading &&
               fromPitchClass == other.fromPitchClass && fromRow == other.fromRow &&
               fadeIn == other.fadeIn;
    }
};

// One channel's analyser and network as they stand: the newest pitch-class profile and each
// line of both banks now, and the lines as the newest analysis left them.
struct ChannelTuning {
    static constexpr int kLinesPerBank = 4;

    double profile[12] = {};
    LineTuning firstBank[kLinesPerBank];
    LineTuning secondBank[kLinesPerBank];
    // The analyses that retuned the channel since the stream began, and the newest one's frame
    // (counted from the stream's start, at the host rate) with the lines just after its retune.
    int64_t analyses = 0;
    int64_t analysisFrame = -1;
    LineTuning firstBankAtAnalysis[kLinesPerBank];
    LineTuning secondBankAtAnalysis[kLinesPerBank];
};

// The tuning of both channels after a block.
struct TuningSnapshot {
    static constexpr int kChannels = 2;

    ChannelTuning channels[kChannels];
    int channelsRunning = 1;     // 1: channel 0 alone ("Stereo Switch" off)
    bool secondBankRuns = false; // "Reverb Time" on
    bool atRest = true;          // the long silence reached: nothing sounds
    int64_t frames = 0;          // host frames since the stream began
};

} // namespace tidewell
