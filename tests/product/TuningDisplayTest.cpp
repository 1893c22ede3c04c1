/*
 * Feeds fixed tuning snapshots to the tuning display inside the real editor and reads the result
 * back as pixels. A test sets a snapshot on the fixture, and the next tick fetches and draws it;
 * Tick's result tells whether anything was painted. The helpers turn a channel, bank and pitch
 * class into a point in layout units, and At converts that to device pixels, so the same checks
 * hold at both scales. Expected bar heights and lamp values come from PictureOf, applied to the
 * same snapshot.
 */
#include "product/TuningDisplay.h"
#include "editor/IGraphicsOffscreen.h"
#include "product/TidewellEditor.h"
#include "tests/editor/EditorTestSupport.h"
#include "tests/product/TuningFixture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace tidewell {

namespace {

// Pitch classes count semitones from C at 0, which puts E at 4.
constexpr int kE = 4;

// Colours of the strips (tools/images/make_strips.py) as the display shows them.
constexpr uint32_t kFirstLamp = 0x26cec4;  // a first-bank line's segment
constexpr uint32_t kLampSlot = 0x323740;   // an unlit first-bank segment
constexpr uint32_t kSecondLamp = 0xeca840; // a second-bank line's segment
constexpr uint32_t kScreen = 0x1e2127;     // the screen where no second-bank segment is lit

std::string Hex(uint32_t pixel) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%06x", pixel);
    return text;
}

// A shift of 0 reads blue, 8 green and 16 red, as the pixels are laid out 0xRRGGBB.
int Channel(uint32_t pixel, int shift) {
    return static_cast<int>((pixel >> shift) & 0xffu);
}

// Whether pixel is off blended over under at weight (each channel within 6).
bool IsBlend(uint32_t pixel, uint32_t over, uint32_t under, double weight) {
    for (const int shift : {0, 8, 16}) {
        const double expected =
            Channel(under, shift) + (Channel(over, shift) - Channel(under, shift)) * weight;
        if (std::abs(Channel(pixel, shift) - expected) > 6.0) {
            return false;
        }
    }
    return true;
}

// The effect's editor with the module's own pictures, its display fed by a fixture.
class TuningDisplayTest : public ::testing::TestWithParam<double> {
protected:
    void SetUp() override {
        auto* host = new IGraphicsOffscreen(&plug, kTidewellEditorWidth, kTidewellEditorHeight,
                                            kTidewellEditorFramesPerSecond);
        editor = host;
        BuildTidewellEditor(*editor, plug, &tuning, &clock);
        plug.AttachEditor(host);
        // GetParam here is the scale given to the parameterised test, not a plug-in parameter. It
        // is set before the window opens, so the first paint already has the final size.
        editor->SetContentScale(GetParam());
        editor->OpenWindow(nullptr);
        editor->Tick();
    }

