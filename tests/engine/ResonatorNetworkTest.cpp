/*
 * Checks how a network of two banks of four delay lines follows pitch profiles and time modes. A
 * retune picks a recorded note for each line, but a line that is still crossfading takes it up
 * only when that fade ends, so record and sounding note are checked separately. Fades advance only
 * as lines are processed, which is why most tests start from a settled network and the others use
 * a fresh one to catch lines in mid-fade.
 */
#include "engine/ResonatorNetwork.h"
#include "engine/TunedDelayLineView.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include <gtest/gtest.h>

namespace tidewell {

namespace {

// A network prepared at 48000 Hz whose construction-time fades have all finished.
std::unique_ptr<ResonatorNetwork> SettledNetwork(int timeMode = 0) {
    auto network = std::make_unique<ResonatorNetwork>();
    network->SetSampleRate(48000.0);
    // Set before the loop, so that the rows it records for lines still fading are also taken up
    // and faded in before the network is returned.
    network->SetTimeMode(timeMode);
    // Fades recorded during the construction-time fades run after them.
    for (bool fading = true; fading;) {
        // Each round processes every line of both banks once, and the loop ends only after a round
        // in which none is fading. The short-circuit below skips just the query, not the
        // processing.
        fading = false;
        for (TunedDelayLine& line : network->bank1) {
            line.Process(0.0);
            fading = fading || line.Fading();
        }
        for (TunedDelayLine& line : network->bank2) {
            line.Process(0.0);
            fading = fading || line.Fading();
        }
    }
    return network;
}

// A profile that is positive only at the given pitch classes.
struct Profile {
    double values[12];
    explicit Profile(std::initializer_list<int> present) {
        for (double& v : values) {
            // Negative rather than 0, which the silent profile further down covers; both count as
            // not present.
            v = -0.1;
        }
        for (int pc : present) {
            values[pc] = 0.5;
        }
    }
};

TEST(ResonatorNetwork, AllLinesStartOnCWhileTheRecordsSayCToDSharp) {
    ResonatorNetwork network;
    network.SetSampleRate(48000.0);
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(network.bank1[k].Note(), 0);
        EXPECT_EQ(network.bank2[k].Note(), 0);
        EXPECT_EQ(network.RecordedNote(k), k);
        EXPECT_TRUE(Inspect(network.bank2[k]).FeedbackMode() == false);
        EXPECT_EQ(Inspect(network.bank1[k]).Delay(0), 366);
    }
}

TEST(ResonatorNetwork, RetuneSearchesUpwardOnChannelZeroAndDownwardOnChannelOne) {
    const Profile profile({4, 9});
    auto left = SettledNetwork();
    auto right = SettledNetwork();
    left->Retune(profile.values, 0);
    right->Retune(profile.values, 1);
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(left->RecordedNote(k), 4) << k;  // from C, C#, D, D# upward the first is E
        EXPECT_EQ(right->RecordedNote(k), 9) << k; // downward through B, A#: A
        EXPECT_EQ(left->bank1[k].Note(), 4);
        EXPECT_EQ(right->bank1[k].Note(), 9);
        EXPECT_FALSE(left->Pending(k));
    }
}

TEST(ResonatorNetwork, LinesOnPresentClassesStayAndOthersMoveToTheNextPresentOne) {
    auto network = SettledNetwork();
    const Profile first({0, 7}); // line 0 (C) stays; 1, 2, 3 go up to G
    network->Retune(first.values, 0);
    EXPECT_EQ(network->RecordedNote(0), 0);
    EXPECT_EQ(network->RecordedNote(1), 7);
    EXPECT_EQ(network->RecordedNote(3), 7);
    // Fading is the sign that a line was retuned, which works only because the network was settled
    // first.
    EXPECT_FALSE(network->bank1[0].Fading()) << "a line that stays is not retuned";
    EXPECT_TRUE(network->bank1[1].Fading());
}

TEST(ResonatorNetwork, ProfileWithoutPresentClassesLeavesLinesPending) {
    auto network = SettledNetwork();
    double silence[12] = {};
    network->Retune(silence, 0);
    for (int k = 0; k < 4; ++k) {
        EXPECT_TRUE(network->Pending(k));
        // The record is kept, so the next profile is searched from the same starting note.
        EXPECT_EQ(network->RecordedNote(k), k);
        EXPECT_FALSE(network->bank1[k].Fading());
    }
    const Profile later({5});
    // With a single class present the search ends on it in either direction, so the channel does
    // not affect the result.
    network->Retune(later.values, 1);
    for (int k = 0; k < 4; ++k) {
        EXPECT_FALSE(network->Pending(k));
        EXPECT_EQ(network->RecordedNote(k), 5);
    }
}

