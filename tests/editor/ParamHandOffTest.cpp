#include "EditorTestSupport.h"
#include "editor/IKnobControl.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace tidewell {

namespace {

IBitmapInfo KnobStrip() {
    IBitmapInfo info;
    info.width = 64;
    info.height = 6464;
    info.frameCount = 101;
    return info;
}

// Values from the audio thread reach the controls through the editor's hand-off. These tests
// are meant to be run under ThreadSanitizer as well.
class ParamHandOffTest : public ::testing::Test {
protected:
    void SetUp() override {
        graphics = MakeOffscreen(&plug);
        for (int p = 0; p < 8; ++p) {
            graphics->AddControl(new IKnobMultiControl(&plug, p * 70, 0, p, KnobStrip()));
            graphics->SetControlsFromPlugin(p, 0.5); // as attaching does: the defaults
        }
        graphics->PrepareSurface();
        graphics->OpenWindow(nullptr);
        graphics->Tick();
    }

    RecordingPlug plug;
    std::unique_ptr<IGraphicsOffscreen> graphics;
};

TEST_F(ParamHandOffTest, TheLatestValueOfEachParameterIsShownOnTheNextTick) {
    graphics->SetParamFromPlugin(2, 0.1, true);
    graphics->SetParamFromPlugin(2, 0.9, true);
    graphics->SetParamFromPlugin(5, 0.0, false);
    ASSERT_TRUE(graphics->Tick());
    EXPECT_EQ(graphics->GetControl(2)->Value(), 0.9);
    EXPECT_EQ(graphics->GetControl(5)->Value(), 0.0);
}

TEST_F(ParamHandOffTest, UserGestureStartsFromAHostValueNotYetShownAndIsNotUndone) {
    graphics->SetParamFromPlugin(4, 0.2, true); // arrives between two ticks
    graphics->OnMouseDown(4 * 70 + 10, 40, IMouseState());
    graphics->OnMouseDrag(4 * 70 + 10, 8, IMouseState()); // 32 pixels up: + 0.125
    graphics->OnMouseUp(4 * 70 + 10, 8, IMouseState());
    const double moved = plug.GetParam(4)->NormalizedAsShown(0.325);
    EXPECT_DOUBLE_EQ(graphics->GetControl(4)->Value(), moved);
    graphics->Tick();
    EXPECT_DOUBLE_EQ(graphics->GetControl(4)->Value(), moved);
}

TEST_F(ParamHandOffTest, AudioThreadWritesWhileTheUserInterfaceTicks) {
    constexpr int kRounds = 20000;
    std::atomic<bool> done{false};
    std::thread audio([&] {
        for (int i = 1; i <= kRounds; ++i) {
            IPlugLockGuard lock(plug);
            for (int p = 0; p < 8; ++p) {
                graphics->SetParamFromPlugin(p, static_cast<double>((i + p) % 1000) / 1000.0, true);
            }
        }
        IPlugLockGuard lock(plug);
        for (int p = 0; p < 8; ++p) {
            graphics->SetParamFromPlugin(p, p / 10.0, true);
        }
        done.store(true);
    });
    // The user-interface thread: ticks, and a user dragging knob 3 meanwhile.
    int ticks = 0;
    while (!done.load()) {
        graphics->Tick();
        graphics->OnMouseDown(3 * 70 + 10, 10, IMouseState());
        graphics->OnMouseDrag(3 * 70 + 10, 9, IMouseState());
        graphics->OnMouseUp(3 * 70 + 10, 9, IMouseState());
        ++ticks;
    }
    audio.join();
    graphics->Tick();
    for (int p = 0; p < 8; ++p) {
        if (p == 3) {
            continue; // the dragged knob may hold the user's change made after the host's value
        }
        EXPECT_DOUBLE_EQ(graphics->GetControl(p)->Value(), p / 10.0) << "param " << p;
    }
    EXPECT_GT(ticks, 0);
}

} // namespace

} // namespace tidewell