    // What the window shows at a layout point of the display.
    uint32_t At(int x, int y) const {
        // The offset is added in layout units and the sum is scaled, so a caller never handles
        // device pixels. The mask drops the top byte, leaving plain colour to compare.
        return editor->Screen()->Pixel(editor->ToDevice(kTidewellTuningDisplayX + x),
                                       editor->ToDevice(kTidewellTuningDisplayY + y)) &
               0xffffffu;
    }
    static int Centre(int pitchClass) {
        return TuningDisplay::kLabelWidth + TuningDisplay::kColumnWidth * pitchClass +
               TuningDisplay::kColumnWidth / 2;
    }
    // Segment k of the lamp of a bank (0, 1) at a class of a channel shows lines at weight.
    ::testing::AssertionResult LampSegment(int channel, int bank, int pitchClass, int k,
                                           double weight) const {
        const int rows[2][2] = {{TuningDisplay::kUpperFirstLamp, TuningDisplay::kUpperSecondLamp},
                                {TuningDisplay::kLowerFirstLamp, TuningDisplay::kLowerSecondLamp}};
        // Starts at the lamp's left edge, steps over k segments with their gaps, then goes 3 to
        // the right; with the 4 rows added below, the sample stays off the segment's edge.
        const int x = Centre(pitchClass) - TuningDisplay::kLampWidth / 2 +
                      k * (TuningDisplay::kSegmentWidth + TuningDisplay::kSegmentGap) + 3;
        const uint32_t pixel = At(x, rows[channel][bank] + 4);
        // Unlit segments differ by bank: the first bank shows a slot of its own colour, the second
        // shows the bare screen. The blend therefore needs a different colour underneath for each.
        const bool shown = bank == 0 ? IsBlend(pixel, kFirstLamp, kLampSlot, weight)
                                     : IsBlend(pixel, kSecondLamp, kScreen, weight);
        if (shown) {
            return ::testing::AssertionSuccess();
        }
        return ::testing::AssertionFailure() << Hex(pixel);
    }
    // The bar at a class of a channel is height layout pixels long.
    ::testing::AssertionResult Bar(int channel, int pitchClass, int height) const {
        const int x = Centre(pitchClass);
        // The last row the bar reaches, and the first one beyond it.
        const int inside = channel == 0 ? TuningDisplay::kUpperBarBottom - height
                                        : TuningDisplay::kLowerBarTop + height - 1;
        const int beyond = channel == 0 ? inside - 1 : inside + 1;
        const uint32_t tip = At(x, inside);
        const uint32_t past = At(x, beyond);
        // Every bar pixel is bluer than the slots and the screen.
        const bool reached = height == 0 || Channel(tip, 0) > 90;
        // The gap between 90 and 70 keeps a half-bright pixel from passing as both bar and
        // background.
        if (reached && Channel(past, 0) < 70) {
            return ::testing::AssertionSuccess();
        }
        return ::testing::AssertionFailure() << "tip " << Hex(tip) << ", beyond it " << Hex(past);
    }

    IManualEditorClock clock;
    FixtureTuning tuning;
    RecordingPlug plug;
    IGraphicsOffscreen* editor = nullptr;
};

TEST_P(TuningDisplayTest, ShowsTheLevelsAndTheLinesOfEachChannel) {
    tuning.Set(EMajorSnapshot());
    ASSERT_TRUE(editor->Tick());
    const TuningPicture expected = PictureOf(EMajorSnapshot());
    for (int ch = 0; ch < 2; ++ch) {
        for (int c = 0; c < 12; ++c) {
            EXPECT_TRUE(Bar(ch, c, expected.bar[ch][c])) << "channel " << ch << " class " << c;
            const int lamps[2] = {expected.firstLamp[ch][c], expected.secondLamp[ch][c]};
            for (int bank = 0; bank < 2; ++bank) {
                for (int k = 0; k < ChannelTuning::kLinesPerBank; ++k) {
                    // The lamp's value is shared out from the first segment on, each taking
                    // kLampSteps before the next gets any. A share of 8 or more is fully lit, 4 is
                    // a weight of 0.5, and 0 or less is dark.
                    const int share = lamps[bank] - k * TuningPicture::kLampSteps;
                    const double weight = share <= 0 ? 0.0 : (share >= 8 ? 1.0 : share / 8.0);
                    EXPECT_TRUE(LampSegment(ch, bank, c, k, weight))
                        << "channel " << ch << " bank " << bank << " class " << c << " segment "
                        << k;
                }
            }
        }
    }
}

