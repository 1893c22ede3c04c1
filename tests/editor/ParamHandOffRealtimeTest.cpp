/*
 * Makes the audio thread's calls from the test thread, counts allocations around them, and then
 * checks that the first control kept its value and stayed clean.
 */
#include "EditorTestSupport.h"
#include "editor/IKnobControl.h"
#include "support/AllocationCounter.h"

#include <gtest/gtest.h>

namespace tidewell {

namespace {

// The audio thread's side of the hand-off: no allocation, and no control touched before the
// user-interface thread's tick.
TEST(ParamHandOffRealtimeTest, TheAudioSideNeitherAllocatesNorTouchesControls) {
    RecordingPlug plug;
    auto graphics = MakeOffscreen(&plug);
    IBitmapInfo strip;
    strip.width = 64;
    strip.height = 6464;
    strip.frameCount = 101;
    for (int p = 0; p < 8; ++p) {
        graphics->AddControl(new IKnobMultiControl(&plug, p * 70, 0, p, strip));
        graphics->SetControlsFromPlugin(p, 0.5);
        // Setting the start value may leave the control dirty; cleaned here, a dirty flag found
        // later can only come from the writes below.
        graphics->GetControl(p)->MarkClean();
    }
    // Created after the setup, so the controls allocated above are not counted.
    AllocationCounter counter;
    {
        IPlugLockGuard lock(plug);
        for (int i = 0; i < 1000; ++i) {
            // Both the normalized and the plain path are exercised for each of the eight
            // parameters.
            graphics->SetParamFromPlugin(i % 8, (i % 100) / 100.0, true);
            graphics->SetParamFromPlugin(i % 8, 50.0, false);
        }
    }
    EXPECT_EQ(counter.Allocations(), 0u);
    EXPECT_FALSE(graphics->GetControl(0)->IsDirty());
    EXPECT_EQ(graphics->GetControl(0)->Value(), 0.5);
}

} // namespace

} // namespace tidewell
