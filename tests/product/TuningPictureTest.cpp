/*
 * Checks how a tuning snapshot becomes the picture of bars and lamps on the display. The tests
 * start from the E-major fixture and a picture of it written out by hand. The table of cases then
 * changes snapshot and picture in step and compares them again. The last test is about rounding:
 * changes too small for a pixel or an eighth must leave the picture equal, and a larger fade must
 * move it.
 */
#include "product/TuningPicture.h"
#include "tests/product/TuningFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace tidewell {

namespace {

constexpr int kC = 0, kE = 4, kGSharp = 8, kB = 11;

// The picture of the E-major fixture, class by class.
TuningPicture EMajorPicture() {
    // Bars are measured against the highest level of both channels, 0.12 at the left E, which gets
    // the full 26 pixels. The right B is 0.096 / 0.12 = 0.8 of that, 20.8 pixels, rounded to 21.
    TuningPicture p;
    p.screen = TuningPicture::kStereo;
    p.bar[0][kE] = 26;      // the peak
    p.bar[0][kGSharp] = 13; // half of it
    p.bar[0][kB] = 8;       // 0.3 of 26 pixels, rounded
    p.bar[1][kB] = 21;      // 0.8
    p.bar[1][kE] = 13;
    p.firstLamp[0][kE] = 16; // two lines, in eighths of a line
    p.firstLamp[0][kGSharp] = 8;
    p.firstLamp[0][kB] = 4; // the fading line, half in
    p.firstLamp[0][kC] = 4; // and half out
    p.secondLamp[0][kE] = 16;
    p.secondLamp[0][kGSharp] = 8;
    p.secondLamp[0][kB] = 8;
    // Each array decays to a pointer to its first channel, so lamps[1] writes into channel 1 of
    // the picture itself, not into a copy.
    for (uint8_t(*lamps)[12] : {p.firstLamp, p.secondLamp}) {
        lamps[1][kB] = 16;
        lamps[1][kGSharp] = 8;
        lamps[1][kE] = 8;
    }
    return p;
}

TEST(TuningPicture, ShowsEachClassLevelAgainstThePeakAndCountsTheLinesRingingThere) {
    EXPECT_EQ(PictureOf(EMajorSnapshot()), EMajorPicture());
}

TEST(TuningPicture, WhatItLeavesOutFollowsTheSwitchesAndTheRest) {
    struct Case {
        const char* name;
        std::function<void(TuningSnapshot&)> change;
        std::function<void(TuningPicture&)> expect;
    } cases[] = {
        {"at rest nothing shows, whatever the lines hold",
         [](TuningSnapshot& s) { s.atRest = true; }, [](TuningPicture& p) { p = TuningPicture(); }},
        {"channel 0 alone: channel 1 neither shows nor sets the peak",
         [](TuningSnapshot& s) {
             // The raised level would halve the left bars if channel 1 still counted, so unchanged
             // left bars show that it does not.
             s.channelsRunning = 1;
             s.channels[1].profile[kB] = 0.24;
         },
         [](TuningPicture& p) {
             p.screen = TuningPicture::kMono;
             for (int c = 0; c < 12; ++c) {
                 p.bar[1][c] = p.firstLamp[1][c] = p.secondLamp[1][c] = 0;
             }
         }},
        {"the other channel's peak sets both channels' bars",
         [](TuningSnapshot& s) { s.channels[1].profile[kB] = 0.24; },
         [](TuningPicture& p) {
             // The peak is now 0.24, so the left E falls to 0.12 / 0.24 of 26 pixels, which is 13.
             p.bar[0][kE] = 13;
             p.bar[0][kGSharp] = 7; // 6.5 rounded away from zero
             p.bar[0][kB] = 4;
             p.bar[1][kB] = 26;
             p.bar[1][kE] = 7;
         }},
        {"the second bank shows only while it runs",
         [](TuningSnapshot& s) { s.secondBankRuns = false; },
         [](TuningPicture& p) {
             for (auto& channel : p.secondLamp) {
                 for (uint8_t& lamp : channel) {
                     lamp = 0;
                 }
             }
         }},
        {"a near-silent profile lowers the bars instead of filling them",
         [](TuningSnapshot& s) {
             for (ChannelTuning& channel : s.channels) {
                 for (double& level : channel.profile) {
                     level *= 1e-3 / 0.12 * 0.4; // the peak at 0.4 of the floor
                 }
             }
         },
         [](TuningPicture& p) {
             // The peak is now 0.0004, measured against the floor of 0.001: 0.4 of 26 pixels is
             // 10.4, shown as 10. The right B gets 0.8 of 10.4, 8.32, shown as 8.
             p.bar[0][kE] = 10;
             p.bar[0][kGSharp] = 5;
             p.bar[0][kB] = 3;
             p.bar[1][kB] = 8;
             p.bar[1][kE] = 5;
         }},
        {"a level that is no number shows no bar",
         [](TuningSnapshot& s) { s.channels[0].profile[kGSharp] = std::nan(""); },
         [](TuningPicture& p) { p.bar[0][kGSharp] = 0; }},
        {"a row change at the same class keeps it fully lit",
         [](TuningSnapshot& s) {
             // This line stays at E while its row changes, so the parts fading in and out fall on
             // one class and must still add up to eight eighths.
             LineTuning& line = s.channels[1].firstBank[3];
             line.fading = true;
             line.fromRow = 3;
             line.fadeIn = 0.3f;
         },
         [](TuningPicture&) {}},
    };
    for (const Case& c : cases) {
        // Each case starts from a fresh fixture, so no change carries over to the next.
        TuningSnapshot snapshot = EMajorSnapshot();
        c.change(snapshot);
        TuningPicture expected = EMajorPicture();
        c.expect(expected);
        EXPECT_EQ(PictureOf(snapshot), expected) << c.name;
    }
}

// The display repaints only when the picture changes, so what it cannot show must not change it.
TEST(TuningPicture, ChangesBelowItsStepsLeaveItEqual) {
    const TuningPicture shown = PictureOf(EMajorSnapshot());
    TuningSnapshot same = EMajorSnapshot();
    same.frames += 512;
    same.channels[0].analyses += 1;
    same.channels[0].analysisFrame = 4096;
    // The peak grows to 0.12012, yet the left B still rounds to 8 (7.79) and the right B to 21
    // (20.78).
    same.channels[0].profile[kE] *= 1.001;
    same.channels[1].profile[kE] *= 1.001;
    same.channels[0].firstBank[3].fadeIn = 0.51f; // still four eighths each way
    EXPECT_EQ(PictureOf(same), shown);

    TuningSnapshot faded = EMajorSnapshot();
    // 0.6 of eight eighths is 4.8, shown as 5 at B; the 3.2 left at C show as 3.
    faded.channels[0].firstBank[3].fadeIn = 0.6f;
    const TuningPicture moved = PictureOf(faded);
    EXPECT_NE(moved, shown);
    EXPECT_EQ(moved.firstLamp[0][kB], 5);
    EXPECT_EQ(moved.firstLamp[0][kC], 3);
}

} // namespace

} // namespace tidewell
