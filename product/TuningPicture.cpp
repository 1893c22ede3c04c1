/*
 * Reduces a tuning snapshot to the small whole numbers that the display draws. PictureOf picks the
 * screen, finds one peak over the shown channels, scales their profiles against it through Steps,
 * and lets CountLines add up each bank's lines per pitch class. Whatever is not shown keeps the
 * zeros of a fresh picture, so changes in it do not make operator== report a difference.
 */
#include "product/TuningPicture.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace tidewell {

namespace {

// A fraction 0 .. 1 in whole steps; anything not above 0 (NaN too) is none.
uint8_t Steps(double fraction, int steps) {
    if (!(fraction > 0.0)) {
        return 0;
    }
    // The result is at most steps, which therefore has to fit in a uint8_t. A fraction of 0.02 in
    // 26 steps is 0.52 and gives 1.
    return static_cast<uint8_t>(std::lround((fraction < 1.0 ? fraction : 1.0) * steps));
}

// How many of the lines ring at each class, a crossfading line shared between the class it
// fades to and the one it leaves.
void CountLines(const LineTuning (&lines)[ChannelTuning::kLinesPerBank], uint8_t (&lamps)[12]) {
    double count[12] = {};
    for (const LineTuning& line : lines) {
        const double in =
            line.fading ? std::clamp(static_cast<double>(line.fadeIn), 0.0, 1.0) : 1.0;
        // The second modulo folds negative classes into 0 to 11: -1 % 12 is -1, plus 12 is 11.
        count[(line.pitchClass % 12 + 12) % 12] += in;
        if (line.fading) {
            count[(line.fromPitchClass % 12 + 12) % 12] += 1.0 - in;
        }
    }
    for (int c = 0; c < 12; ++c) {
        // 1.25 lines come out as 10, in eighths of a line.
        lamps[c] = Steps(count[c] / ChannelTuning::kLinesPerBank,
                         ChannelTuning::kLinesPerBank * TuningPicture::kLampSteps);
    }
}

} // namespace

bool TuningPicture::operator==(const TuningPicture& other) const {
    return screen == other.screen && std::memcmp(bar, other.bar, sizeof bar) == 0 &&
           std::memcmp(firstLamp, other.firstLamp, sizeof firstLamp) == 0 &&
           std::memcmp(secondLamp, other.secondLamp, sizeof secondLamp) == 0;
}

TuningPicture PictureOf(const TuningSnapshot& snapshot) {
    TuningPicture picture;
    if (snapshot.atRest) {
        return picture;
    }
    const int shown = snapshot.channelsRunning >= 2 ? 2 : 1;
    picture.screen = shown == 2 ? TuningPicture::kStereo : TuningPicture::kMono;
    // Starting at the floor also keeps the divisor below above zero. With a peak of 0.0005 the
    // tallest bar is 13 of 26.
    double peak = TuningPicture::kLevelFloor;
    for (int ch = 0; ch < shown; ++ch) {
        for (const double level : snapshot.channels[ch].profile) {
            peak = level > peak ? level : peak; // NaN never raises it
        }
    }
    for (int ch = 0; ch < shown; ++ch) {
        const ChannelTuning& channel = snapshot.channels[ch];
        for (int c = 0; c < 12; ++c) {
            picture.bar[ch][c] = Steps(channel.profile[c] / peak, TuningPicture::kBarSteps);
        }
        CountLines(channel.firstBank, picture.firstLamp[ch]);
        if (snapshot.secondBankRuns) {
            CountLines(channel.secondBank, picture.secondLamp[ch]);
        }
    }
    return picture;
}

} // namespace tidewell
