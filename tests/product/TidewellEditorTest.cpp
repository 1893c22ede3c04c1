/*
 * Drives the effect's whole editor off screen with mouse events, timer ticks and a hand-moved
 * clock, and checks the controls, the pixels and the calls that reach the plug-in. The fixture
 * builds the editor, attaches it to a recording plug-in, opens it and ticks once, so tests start
 * from a painted window. Input then changes parameters at once, while the picture follows at the
 * next tick. The readout tests add time: the label depends on the clock as seen by a tick, so the
 * clock is advanced first and the tick comes after.
 */
#include "product/TidewellEditor.h"
#include "editor/IBitmapControl.h"
#include "editor/IKnobControl.h"
#include "editor/IValueReadout.h"
#include "editor/ImageFrames.h"
#include "product/TuningDisplay.h"
#include "tests/editor/EditorTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace tidewell {

namespace {

// The effect's editor over the fixture pictures, attached to a plug-in with the effect's
// parameters at their defaults, its readout timed by a clock moved by hand.
class TidewellEditorTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto host = MakeOffscreen(&plug, kTidewellEditorWidth, kTidewellEditorHeight);
        editor = host.get();
        // The null argument is the tuning source, so the tuning display has nothing to show here
        // and causes no repaints of its own.
        BuildTidewellEditor(*editor, plug, nullptr, &clock);
        // Ownership is released to the plug-in's side; the raw pointer kept in editor is what the
        // tests go on using.
        plug.AttachEditor(host.release());
        editor->OpenWindow(nullptr);
        // This tick uses up the first full paint. Without it, a later Tick() would report that
        // painting even in a test that expects no change.
        editor->Tick();
    }

    // Declared before plug and so destroyed after it: the attached editor holds a pointer to this
    // clock.
    IManualEditorClock clock;
    RecordingPlug plug;
    IGraphicsOffscreen* editor = nullptr;
};

TEST_F(TidewellEditorTest, ControlsSitWhereTheLayoutPutsThem) {
    enum Kind { kBackground, kKnob, kSwitch, kTuning };
    // Rows stand in the order of the control indices, which is not the order on screen: parameter
    // 5 sits furthest left, at x 20. A param of -1 marks a control that is bound to no parameter.
    struct Expected {
        Kind kind;
        IBounds rect;
        int param;
        int method;
        int frames;
    } expected[] = {
        {kBackground, IBounds(0, 0, 927, 475), -1, kBlendOpaque, 1},
        {kKnob, IBounds(500, 20, 564, 84), 0, kBlendSourceAlpha, 101},
        {kKnob, IBounds(580, 20, 644, 84), 1, kBlendSourceAlpha, 101},
        {kKnob, IBounds(180, 20, 244, 84), 2, kBlendSourceAlpha, 101},
        {kKnob, IBounds(260, 20, 324, 84), 3, kBlendSourceAlpha, 101},
        {kSwitch, IBounds(340, 20, 404, 84), 4, kBlendSourceAlpha, 5},
        {kSwitch, IBounds(20, 20, 84, 84), 5, kBlendSourceAlpha, 2},
        {kKnob, IBounds(100, 20, 164, 84), 6, kBlendSourceAlpha, 101},
        {kSwitch, IBounds(420, 20, 484, 84), 7, kBlendSourceAlpha, 5},
        {kTuning, IBounds(20, 128, 644, 236), -1, kBlendOpaque, 3},
    };
    ASSERT_EQ(editor->NControls(), 10);
    for (int i = 0; i < 10; ++i) {
        const Expected& e = expected[i];
        IControl* control = editor->GetControl(i);
        EXPECT_EQ(control->Rect(), e.rect) << "control " << i;
        EXPECT_EQ(control->ParamIndex(), e.param) << "control " << i;
        EXPECT_EQ(control->Blend().method, e.method) << "control " << i;
        EXPECT_EQ(control->Blend().weight, 1.0f) << "control " << i;
        EXPECT_TRUE(control->PromptDisabled()) << "control " << i;
        if (e.kind == kTuning) {
            EXPECT_NE(dynamic_cast<TuningDisplay*>(control), nullptr) << "control " << i;
        } else if (e.kind == kKnob) {
            auto* knob = dynamic_cast<IKnobMultiControl*>(control);
            ASSERT_NE(knob, nullptr) << "control " << i;
            EXPECT_EQ(knob->Direction(), kKnobVertical);
            EXPECT_EQ(knob->Gearing(), 4.0);
            EXPECT_EQ(knob->Image().frameCount, e.frames);
            EXPECT_NE(knob->Image().pixels, nullptr);
        } else {
            auto* bitmap = dynamic_cast<IBitmapControl*>(control);
            ASSERT_NE(bitmap, nullptr) << "control " << i;
            // The comparison works both ways: switches must be ISwitchControl, and the background,
            // which is a bitmap control too, must not be one.
            EXPECT_EQ(dynamic_cast<ISwitchControl*>(control) != nullptr, e.kind == kSwitch);
            EXPECT_EQ(bitmap->Image().frameCount, e.frames);
            EXPECT_NE(bitmap->Image().pixels, nullptr);
        }
    }
}

