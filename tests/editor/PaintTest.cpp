/*
 * Paints an offscreen editor over the fixture pictures and checks which pixels change, which
 * controls draw and which rectangle is presented. Values from the plug-in wait in the editor until
 * a tick, or a direct CollectDirtyRect, hands them to the controls. A tick lets the controls run
 * their timers, gathers the dirty rectangles and paints their union; it does so only while the
 * window is open, so tests that tick open it first. Rectangles are half open: the knob at (100,
 * 20, 164, 84) ends at pixel (163, 83). A second fixture repeats the setup with looser drawing
 * rules.
 */
#include "EditorTestSupport.h"
#include "editor/IBitmapControl.h"
#include "editor/IKnobControl.h"

#include <gtest/gtest.h>

namespace tidewell {

namespace {

// A knob that counts its Draw calls.
class CountingKnob : public IKnobMultiControl {
public:
    CountingKnob(IPlugBase* plug, int x, int y, int param, const IBitmapInfo& strip)
        : IKnobMultiControl(plug, x, y, param, strip) {}
    // Counts the call before drawing, so a call whose output is clipped away entirely counts too.
    bool Draw(IGraphics& graphics) override {
        ++draws;
        return IKnobMultiControl::Draw(graphics);
    }
    int draws = 0;
};

// An offscreen editor that paints the way non-strict editors do.
class LooseOffscreen : public IGraphicsOffscreen {
public:
    explicit LooseOffscreen(IPlugBase* plug)
        : IGraphicsOffscreen(plug, 665, 140, 25, FixtureModule()) {
        SetDrawingFlags(false, false, false);
    }
};

// The fixture background, a knob on param 0 at (100, 20) and a switch on param 4 at
// (300, 20), attached to the plug-in.
class PaintTest : public ::testing::Test {
protected:
    void SetUp() override { Build(MakeOffscreen(&plug)); }

    // Takes the editor as an argument so that a derived fixture can supply one with other drawing
    // flags. The background goes in first and becomes control 0.
    void Build(std::unique_ptr<IGraphicsOffscreen> host) {
        graphics = std::move(host);
        const IBitmapInfo background = graphics->LoadImageStrip(106, "background.png", 1);
        const IBitmapInfo knobStrip = graphics->LoadImageStrip(101, "vol.png", 101);
        const IBitmapInfo switchStrip = graphics->LoadImageStrip(103, "pitch.png", 5);
        graphics->InsertBackground(new IBitmapControl(&plug, 0, 0, -1, background, 1));
        knob = new CountingKnob(&plug, 100, 20, 0, knobStrip);
        graphics->AddControl(knob);
        sw = new ISwitchControl(&plug, 300, 20, 4, switchStrip);
        graphics->AddControl(sw);
        plug.AttachEditor(graphics.get());
        // AttachEditor received the raw pointer, so the unique_ptr must let go here or the editor
        // would be deleted twice. From now on the tests use editor; graphics is empty.
        editor = graphics.release(); // the plug-in owns it now
    }

    // Reads the screen, not the surface. Tests that overwrite the surface to detect drawing read
    // Surface() directly.
    uint32_t Shown(int x, int y) { return editor->Screen()->Pixel(x, y); }

