/*
 * Exercises the editor's controls without opening a window. The first two tests check how a value
 * picks a frame and where that frame lies in its strip; from ControlGeometryTest on, each test
 * puts controls on a RecordingPlug, drives them with mouse calls or plug-in values, and compares
 * the control's state with what the plug recorded. Control values are positions from 0 to 1, while
 * the parameters' plain values are what the user reads, so the knob tests check both.
 */
#include "EditorTestSupport.h"
#include "editor/IBitmapControl.h"
#include "editor/IKnobControl.h"
#include "editor/ImageFrames.h"

#include <gtest/gtest.h>

#include <cmath>

namespace tidewell {

namespace {

// Builds the description of a strip whose frames are stacked downwards; no pixels are needed here.
// Strip(101) is 64 wide and 6464 high.
IBitmapInfo Strip(int frames, int width = 64, int frameHeight = 64) {
    IBitmapInfo info;
    info.width = width;
    info.height = frames * frameHeight;
    info.frameCount = frames;
    return info;
}

IMouseState Mods(bool shift, bool ctrl) {
    IMouseState s;
    s.left = true;
    s.shift = shift;
    s.ctrl = ctrl;
    return s;
}

TEST(FrameForValueTest, RoundsHalfUpAndStaysInsideTheStrip) {
    // The expected frames count from 1 and follow 1 + round(value * (frames - 1)). For 5 frames
    // 0.124 * 4 = 0.496 stays on frame 1, while 0.125 * 4 = 0.5 rounds up to frame 2. Values
    // outside 0 to 1 give the first or last frame.
    struct Case {
        double value;
        int frames, frame;
    } cases[] = {
        {0.004, 101, 1}, {0.006, 101, 2}, {0.5, 101, 51}, {0.37, 101, 38}, {1.0, 101, 101},
        {0.0, 5, 1},     {0.25, 5, 2},    {0.5, 5, 3},    {0.75, 5, 4},    {1.0, 5, 5},
        {0.124, 5, 1},   {0.125, 5, 2},   {-3.0, 5, 1},   {7.0, 5, 5},     {0.7, 1, 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FrameForValue(c.value, c.frames), c.frame)
            << c.value << " of " << c.frames << " frames";
    }
}

TEST(FrameForValueTest, OffsetsStepDownStackedStripsAndRightAcrossWideOnes) {
    const IBitmapInfo knob = Strip(101);
    EXPECT_EQ(FrameOffset(knob, 1), 0);
    EXPECT_EQ(FrameOffset(knob, 51), 50 * 64);
    EXPECT_EQ(FrameOffset(knob, 101), 100 * 64);
    // Built as a single frame so that the height stays 50; the count is then set to 3, which makes
    // each frame 300 / 3 = 100 wide.
    IBitmapInfo wide = Strip(1, 300, 50);
    wide.frameCount = 3;
    wide.framesHorizontal = true;
    EXPECT_EQ(FrameOffset(wide, 2), 100);
    EXPECT_EQ(FrameWidth(wide), 100);
    EXPECT_EQ(FrameHeight(wide), 50);
    EXPECT_EQ(FrameHeight(knob), 64);
}

TEST(ControlGeometryTest, RectangleIsOneFrameAtThePositionAndHitsExcludeFarEdges) {
    RecordingPlug plug;
    IKnobMultiControl knob(&plug, 500, 20, 0, Strip(101));
    // The right and bottom edges are the first pixels outside: 500 + 64 = 564, so 563 is hit and
    // 564 is not.
    EXPECT_EQ(knob.Rect(), IBounds(500, 20, 564, 84));
    EXPECT_EQ(knob.TargetRect(), knob.Rect());
    EXPECT_TRUE(knob.HitTest(500, 20));
    EXPECT_TRUE(knob.HitTest(563, 83));
    EXPECT_FALSE(knob.HitTest(564, 50));
    EXPECT_FALSE(knob.HitTest(530, 84));
    EXPECT_FALSE(knob.HitTest(499, 50));

    knob.SetTargetRect(IBounds());
    EXPECT_FALSE(knob.HitTest(0, 0)) << "an empty target is never hit";
}

struct DragCase {
    // Pixels down the screen, so a negative movement is upwards and raises the value.
    int dY;
    bool shift, ctrl;
    double start, expected;
    const char* why;
};

TEST(KnobTest, VerticalDragsMoveByGearedHeights) {
    // A full-speed pixel is 1/256 of the travel: 64 / 256 = 0.25, and a tenth of that, 0.025, with
    // a modifier held. The single pixel gives 0.390625 %, which is stored as the 0.39 % shown.
    const DragCase cases[] = {
        {-64, false, false, 0.5, 0.75, "64 pixels up raise it by 0.25"},
        {64, false, false, 0.5, 0.25, "64 pixels down lower it by 0.25"},
        {-64, true, false, 0.5, 0.525, "shift gears down ten times"},
        {-64, false, true, 0.5, 0.525, "ctrl gears down ten times"},
        {-1, false, false, 0.0, 0.0039, "one pixel is 1/256, on the value shown: 0.39 %"},
        {-64, false, false, 1.0, 1.0, "clamped at 1"},
        {300, false, false, 0.5, 0.0, "clamped at 0"},
    };
    for (const DragCase& c : cases) {
        RecordingPlug plug;
        IKnobMultiControl knob(&plug, 500, 20, 0, Strip(101));
        knob.SetValue(c.start);
        // The 17 pixels sideways must have no effect on a vertical knob.
        knob.OnMouseDrag(0, 0, 17, c.dY, Mods(c.shift, c.ctrl));
        EXPECT_NEAR(knob.Value(), c.expected, 1e-12) << c.why;
        // An assertion rather than an expectation, because the next line indexes the first event.
        ASSERT_EQ(plug.events.size(), 1u) << c.why;
        EXPECT_EQ(plug.events[0], Send(0, knob.Value())) << c.why << ": the plug-in hears it";
        EXPECT_TRUE(knob.IsDirty());
    }
}

TEST(KnobTest, HorizontalKnobsFollowTheXMovement) {
    RecordingPlug plug;
    IKnobMultiControl knob(&plug, 0, 0, 0, Strip(101), kKnobHorizontal, 4.0);
    knob.SetValue(0.5);
    // Only the 64 pixels to the right count, again 64 / 256 = 0.25; the large vertical movement is
    // there to be ignored.
    knob.OnMouseDrag(0, 0, 64, -500, Mods(false, false));
    EXPECT_DOUBLE_EQ(knob.Value(), 0.75);
}

// "Reverb Volume", 250 x position squared: the plain value lands on the value shown.
TEST(KnobTest, WheelNotchesStepByAHundredthOrAThousandth) {
    struct Case {
        int notches;
        bool shift, ctrl;
        double plain;
    } cases[] = {{1, false, false, 65.03}, // 0.51: 65.025
                 {1, false, true, 62.75},  // 0.501: 62.75025
                 {1, true, false, 62.75},
                 {-3, false, false, 55.23}, // 0.47: 55.225
                 {100, false, false, 250.0}};
    // In the last case a hundred notches would carry 0.5 to 1.5, so the position is held at 1 and
    // the parameter at its top of 250.
    for (const auto& c : cases) {
        RecordingPlug plug;
        IKnobMultiControl knob(&plug, 0, 0, 2, Strip(101));
        knob.SetValue(0.5);
        knob.OnMouseWheel(0, 0, Mods(c.shift, c.ctrl), c.notches);
        EXPECT_NEAR(plug.GetParam(2)->Value(), c.plain, 1e-9) << c.notches;
        // The knob sits at the position of the rounded plain value, not at 0.51 itself: 65.03 maps
        // back to slightly more than 0.51.
        EXPECT_NEAR(knob.Value(), plug.GetParam(2)->ToNormalized(c.plain), 1e-15) << c.notches;
        ASSERT_EQ(plug.events.size(), 1u);
        EXPECT_EQ(plug.events[0].paramIndex, 2);
    }
}

// What the editor stores is what it shows, and what is heard: 45.63, not 45.625.
TEST(KnobTest, DragsLandOnTheValueShownAndFineDragsStillAddUp) {
    RecordingPlug plug;
    IKnobMultiControl knob(&plug, 500, 20, 0, Strip(101)); // "Mix", 0 to 100 %
    knob.SetValue(0.3);
    knob.OnMouseDrag(0, 0, 0, -40, Mods(false, false)); // + 40 / 256: 45.625
    EXPECT_NEAR(plug.GetParam(0)->Value(), 45.63, 1e-9);
    // The small steps must add up on the unrounded position. Starting each from the value shown
    // would turn every 0.0390625 into 0.04 and end at 46.03 instead of 46.02.
    for (int i = 0; i < 10; ++i) {
        knob.OnMouseDrag(0, 0, 0, -1, Mods(true, false)); // + 0.0390625 each
    }
    EXPECT_NEAR(plug.GetParam(0)->Value(), 46.02, 1e-9) << "45.625 + 0.390625, shown";
    for (const PlugEvent& e : plug.events) {
        const double plain = plug.GetParam(0)->PlainFromNormalized(e.value);
        // A value with two decimals times 100 is a whole number, so this holds for each event
        // sent, not only for the last.
        EXPECT_NEAR(plain * 100.0, std::round(plain * 100.0), 1e-6) << plain;
    }

    knob.SetValueFromPlugin(0.5); // the host moved it: the next step starts there
    knob.OnMouseDrag(0, 0, 0, -1, Mods(false, false));
    // 50 + 100 / 256 = 50.390625, shown as 50.39; nothing of the earlier drags is carried over.
    EXPECT_NEAR(plug.GetParam(0)->Value(), 50.39, 1e-9);
}

// Near the bottom of a squared range a thousandth of the travel is less than 0.01 %: a notch
// still moves by one value shown, and none sticks.
TEST(KnobTest, AWheelNotchAlwaysMovesByAtLeastOneValueShown) {
    RecordingPlug plug;
    IKnobMultiControl knob(&plug, 0, 0, 1, Strip(101)); // "Master Volume", 0 to 310 %
    knob.SetValue(0.0);
    const double expected[] = {0.01, 0.02, 0.03};
    for (const double plain : expected) {
        // From 0, a thousandth of the travel is 310 * 0.001 * 0.001 = 0.00031 %, which would round
        // back to 0.00 and hold the knob at the bottom.
        knob.OnMouseWheel(0, 0, Mods(false, true), 1);
        EXPECT_NEAR(plug.GetParam(1)->Value(), plain, 1e-9);
    }
    knob.OnMouseWheel(0, 0, Mods(false, false), -50);
    EXPECT_NEAR(plug.GetParam(1)->Value(), 0.0, 1e-12) << "and stops at the bottom";
}

TEST(KnobTest, DoubleClickReturnsToTheFirstPluginValue) {
    RecordingPlug plug;
    IKnobMultiControl knob(&plug, 0, 0, 0, Strip(101));
    knob.OnMouseDblClick(0, 0, IMouseState());
    EXPECT_TRUE(plug.events.empty()) << "no default yet: nothing happens";

    knob.SetValueFromPlugin(0.3);
    // A later plug-in value moves the knob but must not replace the default taken from the first.
    knob.SetValueFromPlugin(0.6);
    EXPECT_EQ(knob.DefaultValue(), 0.3);
    knob.OnMouseDrag(0, 0, 0, -20, IMouseState());
    // Drops the drag's event so that the double click's is the only one left to count.
    plug.events.clear();
    knob.OnMouseDblClick(0, 0, IMouseState());
    EXPECT_EQ(knob.Value(), 0.3);
    ASSERT_EQ(plug.events.size(), 1u);
    EXPECT_EQ(plug.events[0], Send(0, 0.3));
    EXPECT_NEAR(plug.GetParam(0)->Value(), 30.0, 1e-9) << "the record takes the default";
}

TEST(SwitchTest, ClicksStepThroughTheFramesAndWrapAfterTheLast) {
    // A click adds 1 / (frames - 1), 0.25 for five frames, and does not snap to a frame first:
    // from 0.3 it goes to 0.55 and 0.8, and the next sum, 1.05, is past the end and wraps to 0. A
    // single frame has no such step, and the switch is expected to alternate between 1 and 0.
    struct Case {
        int frames;
        double start;
        std::vector<double> sequence;
    } cases[] = {
        {5, 0.0, {0.25, 0.5, 0.75, 1.0, 0.0, 0.25}},
        {2, 0.0, {1.0, 0.0, 1.0}},
        {5, 0.3, {0.55, 0.8, 0.0}},
        {1, 0.0, {1.0, 0.0}},
    };
    for (const auto& c : cases) {
        RecordingPlug plug;
        ISwitchControl sw(&plug, 340, 20, 4, Strip(c.frames));
        sw.SetValue(c.start);
        for (double expected : c.sequence) {
            sw.OnMouseDown(0, 0, IMouseState());
            EXPECT_NEAR(sw.Value(), expected, 1e-12) << c.frames << " frames from " << c.start;
        }
        EXPECT_EQ(plug.events.size(), c.sequence.size()) << "every click informs the plug-in";
    }
}

TEST(SwitchTest, FiveFrameSwitchAtOneWrapsToTheFirstFrame) {
    RecordingPlug plug;
    ISwitchControl sw(&plug, 340, 20, 4, Strip(5));
    sw.SetValue(1.0);
    sw.OnMouseDown(0, 0, IMouseState());
    EXPECT_EQ(sw.Value(), 0.0);
    EXPECT_EQ(FrameForValue(sw.Value(), 5), 1);
    EXPECT_EQ(plug.GetParam(4)->Value(), 0.0);
}

TEST(SwitchTest, PressThenDoubleClickTogglesTwice) {
    RecordingPlug plug;
    ISwitchControl sw(&plug, 20, 20, 5, Strip(2));
    // The double click has to count as a click of its own, or the second of two quick clicks would
    // be lost: 0 goes to 1 and back to 0.
    sw.OnMouseDown(0, 0, IMouseState());
    sw.OnMouseDblClick(0, 0, IMouseState());
    EXPECT_EQ(sw.Value(), 0.0);
    EXPECT_EQ(plug.events.size(), 2u);
}

TEST(ControlStateTest, PluginValuesStayDirtyForOneMorePaint) {
    RecordingPlug plug;
    IKnobMultiControl knob(&plug, 0, 0, 0, Strip(101));
    knob.SetValueFromPlugin(0.2); // the first value: becomes the default, nothing to redraw
    knob.MarkClean();
    EXPECT_FALSE(knob.IsDirty());
    knob.SetValueFromPlugin(0.2);
    EXPECT_FALSE(knob.IsDirty()) << "an unchanged value is not redrawn";
    knob.SetValueFromPlugin(0.4);
    EXPECT_TRUE(knob.IsDirty());
    // Each MarkClean stands for one paint; the first after a change only uses up one of the two
    // repaints.
    knob.MarkClean();
    EXPECT_TRUE(knob.IsDirty()) << "second paint";
    knob.MarkClean();
    EXPECT_FALSE(knob.IsDirty());
    EXPECT_TRUE(plug.events.empty()) << "plug-in values are not sent back";
}

TEST(ControlStateTest, UserValuesInformThePluginAndRedrawTwice) {
    RecordingPlug plug;
    IKnobMultiControl knob(&plug, 0, 0, 6, Strip(101));
    knob.SetValueFromUser(0.5);
    ASSERT_EQ(plug.events.size(), 1u);
    EXPECT_EQ(plug.events[0], Send(6, 0.5));
    // The plug-in's own update call is checked apart from the host event: it must come once, for
    // parameter 6.
    EXPECT_EQ(plug.updated, std::vector<int>{6});
    knob.MarkClean();
    EXPECT_TRUE(knob.IsDirty());
    knob.SetValueFromUser(0.5);
    EXPECT_EQ(plug.events.size(), 1u) << "the same value again sends nothing";
}

TEST(ControlStateTest, UnboundControlsNeverInformThePlugin) {
    RecordingPlug plug;
    // Index -1 binds the knob to no parameter, so its value can change but there is nothing to
    // report.
    IKnobMultiControl knob(&plug, 0, 0, -1, Strip(101));
    knob.SetValue(3.0);
    knob.MarkDirty(true);
    EXPECT_EQ(knob.Value(), 1.0);
    knob.OnMouseWheel(0, 0, IMouseState(), 1);
    EXPECT_TRUE(plug.events.empty());
}

TEST(ControlStateTest, HideAndGrayKeepTheirMeaning) {
    RecordingPlug plug;
    IBitmapControl control(&plug, 0, 0, -1, Strip(1), kBlendOpaque);
    control.MarkClean();
    control.Hide(true);
    EXPECT_TRUE(control.IsHidden());
    control.MarkClean();
    EXPECT_TRUE(control.IsDirty()) << "a hide is painted twice";
    // Uses up the hide's second paint, so that the dirty flag checked below comes from SetGrayed.
    control.MarkClean();

    control.SetGrayed(true);
    EXPECT_TRUE(control.IsGrayed());
    // Graying changes the weight of the blend and leaves its method alone, so lifting it can
    // restore the full weight.
    EXPECT_EQ(control.Blend().weight, 0.25f);
    EXPECT_EQ(control.Blend().method, kBlendOpaque);
    EXPECT_TRUE(control.IsDirty());
    control.SetGrayed(false);
    EXPECT_EQ(control.Blend().weight, 1.0f);
}

TEST(ControlStateTest, LinkedValuesFromThePluginRedrawTwice) {
    RecordingPlug plug;
    IKnobMultiControl knob(&plug, 0, 0, 0, Strip(101));
    ASSERT_TRUE(knob.AddLinkedParam(3));
    knob.MarkClean();
    // The first argument is the position in the knob's list of linked parameters, not the
    // parameter number 3.
    knob.SetLinkedValueFromPlugin(0, 0.7);
    EXPECT_EQ(knob.GetLinkedParam(0)->value, 0.7);
    knob.MarkClean();
    EXPECT_TRUE(knob.IsDirty());
    knob.SetLinkedValueFromPlugin(5, 0.1); // no such entry
    EXPECT_EQ(knob.NLinkedParams(), 1);
}

TEST(ControlStateTest, DisplayControlsShowTheValueTextAndName) {
    RecordingPlug plug;
    IKnobMultiControl knob(&plug, 0, 0, 0, Strip(101));
    // The text controls are unbound: they take their text from the knob or switch they are
    // attached to.
    IBitmapControl valueText(&plug, 0, 0, -1, Strip(1));
    IBitmapControl nameText(&plug, 0, 0, -1, Strip(1));
    knob.SetValueDisplay(&valueText);
    knob.SetNameDisplay(&nameText);
    knob.SetValueFromUser(0.5);
    EXPECT_STREQ(valueText.DisplayText(), "50.00 %");
    EXPECT_STREQ(nameText.DisplayText(), "Mix");

    ISwitchControl sw(&plug, 0, 0, 5, Strip(2));
    // Reuses the knob's value text, so the switch's click must replace the "50.00 %" left there.
    sw.SetValueDisplay(&valueText);
    sw.SetValue(0.0);
    sw.OnMouseDown(0, 0, IMouseState());
    EXPECT_STREQ(valueText.DisplayText(), "on") << "a display text leaves the label out";
}

} // namespace

} // namespace tidewell
