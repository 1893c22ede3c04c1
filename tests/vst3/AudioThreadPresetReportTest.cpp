// A preset selected by a block whose host takes no output changes: the host hears of it from
// the UI thread's next editor tick, never from the audio thread.
#include <gtest/gtest.h>

#include "editor/IGraphics.h"
#include "tests/stress/InProcessEffect.h"
#include "tools/vst3host/ParameterChanges.h"
#include "tools/vst3host/ProcessBuffers.h"
#include "tools/vst3host/RecordingComponentHandler.h"

#include <thread>

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace tidewell {

using Kind = ComponentHandlerCall::Kind;

namespace {

constexpr ParamID kPresetId = 0x70727374;

class AudioThreadPreset : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(editor, nullptr);
        ASSERT_TRUE(effect.Start(2, kSample32, 64, 48000.0));
    }
    // One block selecting program, on a thread of its own, with no output changes.
    void SelectOnAudioThread(int program) {
        std::thread audio([&] {
            ProcessBuffers buffers(2, 2, 64, kSample32);
            ParameterChanges changes;
            changes.AddPoint(kPresetId, 0, program / 8.0);
            effect.Processor()->process(buffers.Prepare(64, &changes));
        });
        audio.join();
    }
    void Tick() {
        IBounds dirty;
        editor->CollectDirtyRect(dirty);
    }

    InProcessEffect effect;
    RecordingComponentHandler& handler = effect.Handler();
    IGraphics* editor = effect.Editor();
};

} // namespace

TEST_F(AudioThreadPreset, IsReportedOnceByTheNextEditorTick) {
    Tick();
    SelectOnAudioThread(3);
    EXPECT_EQ(effect.Effect().GetParam(kMix)->Value(), 40.0);
    EXPECT_EQ(handler.CountOf(Kind::kRestartComponent), 0u);
    Tick();
    const std::vector<ComponentHandlerCall> calls = handler.Calls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].kind, Kind::kRestartComponent);
    EXPECT_EQ(calls[0].flags, kParamValuesChanged);
    Tick();
    EXPECT_EQ(handler.CountOf(Kind::kRestartComponent), 1u);
}

} // namespace tidewell