TEST_P(TuningDisplayTest, AtRestAndForTheChannelThatDoesNotRunNothingIsLit) {
    TuningSnapshot mono = EMajorSnapshot();
    // The second channel's data stays in the snapshot, so the display has to go by channelsRunning
    // and not by the data being empty.
    mono.channelsRunning = 1;
    tuning.Set(mono);
    ASSERT_TRUE(editor->Tick());
    // The running channel is checked first, so that a display which draws nothing at all cannot
    // pass.
    EXPECT_TRUE(LampSegment(0, 0, kE, 1, 1.0));
    EXPECT_TRUE(Bar(0, kE, 26));
    const uint32_t liveName = At(Centre(0) - 16, 50); // inside the key of C, off its letter
    for (int c = 0; c < 12; ++c) {
        EXPECT_TRUE(Bar(1, c, 0)) << c;
        EXPECT_TRUE(LampSegment(1, 1, c, 0, 0.0)) << c;
        // This rules out the lit colour without asking for the exact colour of an empty slot.
        EXPECT_FALSE(LampSegment(1, 0, c, 0, 1.0)) << c;
    }

    TuningSnapshot rest = EMajorSnapshot();
    rest.atRest = true;
    tuning.Set(rest);
    ASSERT_TRUE(editor->Tick());
    for (int ch = 0; ch < 2; ++ch) {
        for (int c = 0; c < 12; ++c) {
            EXPECT_TRUE(Bar(ch, c, 0)) << ch << " " << c;
            EXPECT_FALSE(LampSegment(ch, 0, c, 0, 1.0)) << ch << " " << c;
            EXPECT_TRUE(LampSegment(ch, 1, c, 0, 0.0)) << ch << " " << c;
        }
    }
    // The name of C is compared with its own colour from the mono snapshot above: its green must
    // have dropped by more than 60.
    EXPECT_LT(Channel(At(Centre(0) - 16, 50), 8), Channel(liveName, 8) - 60) << "names dimmed";
}

TEST_P(TuningDisplayTest, RepaintsOnlyWhenWhatItDrawsChanges) {
    tuning.Set(EMajorSnapshot());
    ASSERT_TRUE(editor->Tick());
    const int presents = editor->PresentCount();
    // Both counts are taken after the first paint, so the checks below measure just what the later
    // ticks add.
    const int takes = tuning.takes;

    EXPECT_FALSE(editor->Tick()) << "no new tuning";
    tuning.Set(EMajorSnapshot());
    EXPECT_FALSE(editor->Tick()) << "the same tuning again";
    TuningSnapshot later = EMajorSnapshot();
    // The frame count is not drawn, and the other two changes are too small to alter the picture.
    // The display must compare what it would draw, not the raw snapshots, or it would repaint at
    // nearly every tick during play.
    later.frames += 4096;
    later.channels[0].profile[kE] *= 1.001;
    later.channels[0].firstBank[3].fadeIn = 0.51f;
    tuning.Set(later);
    EXPECT_FALSE(editor->Tick()) << "a tuning that draws the same";
    EXPECT_EQ(editor->PresentCount(), presents);
    // Three ticks, three requests: a tick that paints nothing still has to ask, or a later change
    // would go unseen.
    EXPECT_EQ(tuning.takes, takes + 3) << "asked on every tick";

    // The same fade, now far enough along to change a lamp, which shows that the quiet ticks above
    // were not caused by the display ignoring this line.
    later.channels[0].firstBank[3].fadeIn = 0.75f;
    tuning.Set(later);
    ASSERT_TRUE(editor->Tick());
    EXPECT_EQ(editor->PresentCount(), presents + 1);
    // The presented area is the display's rectangle in device pixels, so the knobs and the
    // background are not painted again when the tuning moves.
    EXPECT_EQ(editor->LastPresented(),
              editor->DeviceRect(IBounds(kTidewellTuningDisplayX, kTidewellTuningDisplayY,
                                         kTidewellTuningDisplayX + TuningDisplay::kWidth,
                                         kTidewellTuningDisplayY + TuningDisplay::kHeight)))
        << "the display alone";
}

// At a scale of 2 layout and device pixels differ, so code that confuses the two fails there even
// though it passes at 1.
INSTANTIATE_TEST_SUITE_P(Scales, TuningDisplayTest, ::testing::Values(1.0, 2.0));

} // namespace

} // namespace tidewell
