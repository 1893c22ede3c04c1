/*
 * Feeds presses, drags, wheel notches, double clicks and keys straight into an offscreen editor
 * and compares the calls that reach a recording plug-in, in order, with the expected list. The
 * fixture adds its controls in a fixed order, and that order is also their index: background 0,
 * knobs 1 and 2, switch 3. A left press captures the control it hits, later drags go to that
 * control, and the release ends the gesture. Recorded events pile up during a test, so a test that
 * checks in stages clears them in between. No window is opened and nothing is painted.
 */
#include "EditorTestSupport.h"
#include "editor/IBitmapControl.h"
#include "editor/IKnobControl.h"

#include <gtest/gtest.h>

namespace tidewell {

namespace {

// Fills in sizes only and loads no picture, which is enough for hit-testing. The height covers the
// whole stack of frames: Strip(101) is 64 x 6464, while the control on screen is one 64 x 64
// frame.
IBitmapInfo Strip(int frames, int width = 64, int frameHeight = 64) {
    IBitmapInfo info;
    info.width = width;
    info.height = frames * frameHeight;
    info.frameCount = frames;
    return info;
}

IMouseState Left() {
    IMouseState s;
    s.left = true;
    return s;
}

IMouseState Right() {
    IMouseState s;
    s.right = true;
    return s;
}

// Background, two overlapping knobs (params 0 and 1, overlapping at x 130..163) and a
// five-frame switch (param 4).
class MouseRoutingTest : public ::testing::Test {
protected:
    // The default argument lets the test framework construct the fixture without arguments, while
    // a derived fixture can pass another API kind.
    explicit MouseRoutingTest(int apiKind = 1) : plug(apiKind) {
        graphics = MakeOffscreen(&plug);
        graphics->InsertBackground(new IBitmapControl(&plug, 0, 0, -1, Strip(1, 665, 140), 1));
        graphics->AddControl(new IKnobMultiControl(&plug, 100, 20, 0, Strip(101)));
        graphics->AddControl(new IKnobMultiControl(&plug, 130, 20, 1, Strip(101)));
        graphics->AddControl(new ISwitchControl(&plug, 300, 20, 4, Strip(5)));
        // Starts at 1 because the background has no parameter. A common start of 0.5 leaves room
        // to move both ways and makes the expected values below easy to work out.
        for (int i = 1; i <= 3; ++i) {
            graphics->GetControl(i)->SetValueFromPlugin(0.5);
        }
    }

    IControl* Control(int index) { return graphics->GetControl(index); }