TEST(ResonatorNetwork, RetuneDuringAFadeLandsWhenTheFadeEnds) {
    ResonatorNetwork network; // construction leaves every line fading
    network.SetSampleRate(48000.0);
    const Profile profile({6});
    network.Retune(profile.values, 0);
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(network.RecordedNote(k), 6);
        // The record moves at once, while the line keeps its old note until its fade is over.
        EXPECT_EQ(network.bank1[k].Note(), 0);
    }
    // Runs bank 1 for exactly one fade, so the checks below see the moment at which the waiting
    // note is taken up and its own fade has just begun.
    for (int n = 0; n < Inspect(network.bank1[0]).FadeLength(); ++n) {
        for (TunedDelayLine& line : network.bank1) {
            line.Process(0.0);
        }
    }
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(network.bank1[k].Note(), 6) << k;
        EXPECT_TRUE(network.bank1[k].Fading()) << k;
    }
}

TEST(ResonatorNetwork, SilencedSecondBankPlaysNothingItHeld) {
    auto network = SettledNetwork(3);
    // Puts an impulse into each line every 97 samples, 73 in all, so that sound is spread along
    // the lines before they are silenced.
    for (int n = 0; n < 7000; ++n) {
        for (TunedDelayLine& line : network->bank2) {
            line.Process(n % 97 == 0 ? 1.0 : 0.0);
        }
    }
    network->SilenceSecondBank();
    network->SetTimeMode(2);
    double peak = 0.0;
    // Longer than the 22400-sample fade of a settled line at this rate, so the output is also
    // heard after the crossfade.
    for (int n = 0; n < 30000; ++n) {
        for (TunedDelayLine& line : network->bank2) {
            peak = std::max(peak, std::fabs(line.Process(0.0)));
        }
    }
    // Exactly 0, because the input is silent and any remnant, however small, would have to come
    // from what the lines held before.
    EXPECT_EQ(peak, 0.0);
}

TEST(ResonatorNetwork, SecondBankFollowsRetunesOnlyWhileATimeModeIsOn) {
    const Profile profile({2});
    auto off = SettledNetwork(0);
    off->Retune(profile.values, 0);
    // With the mode at 0 only the first bank is retuned; the second stays on C.
    EXPECT_EQ(off->bank2[0].Note(), 0);
    auto on = SettledNetwork(3);
    on->Retune(profile.values, 0);
    EXPECT_EQ(on->bank2[0].Note(), 2);
}

TEST(ResonatorNetwork, TimeModesSetSecondBankRowsAndGain) {
    const struct {
        int mode;
        int rows[4];
        double gain;
    } cases[] = {{0, {0, 0, 0, 0}, 1.0},
                 {1, {0, 0, 0, 0}, 5.0 / 28.0},
                 {2, {5, 5, 0, 0}, 5.0 / 28.0},
                 {3, {6, 5, 0, 0}, 5.0 / 28.0},
                 {4, {6, 6, 5, 0}, 5.0 / 28.0}};
    for (const auto& c : cases) {
        auto network = SettledNetwork();
        network->SetTimeMode(c.mode);
        EXPECT_EQ(network->TimeMode(), c.mode);
        EXPECT_DOUBLE_EQ(network->Bank2Gain(), c.gain) << c.mode;
        for (int k = 0; k < 4; ++k) {
            EXPECT_EQ(network->bank2[k].Octave(), c.rows[k]) << c.mode << " line " << k;
            // Mode 1 leaves all rows at 0 and still has to start a fade, so the fade follows the
            // mode change and not a change of row. Mode 0 is left out because the network is
            // already in it.
            if (c.mode > 0) {
                EXPECT_TRUE(network->bank2[k].Fading()) << "settled lines crossfade to the row";
            }
        }
    }
    EXPECT_EQ(Inspect(SettledNetwork()->bank2[0]).FadeLength(), 22400);
}

TEST(ResonatorNetwork, SecondBankLinesStillFadingKeepTheirDelaysOnAModeChange) {
    ResonatorNetwork network; // bank 2 never ran, so its construction fades are pending
    network.SetSampleRate(48000.0);
    // Read through the current slot, before and after, because a line holds more than one delay
    // while it crossfades.
    const int before = Inspect(network.bank2[0]).Delay(Inspect(network.bank2[0]).Current());
    network.SetTimeMode(2);
    // The new row is reported at once, although the delay being played stays as it was until the
    // running fade ends.
    EXPECT_EQ(network.bank2[0].Octave(), 5);
    EXPECT_EQ(Inspect(network.bank2[0]).Delay(Inspect(network.bank2[0]).Current()), before);
}

} // namespace

} // namespace tidewell
