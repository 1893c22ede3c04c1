/*
 * Exercises TunedDelayLine as a comb and as a plain delay, reading its inner state through Inspect
 * and TunedDelayLineView. Many of the tests start from SettledLine, so that no fade is running
 * when they retune the line or feed it an impulse. They then step it with Process and check
 * delays, gains or outputs at chosen samples. The longest test drives two equally prepared lines
 * with the same random events, one through Process and one through the block methods, and compares
 * outputs and state bit for bit after each chunk.
 */
#include "engine/TunedDelayLine.h"
#include "engine/TunedDelayLineView.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/CpuFeatures.h"

namespace tidewell {

namespace {

// A line prepared for a rate, with the fade that its construction-time tuning left finished.
std::unique_ptr<TunedDelayLine> SettledLine(double rate, bool comb, int row) {
    auto line = std::make_unique<TunedDelayLine>();
    line->SetOctave(row);
    line->Prepare(rate, comb);
    while (line->Fading()) {
        line->Process(0.0);
    }
    return line;
}

// The delay is rate divided by note frequency with the fraction cut off, not rounded: row 6, class
// 0 at 48 kHz is about 5870.98 samples and must give 5870. The rows aren't in order of pitch
// throughout: row 5 has about twice the delay of row 0, and row 6 about four times.
TEST(TunedDelayLine, DelaysArePeriodsOfNotesInWholeSamples) {
    const struct {
        double rate;
        int row, pitchClass, delay;
    } cases[] = {{48000, 2, 0, 366},  {48000, 0, 0, 1467}, {48000, 4, 11, 48}, {48000, 5, 0, 2935},
                 {48000, 6, 0, 5870}, {44100, 4, 11, 44},  {44100, 6, 0, 5393}};
    for (const auto& c : cases) {
        TunedDelayLine line;
        line.Prepare(c.rate, true);
        EXPECT_EQ(Inspect(line).DelayFor(c.row, c.pitchClass), c.delay)
            << c.rate << " row " << c.row << " class " << c.pitchClass;
    }
}

// Because the fraction is cut off, a quotient within rounding error of a whole number could move a
// delay by one sample after a tiny change in a frequency. Keeping each quotient at least 1e-6 away
// from whole numbers rules that out for these two rates.
TEST(TunedDelayLine, NoDelayLiesCloseEnoughToAWholeSampleForTableRoundingToMatter) {
    for (double rate : {44100.0, 48000.0}) {
        for (int row = 0; row < TunedDelayLine::kRowCount; ++row) {
            for (int pc = 0; pc < 12; ++pc) {
                const double samples = rate / TunedDelayLine::NoteFrequency(row, pc);
                const double fraction = samples - std::floor(samples);
                EXPECT_GT(fraction, 1e-6) << rate << " " << row << " " << pc;
                EXPECT_LT(fraction, 1.0 - 1e-6) << rate << " " << row << " " << pc;
                // The delay also has to fit in the buffer, which bounds how low a row may go.
                EXPECT_LT(samples, TunedDelayLine::kBufferLength);
            }
        }
    }
}

// The impulse returns after exactly one delay, scaled by the feedback each time round: 1 at sample
// 0, 0.5 at 91, 0.25 at 182. Powers of two are exact in binary, so the outputs can be compared
// without a tolerance.
TEST(TunedDelayLine, CombRepeatsAnImpulseEveryDelayWithFeedback) {
    auto line = SettledLine(48000.0, true, 4); // row 4, C: 48000 / 523.2512 -> 91 samples
    line->SetFeedback(0.5);
    const int delay = Inspect(*line).Delay(Inspect(*line).Current());
    ASSERT_EQ(delay, 91);
    std::vector<double> out;
    for (int n = 0; n < 3 * delay + 1; ++n) {
        out.push_back(line->Process(n == 0 ? 1.0 : 0.0));
    }
    EXPECT_EQ(out[0], 1.0);
    EXPECT_EQ(out[delay], 0.5);
    EXPECT_EQ(out[2 * delay], 0.25);
    EXPECT_EQ(out[delay - 1], 0.0);
}

// In plain mode the sample just written already counts as one sample of delay, so an impulse at 0
// with a delay of 91 comes out at sample 90. The neighbours on both sides are checked too, which
// pins the position to the sample.
TEST(TunedDelayLine, PlainDelayReturnsTheInputOfDelayMinusOneSamplesEarlier) {
    auto line = SettledLine(48000.0, false, 4);
    const int delay = Inspect(*line).Delay(Inspect(*line).Current());
    std::vector<double> out;
    for (int n = 0; n < delay + 1; ++n) {
        out.push_back(line->Process(n == 0 ? 1.0 : 0.0));
    }
    EXPECT_EQ(out[delay - 1], 1.0);
    EXPECT_EQ(out[delay - 2], 0.0);
    EXPECT_EQ(out[delay], 0.0);
}

// Comparing bit patterns is stricter than ==, which takes 0.0 and -0.0 as equal, and it also lets
// two identical NaNs match.
std::uint64_t Bits(double x) {
    std::uint64_t bits;
    std::memcpy(&bits, &x, sizeof bits);
    return bits;
}

// Every member that Run must leave as Process would, compared bit for bit.
testing::AssertionResult SameState(const TunedDelayLine& a, const TunedDelayLine& b) {
    // The integers and flags are widened to double so that one table serves them all. Values this
    // small convert exactly, so the bit comparison still holds for them.
    const TunedDelayLineView va(a);
    const TunedDelayLineView vb(b);
    const struct {
        const char* name;
        double a, b;
    } values[] = {
        {"output", va.Output(), vb.Output()},
        {"fade-in gain", va.FadeInGain(), vb.FadeInGain()},
        {"fade-out gain", va.FadeOutGain(), vb.FadeOutGain()},
        {"tap 0", va.Tap(0), vb.Tap(0)},
        {"tap 1", va.Tap(1), vb.Tap(1)},
        {"fading", double(a.Fading()), double(b.Fading())},
        {"fade count", double(va.FadeCount()), double(vb.FadeCount())},
        {"current", double(va.Current()), double(vb.Current())},
        {"write position 0", double(va.WritePosition(0)), double(vb.WritePosition(0))},
        {"write position 1", double(va.WritePosition(1)), double(vb.WritePosition(1))},
    };
    for (const auto& v : values) {
        if (Bits(v.a) != Bits(v.b)) {
            return testing::AssertionFailure() << v.name << " " << v.a << " != " << v.b;
        }
    }
    // The whole of both buffers is compared, not just the part that the present delay reads,
    // because a later retuning to a longer delay could bring a difference elsewhere into the
    // output.
    for (int buffer = 0; buffer < 2; ++buffer) {
        for (int i = 0; i < TunedDelayLine::kBufferLength; ++i) {
            if (Bits(va.BufferSample(buffer, i)) != Bits(vb.BufferSample(buffer, i))) {
                return testing::AssertionFailure() << "buffer " << buffer << " sample " << i;
            }
        }
    }
    return testing::AssertionSuccess();
}

// Runs of any length, including none and single samples, across wraps of both buffers, fades
// that start, end and change rows inside a run, and delays down to one sample (at 1500 Hz the
// delays are 1..183 samples).
TEST(TunedDelayLine, RunLeavesOutputsAndEveryMemberAsSampleBySampleProcessingWould) {
    const struct {
        const char* name;
        double rate;
        bool comb;
        bool inPlace;
    } cases[] = {
        {"comb 48k", 48000, true, false},
        {"plain 48k", 48000, false, false},
        {"comb short delays", 1500, true, false},
        {"plain short delays", 1500, false, false},
        {"comb 48k in place", 48000, true, true},
        {"plain short delays in place", 1500, false, true},
    };
    // Both copies of the runs: the baseline one and, where the processor has them, the one
    // compiled for 256-bit vectors.
    // located: through RunOutputs, which may leave a steady comb's outputs in its buffer.
    for (const bool located : {false, true})
        for (const bool wide : {false, true})
            for (const auto& c : cases) {
                // Running the wide copy on a processor without those instructions would end the
                // test program.
                if (wide && !CpuRunsWideVectors()) {
                    continue;
                }
                SCOPED_TRACE(std::string(c.name) + (wide ? ", wide" : "") +
                             (located ? ", located" : ""));
                // The fixed seed gives each variant of a case the same events, chunk lengths and
                // signal, so a failing chunk number can be reproduced.
                std::mt19937 random(7);
                std::uniform_real_distribution<double> signal(-1.0, 1.0);
                auto stepped = std::make_unique<TunedDelayLine>();
                auto run = std::make_unique<TunedDelayLine>();
                for (TunedDelayLine* line : {stepped.get(), run.get()}) {
                    line->Prepare(c.rate, c.comb);
                    line->SetFeedback(0.98);
                    line->SetOctave(4);
                }
                std::vector<double> x(256), expected(256), out(256);
                long done = 0;
                for (int chunk = 0; done < 300000; ++chunk) {
                    // Out of 100 draws, 8 retune the pitch class, 3 change the row, 2 change the
                    // feedback and the other 87 leave the settings alone. Both lines must receive
                    // each event before the chunk, or their states would part for reasons
                    // unrelated to the block methods.
                    const int event = static_cast<int>(random() % 100);
                    if (event < 8) {
                        const int pitchClass = static_cast<int>(random() % 12);
                        stepped->RetuneTo(pitchClass);
                        run->RetuneTo(pitchClass);
                    } else if (event < 11) {
                        const int row = static_cast<int>(random() % TunedDelayLine::kRowCount);
                        stepped->SetOctave(row);
                        run->SetOctave(row);
                    } else if (event < 13) {
                        // Maps the signal's range of -1 to 1 onto feedback from 0.5 up to 0.999,
                        // so the comb stays below unity gain and its ring can't grow without
                        // bound.
                        const double feedback = 0.5 + 0.499 * (signal(random) + 1.0) / 2.0;
                        stepped->SetFeedback(feedback);
                        run->SetFeedback(feedback);
                    }
                    // About half the chunks have 0 to 3 samples and the others 0 to 256, which is
                    // the most the vectors hold. An empty chunk leaves done where it was, but its
                    // state is still compared.
                    const int count =
                        static_cast<int>(random() % 2 ? random() % 4 : random() % 257);
                    for (int t = 0; t < count; ++t) {
                        x[t] = signal(random);
                        expected[t] = stepped->Process(x[t]);
                    }
                    // Copying the input into out first makes the block method read and overwrite
                    // the same array.
                    if (c.inPlace) {
                        out = x;
                    }
                    const double* in = c.inPlace ? out.data() : x.data();
                    // RunOutputs returns where the outputs lie, which need not be out, so the
                    // comparison below goes through this pointer.
                    const double* outputs = out.data();
                    if (located) {
                        outputs = wide ? run->RunOutputs<true>(in, out.data(), count)
                                       : run->RunOutputs<false>(in, out.data(), count);
                    } else if (wide) {
                        run->RunWide(in, out.data(), count);
                    } else {
                        run->Run(in, out.data(), count);
                    }
                    for (int t = 0; t < count; ++t) {
                        ASSERT_EQ(Bits(outputs[t]), Bits(expected[t]))
                            << "chunk " << chunk << " sample " << t << " of " << count;
                    }
                    // Checking the state after each chunk catches a difference where it arises,
                    // perhaps thousands of samples before it would be heard.
                    ASSERT_TRUE(SameState(*stepped, *run)) << "after chunk " << chunk;
                    done += count;
                }
            }
}

// A fade has fixed proportions scaled by row. The fade-out covers the first 1200 of 1400 units,
// and the fade-in waits 400 and then takes 1000. At 400 the fade-out gain is 1 - 400/1200 = 2/3,
// and at 1200 the fade-in gain is 800/1000 = 0.8. Row 2 has scale 4, so its checks fall at samples
// 1600 and 4800.
TEST(TunedDelayLine, CrossfadeLengthsAndShapesFollowTheRow) {
    const struct {
        int row, length;
    } cases[] = {{4, 1400}, {3, 2800}, {2, 5600}, {1, 11200}, {0, 22400}, {5, 22400}, {6, 22400}};
    for (const auto& c : cases) {
        auto line = SettledLine(48000.0, true, c.row);
        line->RetuneTo(7);
        ASSERT_TRUE(line->Fading());
        const int scale = c.length / 1400;
        int n = 0;
        while (line->Fading()) {
            // The gains are read before sample n is processed, so they're the ones which that
            // sample will use.
            if (n == scale * 400) {
                EXPECT_NEAR(Inspect(*line).FadeInGain(), 0.0, 1e-12) << "fade-in still silent";
                EXPECT_NEAR(Inspect(*line).FadeOutGain(), 2.0 / 3.0, 1e-9);
            }
            if (n == scale * 1200) {
                EXPECT_NEAR(Inspect(*line).FadeOutGain(), 0.0, 1e-9) << "fade-out complete";
                EXPECT_NEAR(Inspect(*line).FadeInGain(), 0.8, 1e-9);
            }
            line->Process(0.0);
            ++n;
        }
        EXPECT_EQ(n, c.length) << "row " << c.row;
        // Midway the gains carry the rounding of many small steps and need a tolerance, but at the
        // end they must be exactly 1 and 0.
        EXPECT_EQ(Inspect(*line).FadeInGain(), 1.0);
        EXPECT_EQ(Inspect(*line).FadeOutGain(), 0.0);
        EXPECT_EQ(line->Note(), 7);
    }
}

TEST(TunedDelayLine, ATuningRecordedDuringAFadeLandsWhenTheFadeEnds) {
    auto line = SettledLine(48000.0, true, 2);
    line->RetuneTo(4);
    // Remembered to show first that the requests below leave this delay alone, and later that the
    // same buffer becomes the one fading out.
    const int fadedInDelay = Inspect(*line).Delay(Inspect(*line).Current());
    line->RetuneTo(9);  // recorded: a fade runs
    line->SetOctave(0); // recorded as well
    EXPECT_EQ(line->Note(), 4);
    EXPECT_EQ(line->RecordedNote(), 9);
    EXPECT_EQ(Inspect(*line).Delay(Inspect(*line).Current()), fadedInDelay);
    EXPECT_EQ(Inspect(*line).FadeLength(), 5600) << "the running fade keeps its length";
    // Counts samples instead of waiting for Fading to turn false: the recorded tuning starts its
    // own fade on the sample that ends this one, so the flag doesn't drop in between.
    int n = 0;
    for (; n < 5600; ++n) {
        line->Process(0.0);
    }
    // The next sample is the first of a crossfade to the recorded tuning.
    ASSERT_TRUE(line->Fading());
    EXPECT_EQ(line->Note(), 9);
    EXPECT_EQ(Inspect(*line).Delay(Inspect(*line).Current()), Inspect(*line).DelayFor(0, 9));
    EXPECT_EQ(Inspect(*line).Delay(1 - Inspect(*line).Current()), fadedInDelay);
    EXPECT_EQ(Inspect(*line).FadeCount(), 0);
    EXPECT_EQ(Inspect(*line).FadeInGain(), 0.0);
    EXPECT_EQ(Inspect(*line).FadeOutGain(), 1.0);
    EXPECT_EQ(Inspect(*line).FadeLength(), 22400);
    while (line->Fading()) {
        line->Process(0.0);
    }
    EXPECT_EQ(line->Note(), 9);
}

// A row change must wait for the running fade to end. If the fade took over the new row's figures
// midway, a gain could leave its range: from row 4 to row 0 at sample 700 the fade-out gain is
// about 0.417, and the 18500 steps of 1/19200 still to come would take it to about -0.55.
TEST(TunedDelayLine, FadeGainsStayWithinZeroAndOneWhenTheRowChangesMidFade) {
    // Rows changed at several points of a running fade, towards shorter and longer fades.
    const int rowPairs[][2] = {{4, 0}, {0, 4}, {2, 4}, {3, 5}, {4, 6}};
    for (const auto& rows : rowPairs) {
        // For row 4, whose fade has 1400 samples, these are just after the start, the middle and
        // the last sample. For the longer fades of rows 0, 2 and 3 they all fall before the end.
        for (int at : {1, 700, 1399}) {
            auto line = SettledLine(48000.0, true, rows[0]);
            line->RetuneTo(5);
            double lowest = 1.0, highest = 0.0;
            // The loop runs through both fades, the one under way and the one to the new row,
            // since the second follows without a gap.
            for (int n = 0; line->Fading(); ++n) {
                if (n == at) {
                    line->SetOctave(rows[1]);
                }
                lowest =
                    std::min({lowest, Inspect(*line).FadeInGain(), Inspect(*line).FadeOutGain()});
                highest =
                    std::max({highest, Inspect(*line).FadeInGain(), Inspect(*line).FadeOutGain()});
                line->Process(0.0);
            }
            EXPECT_GE(lowest, -1e-12) << rows[0] << " -> " << rows[1] << " at " << at;
            EXPECT_LE(highest, 1.0 + 1e-12) << rows[0] << " -> " << rows[1] << " at " << at;
            EXPECT_EQ(line->Octave(), rows[1]);
            EXPECT_EQ(Inspect(*line).Delay(Inspect(*line).Current()),
                      Inspect(*line).DelayFor(rows[1], 5));
        }
    }
}

TEST(TunedDelayLine, TheBufferThatFadesInStartsFromSilence) {
    // A comb runs on noise, crossfades away, and after its newer ring has died away fades back
    // to the buffer it left: that buffer must not replay what it still recirculated. (A plain
    // delay's fade-in starts after its delay, when its window holds the fade's own input.)
    auto line = SettledLine(48000.0, true, 2);
    // With half the level lost on each pass, the ring of the second tuning can die away in the
    // silence below.
    line->SetFeedback(0.5);
    std::mt19937 random(3);
    std::uniform_real_distribution<double> noise(-0.5, 0.5);
    for (int n = 0; n < 7000; ++n) {
        line->Process(noise(random));
    }
    line->RetuneTo(7);
    while (line->Fading()) {
        line->Process(noise(random));
    }
    // Class 7 in row 2 has a delay of about 244 samples, so this silence halves the ring more than
    // 390 times. What's left lies far below the 1e-30 allowed at the end, and a louder peak could
    // only come from the other buffer.
    for (int n = 0; n < 96000; ++n) {
        line->Process(0.0);
    }
    line->RetuneTo(0);
    double peak = 0.0;
    while (line->Fading()) {
        peak = std::max(peak, std::fabs(line->Process(0.0)));
    }
    EXPECT_LT(peak, 1e-30);
}

// Asking for the row already in use isn't skipped: the other buffer takes over with an equal
// delay, so the current index changes although the pitch doesn't.
TEST(TunedDelayLine, SetOctaveWithTheSameRowStillStartsAFadeToAnEqualDelay) {
    auto line = SettledLine(48000.0, true, 2);
    const int delay = Inspect(*line).Delay(Inspect(*line).Current());
    const int heard = Inspect(*line).Current();
    line->SetOctave(2);
    EXPECT_TRUE(line->Fading());
    EXPECT_NE(Inspect(*line).Current(), heard);
    EXPECT_EQ(Inspect(*line).Delay(Inspect(*line).Current()), delay);
}

} // namespace

} // namespace tidewell
