/*
 * Builds by hand a tuning state with round numbers, taking each line from SteadyLine and then
 * changing only the fields in which it differs, such as the row or the fade.
 */
#include "tests/product/TuningFixture.h"

namespace tidewell {

namespace {

constexpr int kC = 0, kE = 4, kGSharp = 8, kB = 11;

} // namespace

LineTuning SteadyLine(int pitchClass) {
    LineTuning line;
    // The former class and row equal the present ones, so the line has nothing to fade from.
    line.pitchClass = line.fromPitchClass = static_cast<int8_t>(pitchClass);
    line.row = line.fromRow = 2;
    return line;
}

TuningSnapshot EMajorSnapshot() {
    TuningSnapshot s;
    s.atRest = false;
    s.channelsRunning = 2;
    s.secondBankRuns = true;
    for (ChannelTuning& channel : s.channels) {
        for (double& level : channel.profile) {
            // Classes not set below keep this negative level, under those that are set.
            level = -0.02;
        }
    }
    ChannelTuning& left = s.channels[0];
    left.profile[kE] = 0.12;
    left.profile[kGSharp] = 0.06;
    left.profile[kB] = 0.036;
    left.firstBank[0] = SteadyLine(kE);
    left.firstBank[1] = SteadyLine(kE);
    left.firstBank[2] = SteadyLine(kGSharp);
    left.firstBank[3] = SteadyLine(kB);
    left.firstBank[3].fading = true;
    left.firstBank[3].fromPitchClass = kC;
    left.firstBank[3].fadeIn = 0.5f;
    const int leftSecond[4] = {kE, kE, kGSharp, kB};
    ChannelTuning& right = s.channels[1];
    right.profile[kB] = 0.096;
    right.profile[kE] = 0.06;
    const int rightLines[4] = {kB, kB, kGSharp, kE};
    for (int k = 0; k < ChannelTuning::kLinesPerBank; ++k) {
        left.secondBank[k] = SteadyLine(leftSecond[k]);
        // Both rows move together; changing row alone would leave a line that seems to come from
        // row 2.
        left.secondBank[k].row = left.secondBank[k].fromRow = 1;
        right.firstBank[k] = SteadyLine(rightLines[k]);
        right.secondBank[k] = SteadyLine(rightLines[k]);
        right.secondBank[k].row = right.secondBank[k].fromRow = 1;
    }
    return s;
}

} // namespace tidewell