    // Declared before the editor so that it is destroyed after it: the editor and its controls
    // hold pointers to this plug-in.
    RecordingPlug plug;
    std::unique_ptr<IGraphicsOffscreen> graphics;
};

TEST_F(MouseRoutingTest, TheLaterOfTwoOverlappingControlsTakesThePress) {
    // x 140 lies in both knobs (100..163 and 130..193), x 110 only in the first. Neither press
    // moves the mouse, so each gesture is a begin and an end with no value between them.
    graphics->OnMouseDown(140, 50, Left());
    EXPECT_EQ(graphics->CaptureIndex(), 2);
    graphics->OnMouseUp(140, 50, Left());
    graphics->OnMouseDown(110, 50, Left());
    EXPECT_EQ(graphics->CaptureIndex(), 1);
    graphics->OnMouseUp(110, 50, Left());
    EXPECT_EQ(plug.events, (std::vector<PlugEvent>{Begin(1), End(1), Begin(0), End(0)}));
}

TEST_F(MouseRoutingTest, HiddenAndGrayedControlsLetThePressThrough) {
    Control(2)->Hide(true);
    graphics->OnMouseDown(140, 50, Left());
    EXPECT_EQ(graphics->CaptureIndex(), 1);
    graphics->OnMouseUp(140, 50, Left());
    // With knob 2 still hidden and knob 1 now grayed, only the background is left under the point.
    // It is captured like any control, but its parameter index is -1, so this second press adds no
    // events.
    Control(1)->SetGrayed(true);
    graphics->OnMouseDown(140, 50, Left());
    EXPECT_EQ(graphics->CaptureIndex(), 0) << "the background is hit-testable";
    graphics->OnMouseUp(140, 50, Left());
    EXPECT_EQ(plug.events, (std::vector<PlugEvent>{Begin(0), End(0)}));
}

TEST_F(MouseRoutingTest, DragSendsBeginValuesAndEnd) {
    graphics->OnMouseDown(110, 50, Left());
    graphics->OnMouseDrag(110, 40, Left());
    graphics->OnMouseDrag(115, 40, Left());   // sideways: a vertical knob does not move
    graphics->OnMouseDrag(115, 40, Left());   // no movement: not delivered
    graphics->OnMouseDrag(115, -500, Left()); // outside the editor: still the captured knob
    graphics->OnMouseUp(115, -500, Left());
    // Ten pixels up at 256 pixels for the full range gives 0.5 + 0.0390625 = 0.5390625, which then
    // goes through the parameter's NormalizedAsShown. The sideways drag leaves the value alone but
    // still sends it, hence two equal sends in the list.
    const double afterFirst = plug.GetParam(0)->NormalizedAsShown(0.5 + 10.0 / 256.0);
    EXPECT_EQ(plug.events, (std::vector<PlugEvent>{Begin(0), Send(0, afterFirst),
                                                   Send(0, afterFirst), Send(0, 1.0), End(0)}));
    // The last drag goes up 540 pixels, more than twice the full range, so the value stops at
    // exactly 1.0, which is 100 in the parameter's own units.
    EXPECT_EQ(Control(1)->Value(), 1.0);
    EXPECT_EQ(plug.GetParam(0)->Value(), 100.0);
    EXPECT_EQ(graphics->CaptureIndex(), -1);
    EXPECT_EQ(graphics->LastMouseX(), -1);
}

TEST_F(MouseRoutingTest, RightPressAsksForTheHostMenuAndItsReleaseEndsNoGesture) {
    // With API kind 1 a right press becomes a menu request carrying the press point unchanged.
    // Nothing is captured, so the release has no gesture to end.
    graphics->OnMouseDown(320, 40, Right());
    EXPECT_EQ(graphics->CaptureIndex(), -1);
    EXPECT_EQ(Control(3)->Value(), 0.5) << "the switch did not see the press";
    graphics->OnMouseUp(320, 40, Right());
    EXPECT_EQ(plug.events, (std::vector<PlugEvent>{Menu(4, 320, 40)}));
}

TEST_F(MouseRoutingTest, RightPressOnTheBackgroundDoesNothingVisible) {
    graphics->OnMouseDown(600, 120, Right());
    graphics->OnMouseUp(600, 120, Right());
    EXPECT_TRUE(plug.events.empty());
    EXPECT_EQ(plug.updated.size(), 0u);
}

TEST_F(MouseRoutingTest, PressesOutsideEveryControlDoNothing) {
    // The points lie beyond the 665 x 140 background, so unlike an empty spot inside the editor
    // they hit no control at all.
    graphics->OnMouseDown(700, 300, Left());
    graphics->OnMouseDrag(710, 200, Left());
    graphics->OnMouseWheel(700, 300, IMouseState(), 3);
    EXPECT_FALSE(graphics->OnMouseDblClick(700, 300, Left()));
    graphics->OnMouseUp(700, 300, Left());
    EXPECT_TRUE(plug.events.empty());
}

// Every value the host hears lies inside a gesture of its own, and every end has its start.
TEST_F(MouseRoutingTest, WheelNotchesAndDoubleClicksAreGesturesOfTheirOwn) {
    graphics->OnMouseWheel(110, 50, IMouseState(), 2);
    // Two notches add 0.02, so one notch is a hundredth of the range. The tolerance absorbs
    // rounding in the sum; the event check then uses the control's actual value.
    EXPECT_NEAR(Control(1)->Value(), 0.52, 1e-12);
    EXPECT_EQ(plug.events,
              (std::vector<PlugEvent>{Begin(0), Send(0, Control(1)->Value()), End(0)}));

    plug.events.clear();
    // False means that the double click captured nothing: its gesture is already complete, and the
    // release that follows must not add a second end.
    EXPECT_FALSE(graphics->OnMouseDblClick(110, 50, Left()));
    graphics->OnMouseUp(110, 50, Left());
    EXPECT_EQ(Control(1)->Value(), 0.5) << "back to the default";
    EXPECT_EQ(plug.events, (std::vector<PlugEvent>{Begin(0), Send(0, 0.5), End(0)}));

    plug.events.clear();
    EXPECT_FALSE(graphics->OnMouseDblClick(320, 40, Left())); // the switch steps once more
    graphics->OnMouseUp(320, 40, Left());
    // Five frames make four steps of 0.25, so one step takes the switch from 0.5 to 0.75.
    EXPECT_EQ(plug.events, (std::vector<PlugEvent>{Begin(4), Send(4, 0.75), End(4)}));
}

TEST_F(MouseRoutingTest, WheelInsideADragBelongsToTheDragsGesture) {
    graphics->OnMouseDown(110, 50, Left());
    graphics->OnMouseWheel(110, 50, IMouseState(), 1);
    graphics->OnMouseUp(110, 50, Left());
    EXPECT_EQ(plug.events,
              (std::vector<PlugEvent>{Begin(0), Send(0, Control(1)->Value()), End(0)}));
}

TEST_F(MouseRoutingTest, APressWhoseReleaseNeverCameIsEndedByTheNextPress) {
    graphics->OnMouseDown(110, 50, Left());
    // The first knob's end must come before the second knob's begin, or the host would see two
    // gestures open at once.
    graphics->OnMouseDown(140, 50, Left());
    graphics->OnMouseUp(140, 50, Left());
    EXPECT_EQ(plug.events, (std::vector<PlugEvent>{Begin(0), End(0), Begin(1), End(1)}));
}

TEST_F(MouseRoutingTest, DoubleClickAsClickCapturesAndPressesUntilTheRelease) {
    Control(3)->SetDblClickAsClick(true);
    // True reports a capture here, so the gesture stays open until the release. The event list
    // equals that of an ordinary double click; the return value and the capture index tell the two
    // apart.
    EXPECT_TRUE(graphics->OnMouseDblClick(320, 40, Left()));
    EXPECT_EQ(graphics->CaptureIndex(), 3);
    EXPECT_EQ(Control(3)->Value(), 0.75);
    graphics->OnMouseUp(320, 40, Left());
    EXPECT_EQ(plug.events, (std::vector<PlugEvent>{Begin(4), Send(4, 0.75), End(4)}));
}

TEST_F(MouseRoutingTest, KeysArePassedOnWhenNoControlTakesThem) {
    // One x over a knob, one over the bare background and one outside the editor.
    for (int x : {110, 600, 800}) {
        EXPECT_FALSE(graphics->OnKeyDown(x, 50, kKeySpace));
    }
}

TEST_F(MouseRoutingTest, HoverIsOff) {
    EXPECT_FALSE(graphics->OnMouseOver(110, 50, IMouseState()));
    EXPECT_EQ(graphics->MouseOverIndex(), -1);
}

class OtherApiMouseRoutingTest : public MouseRoutingTest {
protected:
    OtherApiMouseRoutingTest() : MouseRoutingTest(0) {}
};

TEST_F(OtherApiMouseRoutingTest, RightPressIsAnOrdinaryGestureOutsideVst3) {
    // The same press as in the menu test, but with API kind 0: the switch sees it and steps by
    // 0.25.
    graphics->OnMouseDown(320, 40, Right());
    graphics->OnMouseUp(320, 40, Right());
    EXPECT_EQ(plug.events, (std::vector<PlugEvent>{Begin(4), Send(4, 0.75), End(4)}));
}

// Takes every key; stands for a control or a key catcher that wants them.
class KeyTaker : public IBitmapControl {
public:
    KeyTaker(IPlugBase* plug, int x) : IBitmapControl(plug, x, 0, -1, Strip(1)) {}
    bool OnKeyDown(int, int, IKeyCode key) override {
        last = key;
        return true;
    }
    int last = -1;
};

TEST_F(MouseRoutingTest, KeysGoToTheControlUnderTheMouseOrTheCatcherButNeverTheBackground) {
    KeyTaker* taker = new KeyTaker(&plug, 400);
    graphics->AddControl(taker);
    // Never added to the editor's controls, so keys can reach it only through SetKeyCatcher,
    // wherever its rectangle lies.
    KeyTaker* catcher = new KeyTaker(&plug, 0);
    EXPECT_TRUE(graphics->OnKeyDown(410, 10, kKeyUp));
    EXPECT_EQ(taker->last, kKeyUp);
    EXPECT_FALSE(graphics->OnKeyDown(600, 120, kKeyDown)) << "background, no catcher";
    graphics->SetKeyCatcher(catcher);
    EXPECT_TRUE(graphics->OnKeyDown(600, 120, kKeyDown));
    EXPECT_EQ(catcher->last, kKeyDown);
}

} // namespace

} // namespace tidewell