TEST_F(TidewellEditorTest, AFreshEditorShowsEveryDefault) {
    // Knob frames are the normalized defaults in percent; selectors show their whole values.
    struct Shown {
        int index;
        int frame;
    } shown[] = {
        {1, 30},                                                                 // Mix 30 of 100
        {2, static_cast<int>(std::floor(100 * std::sqrt(110.0 / 310.0) + 0.5))}, // Master
        {3, static_cast<int>(std::floor(100 * std::sqrt(90.0 / 250.0) + 0.5))},  // Volume
        {4, static_cast<int>(std::floor(100 * std::sqrt(20.0 / 81.0) + 0.5))},   // Depth
        {5, 2},                                                                  // Pitch 2
        {6, 1},                                                                  // Stereo
        {7, 60},                                                                 // Width 30 of 50
        {8, 0},                                                                  // Time 0
    };
    // A curved default takes the root of its share of the range: Depth is 30 in 10 to 91, so 20 /
    // 81 has the root 0.497 and shows frame 50. The tuning display and the background have no
    // frame here.
    for (const Shown& s : shown) {
        const IBounds r = editor->GetControl(s.index)->Rect();
        // The pictures are 64 pixels square, so an offset of 32 reads the middle of each one.
        EXPECT_EQ(editor->Screen()->Pixel(r.left + 32, r.top + 32), FramePixel(s.frame))
            << "control " << s.index;
        const IParamRecord* param = plug.GetParam(editor->GetControl(s.index)->ParamIndex());
        ASSERT_NE(param, nullptr);
        EXPECT_DOUBLE_EQ(editor->GetControl(s.index)->DefaultValue(), param->CurrentNormalized());
    }
    // This point lies below the row of controls, which ends at 84, and above the tuning display,
    // which starts at 128.
    EXPECT_EQ(editor->Screen()->Pixel(300, 110), BackgroundPixel(300, 110));
}

TEST_F(TidewellEditorTest, AKnobDragReachesTheEffect) {
    IMouseState left;
    left.left = true;
    // The press lands on the knob of parameter 0 and the drag goes 24 pixels up. The knob is 64
    // pixels high with a gearing of 4, so full travel is 256 pixels: 0.3 + 24 / 256 is 0.39375, or
    // 39.375 percent, which becomes 39.38.
    editor->OnMouseDown(520, 50, left);
    editor->OnMouseDrag(520, 26, left);
    editor->OnMouseUp(520, 26, left);
    const double moved = plug.GetParam(0)->ToNormalized(39.38); // 0.3 + 24 / 256, as shown
    // The host must see one begin, one value and one end in this order, so that it can record the
    // drag as a single gesture.
    EXPECT_EQ(plug.events, (std::vector<PlugEvent>{Begin(0), Send(0, moved), End(0)}));
    EXPECT_EQ(plug.updated, std::vector<int>{0});
    EXPECT_NEAR(plug.GetParam(0)->Value(), 39.38, 1e-9);
    ASSERT_TRUE(editor->Tick());
    // FrameForValue counts frames from 1 while FramePixel counts from 0, hence the subtraction.
    EXPECT_EQ(editor->Screen()->Pixel(532, 52), FramePixel(FrameForValue(moved, 101) - 1));
}

