/*
 * Checks that the editor looks and behaves the same at different display scales. The fixture opens
 * an offscreen editor with a background and three controls laid out in unscaled layout pixels; the
 * tests set a scale, let the editor draw, and then read window pixels, recorded events or dirty
 * rectangles. The fixture images have distinct colours per frame and per size set, so a single
 * pixel tells which image was drawn. The last test works on a bare editor to follow the system's
 * scale.
 */
#include "EditorTestSupport.h"
#include "editor/IBitmapControl.h"
#include "editor/IKnobControl.h"

#include <gtest/gtest.h>

#include <cmath>

namespace tidewell {

namespace {

// The fixture background, a knob on param 0 at (100, 20), a five-state switch on param 4 at
// (300, 20) and the two-state switch (a strip without a 2x set) on param 5 at (20, 20).
class DisplayScaleTest : public ::testing::Test {
protected:
    // The background goes in first, which puts the knob at index 1, where the tests fetch it. The
    // raw editor pointer is taken before release() hands the object to the plug.
    void SetUp() override {
        auto host = MakeOffscreen(&plug);
        editor = host.get();
        const IBitmapInfo background = editor->LoadImageStrip(106, "background.png", 1);
        editor->InsertBackground(new IBitmapControl(&plug, 0, 0, -1, background, 1));
        editor->AddControl(
            new IKnobMultiControl(&plug, 100, 20, 0, editor->LoadImageStrip(101, "vol.png", 101)));
        editor->AddControl(
            new ISwitchControl(&plug, 300, 20, 4, editor->LoadImageStrip(103, "pitch.png", 5)));
        editor->AddControl(
            new ISwitchControl(&plug, 20, 20, 5, editor->LoadImageStrip(107, "mono.png", 2)));
        plug.AttachEditor(host.release());
        editor->OpenWindow(nullptr);
    }

    uint32_t Shown(int x, int y) { return editor->Screen()->Pixel(x, y); }
    // Whether every window pixel of the rectangle shows colour.
    bool Filled(const IBounds& r, uint32_t colour) {
        // The right and bottom edges are exclusive, and one differing pixel fails the whole
        // rectangle. An empty rectangle would pass.
        for (int y = r.top; y < r.bottom; ++y) {
            for (int x = r.left; x < r.right; ++x) {
                if (Shown(x, y) != colour) {
                    return false;
                }
            }
        }
        return true;
    }