    RecordingPlug plug;
    std::unique_ptr<IGraphicsOffscreen> graphics;
    IGraphicsOffscreen* editor = nullptr;
    CountingKnob* knob = nullptr;
    ISwitchControl* sw = nullptr;
};

TEST_F(PaintTest, AttachingGivesEveryControlItsParameterAsDefault) {
    // Attaching alone sets the values and creates the surface; no window or tick is needed.
    EXPECT_DOUBLE_EQ(knob->Value(), 0.3);
    EXPECT_DOUBLE_EQ(knob->DefaultValue(), 0.3);
    EXPECT_DOUBLE_EQ(sw->Value(), 0.5);
    ASSERT_NE(editor->Surface(), nullptr);
    EXPECT_EQ(editor->Surface()->Width(), 665);
    EXPECT_EQ(editor->Surface()->Height(), 140);
}

TEST_F(PaintTest, OnlyTheTopLeftOfTheBigBackgroundIsShown) {
    editor->OpenWindow(nullptr);
    // Both controls are hidden so that every pixel must come from the background. The 927 x 475
    // picture is cut off at the editor's 665 x 140, not scaled or shifted.
    knob->Hide(true);
    sw->Hide(true);
    ASSERT_TRUE(editor->Tick());
    for (int y = 0; y < 140; ++y) {
        for (int x = 0; x < 665; ++x) {
            ASSERT_EQ(Shown(x, y), BackgroundPixel(x, y)) << x << "," << y;
        }
    }
}

TEST_F(PaintTest, ControlsShowTheFrameOfTheirValue) {
    editor->OpenWindow(nullptr);
    editor->Tick();
    // A value of 0.3 over 101 frames picks frame 0.3 * 100 = 30, and the switch's 0.5 over five
    // frames picks 0.5 * 4 = 2. The points (163, 83) and (164, 83) straddle the knob's right edge.
    EXPECT_EQ(Shown(100, 20), FramePixel(30));
    EXPECT_EQ(Shown(163, 83), FramePixel(30));
    EXPECT_EQ(Shown(164, 83), BackgroundPixel(164, 83));
    EXPECT_EQ(Shown(330, 50), FramePixel(2)) << "pitch 2 of 0..4 shows the third frame";
}

TEST_F(PaintTest, AHostChangeIsRepaintedOnTheNextTwoTicks) {
    editor->OpenWindow(nullptr);
    ASSERT_TRUE(editor->Tick());
    // Opening costs a single repaint, so the editor is idle here and both repaints below come from
    // the host change.
    ASSERT_FALSE(editor->Tick()) << "nothing changed";

    editor->SetParamFromPlugin(0, 0.8, true);
    EXPECT_DOUBLE_EQ(knob->Value(), 0.3) << "controls change on the tick, not before";
    ASSERT_TRUE(editor->Tick());
    EXPECT_DOUBLE_EQ(knob->Value(), 0.8);
    EXPECT_EQ(editor->LastPresented(), knob->Rect());
    EXPECT_EQ(Shown(120, 40), FramePixel(80));
    // The value is already shown, yet the knob is painted once more; only the third tick finds
    // nothing to do.
    ASSERT_TRUE(editor->Tick());
    EXPECT_EQ(editor->LastPresented(), knob->Rect());
    EXPECT_FALSE(editor->Tick());
    EXPECT_TRUE(plug.events.empty()) << "host values are not sent back to the host";
}

TEST_F(PaintTest, PlainValuesFromThePluginAreNormalizedThroughTheRecord) {
    editor->SetParamFromPlugin(0, 75.0, false);
    editor->SetParamFromPlugin(1, 310.0 / 4.0, false); // no control: ignored
    editor->SetParamFromPlugin(99, 1.0, true);         // no parameter: ignored
    IBounds dirty;
    // Collecting delivers the waiting values as well, even with no window open. Parameter 0 runs
    // from 0 to 100, so the plain value 75 becomes 0.75.
    editor->CollectDirtyRect(dirty);
    EXPECT_DOUBLE_EQ(knob->Value(), 0.75);
}

TEST_F(PaintTest, DirtyRectangleIsTheUnionOfTheDirtyControls) {
    IBounds dirty;
    editor->OpenWindow(nullptr);
    editor->Tick();
    EXPECT_FALSE(editor->CollectDirtyRect(dirty));
    EXPECT_TRUE(dirty.IsEmpty());
    knob->MarkDirty(false);
    sw->MarkDirty(false);
    ASSERT_TRUE(editor->CollectDirtyRect(dirty));
    // The union is one rectangle, so it also covers the clean gap between the knob's right edge at
    // 164 and the switch's left edge at 300.
    EXPECT_EQ(dirty, IBounds(100, 20, 364, 84));
    editor->GetControl(0)->MarkDirty(false);
    ASSERT_TRUE(editor->CollectDirtyRect(dirty));
    // The background counts with its full picture size; the rectangle is not cut to the 665 x 140
    // editor.
    EXPECT_EQ(dirty, IBounds(0, 0, 927, 475));
}

TEST_F(PaintTest, PaintingTouchesOnlyTheUpdateRectangle) {
    editor->OpenWindow(nullptr);
    editor->Tick();
    // A marker colour over the whole surface reveals every pixel that Paint writes. No control is
    // dirty at this point, so the drawing follows from the area alone.
    editor->Surface()->Fill(0x12345678u);
    const IBounds area(120, 30, 130, 40);
    editor->Paint(area);
    for (int y = 0; y < 140; ++y) {
        for (int x = 0; x < 665; ++x) {
            const bool inside = x >= 120 && x < 130 && y >= 30 && y < 40;
            ASSERT_EQ(editor->Surface()->Pixel(x, y) != 0x12345678u, inside) << x << "," << y;
        }
    }
    EXPECT_EQ(editor->Surface()->Pixel(125, 35), FramePixel(30));
    EXPECT_EQ(editor->LastPresented(), area);
}

TEST_F(PaintTest, AnAreaEndingAtAControlsLeftEdgeDrawsItEmpty) {
    editor->OpenWindow(nullptr);
    editor->Tick();
    editor->Surface()->Fill(0x12345678u);
    const int before = knob->draws;
    // The area covers columns 40 to 99 and the knob starts at column 100, so they share no pixel.
    // The intersection test still counts touching at this end, though not at the other, so a
    // symmetric test would change the draw count.
    editor->Paint(IBounds(40, 20, 100, 84));
    EXPECT_EQ(knob->draws, before + 1) << "the lopsided test lets the edge through";
    EXPECT_EQ(editor->Surface()->Pixel(100, 50), 0x12345678u) << "but nothing is drawn";
    editor->Paint(IBounds(164, 20, 200, 84));
    EXPECT_EQ(knob->draws, before + 1) << "an area starting at its right edge misses it";
}

TEST_F(PaintTest, PaintDrawsIntersectingControlsAndCleansAll) {
    editor->OpenWindow(nullptr);
    editor->Tick();
    knob->MarkDirty(false);
    sw->MarkDirty(false);
    const int before = knob->draws;
    // The area holds only the switch, but the knob loses its dirty mark too. A caller must
    // therefore pass a rectangle that covers every dirty control, as CollectDirtyRect returns, or
    // a change stays off the screen.
    editor->Paint(IBounds(300, 20, 364, 84));
    EXPECT_EQ(knob->draws, before);
    EXPECT_FALSE(knob->IsDirty()) << "cleaned whether drawn or not";
    EXPECT_FALSE(sw->IsDirty());
}

TEST_F(PaintTest, GrayedControlsDrawAtAQuarter) {
    editor->OpenWindow(nullptr);
    knob->SetGrayed(true);
    editor->Tick();
    const uint32_t bg = BackgroundPixel(120, 40);
    const uint32_t fg = FramePixel(30);
    // Source alpha 255 at weight 0.25: O = 64, channel = s + (d - s) * 192 / 256.
    auto mix = [](int s, int d) { return s + (d - s) * 192 / 256; };
    // Integer division drops the fraction toward zero, so the expected value must use the same
    // formula to match exactly. For example, s = 100 and d = 200 give 100 + 19200 / 256 = 175.
    EXPECT_EQ(Shown(120, 40), PackARGB(255, mix(RedOf(fg), RedOf(bg)),
                                       mix(GreenOf(fg), GreenOf(bg)), mix(BlueOf(fg), BlueOf(bg))));
}

TEST_F(PaintTest, OpeningRepaintsEverythingAndAClosedWindowDoesNotTick) {
    editor->OpenWindow(nullptr);
    editor->Tick();
    editor->CloseWindow();
    EXPECT_FALSE(editor->IsWindowOpen());
    knob->MarkDirty(false);
    EXPECT_FALSE(editor->Tick());
    // The pointer is a made-up parent handle, used only to check that Parent() returns what was
    // passed in.
    EXPECT_NE(editor->OpenWindow(reinterpret_cast<void*>(0x1234)), nullptr);
    EXPECT_TRUE(editor->IsWindowOpen());
    EXPECT_EQ(editor->Parent(), reinterpret_cast<void*>(0x1234));
    ASSERT_TRUE(editor->Tick());
    // Reopening marks everything dirty, so the union grows from the knob marked above to the full
    // background rectangle.
    EXPECT_EQ(editor->LastPresented(), IBounds(0, 0, 927, 475));
}

// A control that shows what no parameter carries: it looks at its source on every tick and
// marks itself dirty when that changed.
class TickedControl : public IControl {
public:
    TickedControl(IPlugBase* plug, const IBounds& rect)
        : IControl(plug, rect, -1, IBlend(kBlendOpaque, 1.0f)) {}
    // Marks itself only when the value differs; marking on every call would make every tick
    // repaint and the editor would never be idle.
    void OnTimerTick() override {
        ++ticks;
        if (shown != source) {
            shown = source;
            MarkDirty(false);
        }
    }
    bool Draw(IGraphics&) override { return true; }
    int source = 0;
    int shown = 0;
    int ticks = 0;
};

TEST_F(PaintTest, EveryTickTicksTheControlsBeforeCollectingTheDirtyOnes) {
    auto* ticked = new TickedControl(&plug, IBounds(400, 30, 440, 60));
    editor->AddControl(ticked);
    editor->OpenWindow(nullptr);
    editor->Tick();
    EXPECT_FALSE(editor->Tick());
    ticked->source = 1;
    ASSERT_TRUE(editor->Tick()) << "marked on the tick that paints it";
    // Unlike a host change, this mark leads to one repaint only, so the next tick reports nothing
    // to do.
    EXPECT_EQ(editor->LastPresented(), IBounds(400, 30, 440, 60));
    EXPECT_FALSE(editor->Tick());
    // All four ticks reach the control, including the two that painted nothing.
    EXPECT_EQ(ticked->ticks, 4);
}

TEST_F(PaintTest, ResizeDropsTheControlsAndTellsThePlugin) {
    // The editor gives up its controls here, so knob and sw must not be used after this call.
    editor->Resize(300, 200);
    EXPECT_EQ(editor->NControls(), 0);
    EXPECT_EQ(editor->Surface()->Width(), 300);
    EXPECT_EQ(editor->Surface()->Height(), 200);
    EXPECT_EQ(plug.resizedWidth, 300);
    EXPECT_EQ(plug.resizedHeight, 200);
    EXPECT_EQ(editor->CaptureIndex(), -1);
}

class LoosePaintTest : public PaintTest {
protected:
    void SetUp() override { Build(std::make_unique<LooseOffscreen>(&plug)); }
};

TEST_F(LoosePaintTest, ADirtyBackgroundRedrawsEverything) {
    editor->OpenWindow(nullptr);
    const int before = knob->draws;
    // No tick has run since opening, so the background is still dirty. That makes the whole editor
    // redraw: the knob at (100, 20) is drawn although it lies far outside the 10 x 10 area.
    editor->Paint(IBounds(0, 0, 10, 10));
    EXPECT_EQ(knob->draws, before + 1);
    EXPECT_FALSE(knob->IsDirty());
    EXPECT_EQ(editor->Surface()->Pixel(120, 40), FramePixel(30));
}

TEST_F(LoosePaintTest, OtherwiseOnlyDirtyControlsAndWhatTheyOverlap) {
    editor->OpenWindow(nullptr);
    // Cleans every control first, the background included; otherwise the dirty background would
    // force a full redraw and hide what is tested here.
    editor->Paint(IBounds(0, 0, 665, 140));
    const int before = knob->draws;
    sw->MarkDirty(false);
    editor->Paint(IBounds(300, 20, 364, 84));
    EXPECT_EQ(knob->draws, before);
    knob->MarkDirty(false);
    editor->Paint(IBounds(100, 20, 164, 84));
    EXPECT_EQ(knob->draws, before + 1);
}

} // namespace

} // namespace tidewell