TEST_F(TidewellEditorTest, SelectorsStepAndWrap) {
    IMouseState left;
    left.left = true;
    // A full press and release makes one step. The selector has the values 0 to 4 and starts at 2,
    // so the third click has to wrap.
    for (int click = 0; click < 3; ++click) {
        editor->OnMouseDown(360, 40, left);
        editor->OnMouseUp(360, 40, left);
    }
    EXPECT_EQ(plug.GetParam(4)->Value(), 0.0) << "2, 3, 4, then back to 0";
    editor->OnMouseDown(40, 40, left);
    editor->OnMouseUp(40, 40, left);
    EXPECT_EQ(plug.GetParam(5)->Value(), 0.0) << "stereo to mono";
}

TEST_F(TidewellEditorTest, ClickingTheEmptyBackgroundChangesNothing) {
    IMouseState left;
    left.left = true;
    editor->OnMouseDown(300, 120, left);
    editor->OnMouseUp(300, 120, left);
    editor->OnMouseDblClick(300, 120, left);
    editor->OnMouseWheel(300, 120, left, 4);
    EXPECT_TRUE(plug.events.empty());
    EXPECT_TRUE(plug.updated.empty());
    // The tick has nothing to paint, which also shows that the four events marked no control as
    // changed.
    EXPECT_FALSE(editor->Tick());
}

// The value readout, through the editor's events and timer ticks.
class TidewellReadoutTest : public TidewellEditorTest {
protected:
    const IValueReadout& Readout() { return *editor->ValueReadout(); }
    // The clock moved on by milliseconds, then one timer tick.
    void TickAfter(int milliseconds) {
        // The time has to move before the tick, because the readout compares the clock with its
        // deadline during the tick.
        clock.Advance(milliseconds);
        editor->Tick();
    }
    // The host's text for the parameter: its display text, then its unit.
    std::string HostText(int param) {
        char text[kParamTextSize];
        plug.GetParam(param)->FormatCurrent(text);
        // The percent sign can be fixed because the effect's parameters have either "%" or an
        // empty string as their unit.
        return std::string(plug.GetParam(param)->Name()) + " " + text +
               (plug.GetParam(param)->Label()[0] != '\0' ? " %" : "");
    }
    static constexpr int kHoverMs = 500;
    static constexpr int kLingerMs = 1000;
};

TEST_F(TidewellReadoutTest, ADragShowsTheNameAndTheHostsTextAtOnceAndGoesShortlyAfter) {
    ASSERT_NE(editor->ValueReadout(), nullptr);
    EXPECT_FALSE(Readout().IsShown());
    IMouseState left;
    left.left = true;
    editor->OnMouseDown(292, 52, left); // "Reverb Depth"
    EXPECT_STREQ(Readout().Text(), "Reverb Depth 30.00 %");
    // The knob spans 260 to 324, so its centre is 292, and so is the centre of 215 to 369. The
    // label's lower edge at 18 stays 2 pixels above the knob.
    EXPECT_EQ(Readout().Bounds(), IBounds(215, 2, 369, 18)) << "centred above the knob";
    editor->OnMouseDrag(292, 12, left);
    TickAfter(40);
    EXPECT_EQ(Readout().Text(), HostText(3)) << "follows the value";
    EXPECT_STRNE(Readout().Text(), "Reverb Depth 30.00 %");
    // At y 12 the pointer is outside the knob, whose top is at 20, so hovering cannot keep the
    // label up and the linger time alone decides.
    editor->OnMouseUp(292, 12, left); // released above the knob
    TickAfter(kLingerMs - 1);
    EXPECT_TRUE(Readout().IsShown());
    TickAfter(1);
    EXPECT_FALSE(Readout().IsShown());
}

