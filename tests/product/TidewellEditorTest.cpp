#include "product/TidewellEditor.h"
#include "editor/IBitmapControl.h"
#include "editor/IKnobControl.h"
#include "editor/ImageFrames.h"
#include "tests/editor/EditorTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

namespace tidewell {

namespace {

// The effect's editor over the fixture pictures, attached to a plug-in with the effect's
// parameters at their defaults.
class TidewellEditorTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto host = MakeOffscreen(&plug, kTidewellEditorWidth, kTidewellEditorHeight);
        editor = host.get();
        BuildTidewellEditor(*editor, plug);
        plug.AttachEditor(host.release());
        editor->OpenWindow(nullptr);
        editor->Tick();
    }

    RecordingPlug plug;
    IGraphicsOffscreen* editor = nullptr;
};

TEST_F(TidewellEditorTest, ControlsSitWhereTheLayoutPutsThem) {
    enum Kind { kBackground, kKnob, kSwitch };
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
    };
    ASSERT_EQ(editor->NControls(), 9);
    for (int i = 0; i < 9; ++i) {
        const Expected& e = expected[i];
        IControl* control = editor->GetControl(i);
        EXPECT_EQ(control->Rect(), e.rect) << "control " << i;
        EXPECT_EQ(control->ParamIndex(), e.param) << "control " << i;
        EXPECT_EQ(control->Blend().method, e.method) << "control " << i;
        EXPECT_EQ(control->Blend().weight, 1.0f) << "control " << i;
        EXPECT_TRUE(control->PromptDisabled()) << "control " << i;
        if (e.kind == kKnob) {
            auto* knob = dynamic_cast<IKnobMultiControl*>(control);
            ASSERT_NE(knob, nullptr) << "control " << i;
            EXPECT_EQ(knob->Direction(), kKnobVertical);
            EXPECT_EQ(knob->Gearing(), 4.0);
            EXPECT_EQ(knob->Image().frameCount, e.frames);
            EXPECT_NE(knob->Image().pixels, nullptr);
        } else {
            auto* bitmap = dynamic_cast<IBitmapControl*>(control);
            ASSERT_NE(bitmap, nullptr) << "control " << i;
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
    for (const Shown& s : shown) {
        const IBounds r = editor->GetControl(s.index)->Rect();
        EXPECT_EQ(editor->Screen()->Pixel(r.left + 32, r.top + 32), FramePixel(s.frame))
            << "control " << s.index;
        const IParamRecord* param = plug.GetParam(editor->GetControl(s.index)->ParamIndex());
        ASSERT_NE(param, nullptr);
        EXPECT_DOUBLE_EQ(editor->GetControl(s.index)->DefaultValue(), param->CurrentNormalized());
    }
    EXPECT_EQ(editor->Screen()->Pixel(300, 110), BackgroundPixel(300, 110));
}

TEST_F(TidewellEditorTest, AKnobDragReachesTheEffect) {
    IMouseState left;
    left.left = true;
    editor->OnMouseDown(520, 50, left);
    editor->OnMouseDrag(520, 26, left);
    editor->OnMouseUp(520, 26, left);
    const double moved = 0.3 + 24.0 / 256.0;
    EXPECT_EQ(plug.events, (std::vector<PlugEvent>{Begin(0), Send(0, moved), End(0)}));
    EXPECT_EQ(plug.updated, std::vector<int>{0});
    EXPECT_NEAR(plug.GetParam(0)->Value(), 100.0 * moved, 1e-9);
    ASSERT_TRUE(editor->Tick());
    EXPECT_EQ(editor->Screen()->Pixel(532, 52), FramePixel(FrameForValue(moved, 101) - 1));
}

TEST_F(TidewellEditorTest, SelectorsStepAndWrap) {
    IMouseState left;
    left.left = true;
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
    EXPECT_FALSE(editor->Tick());
}

} // namespace

} // namespace tidewell
