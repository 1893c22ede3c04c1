// A preset selected by a block whose host takes no output changes: the host hears of it from
// the UI thread's next editor tick, never from the audio thread.
#include <gtest/gtest.h>

#include "editor/IGraphics.h"
#include "product/Tidewell.h"
#include "tools/vst3host/HostApplication.h"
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
        effect = new Tidewell();
        ASSERT_EQ(effect->initialize(&host), kResultOk);
        ASSERT_EQ(effect->setComponentHandler(handler), kResultOk);
        editor = dynamic_cast<IGraphics*>(effect->GetEditor());
        ASSERT_NE(editor, nullptr);
        ProcessSetup setup = MakeProcessSetup(48000.0, 64, kSample32, kRealtime);
        ASSERT_EQ(effect->setupProcessing(setup), kResultOk);
        ASSERT_EQ(effect->setActive(true), kResultOk);
    }
    void TearDown() override {
        effect->setActive(false);
        effect->terminate();
        effect->release();
        handler->release();
    }
    // One block selecting program, on a thread of its own, with no output changes.
    void SelectOnAudioThread(int program) {
        std::thread audio([&] {
            ProcessBuffers buffers(2, 2, 64, kSample32);
            ParameterChanges changes;
            changes.AddPoint(kPresetId, 0, program / 9.0);
            effect->process(buffers.Prepare(64, &changes));
        });
        audio.join();
    }
    void Tick() {
        IBounds dirty;
        editor->CollectDirtyRect(dirty);
    }

    HostApplication host{"preset report test"};
    RecordingComponentHandler* handler = new RecordingComponentHandler();
    Tidewell* effect = nullptr;
    IGraphics* editor = nullptr;
};

} // namespace

TEST_F(AudioThreadPreset, IsReportedOnceByTheNextEditorTick) {
    Tick();
    SelectOnAudioThread(3);
    EXPECT_EQ(effect->GetParam(kMix)->Value(), 40.0);
    EXPECT_EQ(handler->CountOf(Kind::kRestartComponent), 0u);
    Tick();
    const std::vector<ComponentHandlerCall> calls = handler->Calls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].kind, Kind::kRestartComponent);
    EXPECT_EQ(calls[0].flags, kParamValuesChanged);
    Tick();
    EXPECT_EQ(handler->CountOf(Kind::kRestartComponent), 1u);
}

TEST_F(AudioThreadPreset, ThatFailsIsNotReported) {
    SelectOnAudioThread(9); // no such preset
    Tick();
    EXPECT_EQ(handler->CountOf(Kind::kRestartComponent), 0u);
}

} // namespace tidewell