TEST_F(TidewellReadoutTest, HoverShowsItAfterADelayAndLeavingHidesIt) {
    const IMouseState none;
    editor->OnMouseOver(40, 40, none); // "Stereo Switch"
    TickAfter(kHoverMs - 1);
    EXPECT_FALSE(Readout().IsShown());
    TickAfter(1);
    EXPECT_STREQ(Readout().Text(), "Stereo Switch on") << "a display text has no unit";
    // Moving within one control must neither hide the label nor start the delay again.
    editor->OnMouseOver(50, 60, none); // still the switch
    TickAfter(kLingerMs + kHoverMs);
    EXPECT_TRUE(Readout().IsShown()) << "stays while hovered";
    editor->OnMouseOut();
    EXPECT_FALSE(Readout().IsShown());

    editor->OnMouseOver(600, 40, none); // "Master Volume", near the right edge
    TickAfter(kHoverMs);
    EXPECT_STREQ(Readout().Text(), "Master Volume 110.00 %");
    // Centred on the knob at 612, the 168 pixel label would run from 528 to 696; it is pushed 31
    // pixels to the left instead.
    EXPECT_EQ(Readout().Bounds(), IBounds(497, 2, 665, 18)) << "kept inside the editor";
    editor->OnMouseOver(300, 120, none); // the background
    EXPECT_FALSE(Readout().IsShown());
    TickAfter(kHoverMs);
    EXPECT_FALSE(Readout().IsShown());
    EXPECT_TRUE(plug.events.empty()) << "hovering changes nothing";
}

// Hosts tick the editor at their own rates (an LV2 host's idle calls, a run loop's timer): the
// label comes at the first tick half a second after the pointer came to rest, never before.
TEST_F(TidewellReadoutTest, TheHoverDelayIsHalfASecondAtEveryTickRate) {
    for (const int period : {10, 16, 33, 40, 66, 100}) {
        // Leaving first hides the label of the round before and ends its hover, so each rate is
        // measured from a new start.
        editor->OnMouseOut();
        editor->OnMouseOver(292, 52, IMouseState()); // "Reverb Depth"
        int waited = 0;
        // The limit of 2000 ends the loop if the label never comes; the upper bound below then
        // fails instead of the test hanging.
        while (!Readout().IsShown() && waited < 2000) {
            TickAfter(period);
            waited += period;
        }
        // With ticks every 33 ms, 15 ticks make 495, which is too early, and the 16th makes 528,
        // within 500 to 533.
        EXPECT_GE(waited, kHoverMs) << "ticks every " << period << " ms";
        EXPECT_LT(waited, kHoverMs + period) << "ticks every " << period << " ms";
    }
}

TEST_F(TidewellReadoutTest, TheWheelShowsItAtOnceAndTheLabelIsRepaintedWhereItWas) {
    editor->OnMouseWheel(212, 52, IMouseState(), 1); // "Reverb Volume", not hovered before
    ASSERT_TRUE(Readout().IsShown());
    EXPECT_EQ(Readout().Text(), HostText(2));
    const IBounds label = Readout().Bounds();
    IBounds dirty;
    ASSERT_TRUE(editor->CollectDirtyRect(dirty));
    // An intersection equal to the label means that the dirty rectangle covers the whole label,
    // not just a part of it.
    EXPECT_EQ(IBounds::Intersection(dirty, label), label);
    editor->Paint(dirty);
    EXPECT_FALSE(Readout().IsDirty());
    TickAfter(kLingerMs - 1);
    EXPECT_TRUE(Readout().IsShown());
    clock.Advance(1);
    // CollectDirtyRect does the timer's work here in place of Tick, so the rectangle can be
    // examined before a paint uses it up.
    ASSERT_TRUE(editor->CollectDirtyRect(dirty)) << "the tick that hides it";
    EXPECT_FALSE(Readout().IsShown());
    // The label's area has to be dirty although the label is gone, or its last text would stay on
    // the screen.
    EXPECT_EQ(IBounds::Intersection(dirty, label), label) << "painted over where it was";
}

} // namespace

} // namespace tidewell