    RecordingPlug plug;
    IGraphicsOffscreen* editor = nullptr;
};

TEST_F(DisplayScaleTest, AtTwoEveryStripWithATwiceSizeSetIsDrawnFromItPixelForPixel) {
    ASSERT_TRUE(editor->SetContentScale(2.0));
    ASSERT_TRUE(editor->Tick());
    ASSERT_EQ(editor->Screen()->Width(), 1330);
    ASSERT_EQ(editor->Screen()->Height(), 280);
    // Layout (100, 20) and a 64 pixel frame double to this rectangle. Frame colours count from 0,
    // so 0.3 over 101 frames is colour 30.
    EXPECT_TRUE(Filled(IBounds(200, 40, 328, 168), FramePixel2x(30))) << "knob at 0.3";
    EXPECT_TRUE(Filled(IBounds(600, 40, 728, 168), FramePixel2x(2))) << "switch at 2 of 4";
    EXPECT_TRUE(Filled(IBounds(40, 40, 168, 168), FramePixel(1))) << "1x set, enlarged";
    // These points lie beside or below the controls, including the column just left of the knob
    // and the window's last pixel.
    for (const auto& p : {std::pair<int, int>{0, 0}, {199, 100}, {1329, 279}, {700, 250}}) {
        EXPECT_EQ(Shown(p.first, p.second), Background2xPixel(p.first, p.second))
            << p.first << ", " << p.second;
    }
}

TEST_F(DisplayScaleTest, OtherScalesResampleTheNearestLargerSetToTheRoundedSize) {
    struct Case {
        double scale;
        int width, height;
        IBounds knob;
    } cases[] = {
        {1.5, 998, 210, IBounds(150, 30, 246, 126)},
        {3.0, 1995, 420, IBounds(300, 60, 492, 252)},
        {1.25, 831, 175, IBounds(125, 25, 205, 105)},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(editor->SetContentScale(c.scale));
        editor->Tick();
        ASSERT_EQ(editor->Screen()->Width(), c.width) << c.scale;
        ASSERT_EQ(editor->Screen()->Height(), c.height) << c.scale;
        // Each frame has one flat colour, so a resampler that reached into the neighbouring frame
        // would leave wrong pixels at the edges.
        EXPECT_TRUE(Filled(c.knob, FramePixel2x(30))) << c.scale;
        EXPECT_NE(Shown(c.knob.left - 1, c.knob.top), FramePixel2x(30)) << c.scale;
        EXPECT_NE(Shown(c.knob.right, c.knob.bottom - 1), FramePixel2x(30)) << c.scale;
    }
}

TEST_F(DisplayScaleTest, GesturesGiveTheSameValuesAtEveryScale) {
    IMouseState left;
    left.left = true;
    for (double scale : {1.0, 1.5, 2.0, 3.0}) {
        ASSERT_TRUE(editor->SetContentScale(scale));
        // The previous round moved the knob, so each scale starts again from 0.3.
        editor->GetControl(1)->SetValueFromPlugin(0.3);
        plug.events.clear();
        // Press on the knob's centre, then 24 layout pixels up, in window pixels.
        const auto at = [scale](double layout) { return static_cast<int>(layout * scale); };
        // All the layout coordinates used here are even, so 1.5 also gives whole window pixels
        // (132 becomes 198) and the truncating cast loses nothing.
        editor->OnMouseDown(at(132), at(52), left);
        editor->OnMouseDrag(at(132), at(28), left);
        editor->OnMouseUp(at(132), at(28), left);
        editor->OnMouseWheel(at(132), at(52), IMouseState(), 1);
        // 24 layout pixels are 24 / 256 of the travel at any scale. The wheel notch then adds its
        // hundredth to the value the drag left.
        const double dragged = plug.GetParam(0)->NormalizedAsShown(0.3 + 24.0 / 256.0);
        const double wheeled = plug.GetParam(0)->NormalizedAsShown(dragged + 0.01);
        EXPECT_EQ(plug.events, (std::vector<PlugEvent>{Begin(0), Send(0, dragged), End(0), Begin(0),
                                                       Send(0, wheeled), End(0)}))
            << scale;
        plug.events.clear();
        // The host's menu opens where the pointer is, in window pixels.
        IMouseState right;
        right.right = true;
        editor->OnMouseDown(at(350), at(40), right);
        EXPECT_EQ(plug.events.front(), Menu(4, at(350), at(40))) << scale;
        editor->OnMouseUp(at(350), at(40), right);
    }
}

TEST_F(DisplayScaleTest, ScaleChangesMakeTheSurfaceAgainAndAskThePluginForTheSize) {
    EXPECT_EQ(editor->EditorWidth(), 665);
    ASSERT_TRUE(editor->SetContentScale(2.0));
    EXPECT_EQ(plug.resizedWidth, 1330);
    EXPECT_EQ(plug.resizedHeight, 280);
    EXPECT_EQ(editor->EditorWidth(), 1330);
    EXPECT_EQ(editor->EditorHeight(), 280);
    EXPECT_EQ(editor->Surface()->Width(), 1330);
    IBounds dirty;
    ASSERT_TRUE(editor->CollectDirtyRect(dirty)) << "everything is drawn again";
    // The background image is 927 by 475, larger than the window, and the dirty rectangle is not
    // cut to the window's 1330 by 280.
    EXPECT_EQ(dirty, IBounds(0, 0, 1854, 950)) << "the whole background, in window pixels";
    // Painting settles the full redraw, so that the rectangle collected further down is the knob's
    // alone.
    editor->Paint(dirty);

    // A host factor outside 1 to 4, or one that is no finite number, is refused and the old scale
    // stays; it is not pulled into range as the system's is.
    for (double refused : {0.5, 0.99, 4.01, std::nan(""), HUGE_VAL}) {
        EXPECT_FALSE(editor->SetContentScale(refused)) << refused;
        EXPECT_EQ(editor->Scale(), 2.0);
    }
    editor->SetSystemScale(1.0);
    EXPECT_EQ(editor->Scale(), 2.0) << "the host's factor wins over the system's";

    editor->GetControl(1)->SetValueFromPlugin(0.5);
    ASSERT_TRUE(editor->CollectDirtyRect(dirty));
    EXPECT_EQ(dirty, IBounds(200, 40, 328, 168)) << "the knob, in window pixels";
}

TEST(DisplayScaleSystem, TheSystemsScaleIsLimitedAndFollowedUntilTheHostGivesOne) {
    RecordingPlug plug;
    auto editor = MakeOffscreen(&plug);
    editor->PrepareSurface();
    // Below 1 and above 4 the system's scale is limited to those ends.
    editor->SetSystemScale(0.75);
    EXPECT_EQ(editor->Scale(), 1.0);
    editor->SetSystemScale(9.0);
    EXPECT_EQ(editor->Scale(), 4.0);
    editor->SetSystemScale(1.5);
    EXPECT_EQ(editor->Scale(), 1.5);
    EXPECT_EQ(editor->Surface()->Width(), 998);
    // A host factor of 1.0 counts as a given one too: the system's later 2.0 must not replace it.
    ASSERT_TRUE(editor->SetContentScale(1.0));
    editor->SetSystemScale(2.0);
    EXPECT_EQ(editor->Scale(), 1.0);
}

} // namespace

} // namespace tidewell
