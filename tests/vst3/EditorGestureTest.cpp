// Editor gestures end to end, in process: mouse events on the effect's own editor reach the
// host's component handler and the effect's parameters.
#include <gtest/gtest.h>

#include "editor/IGraphics.h"
#include "product/Tidewell.h"
#include "tools/vst3host/HostApplication.h"
#include "tools/vst3host/RecordingComponentHandler.h"

using namespace Steinberg;

namespace tidewell {

using Kind = ComponentHandlerCall::Kind;

namespace {

class EditorGesture : public testing::Test {
protected:
    void SetUp() override {
        effect = new Tidewell();
        ASSERT_EQ(effect->initialize(&host), kResultOk);
        ASSERT_EQ(effect->setComponentHandler(handler), kResultOk);
        editor = dynamic_cast<IGraphics*>(effect->GetEditor());
        ASSERT_NE(editor, nullptr);
    }
    void TearDown() override {
        effect->terminate();
        effect->release();
        handler->release();
    }

    HostApplication host{"gesture test"};
    RecordingComponentHandler* handler = new RecordingComponentHandler();
    Tidewell* effect = nullptr;
    IGraphics* editor = nullptr;
};

TEST_F(EditorGesture, KnobDragSendsBeginPerformEndAndChangesTheSound) {
    const IMouseState left{true, false, false, false, false};
    editor->OnMouseDown(532, 52, left); // the "Mix" knob, at 30 % (normalized 0.3)
    editor->OnMouseDrag(532, 20, left); // 32 pixels up: + 0.125
    editor->OnMouseDrag(532, -12, left);
    editor->OnMouseUp(532, -12, IMouseState{});

    const std::vector<ComponentHandlerCall> calls = handler->Calls();
    ASSERT_EQ(calls.size(), 4u);
    EXPECT_EQ(calls[0].kind, Kind::kBeginEdit);
    EXPECT_EQ(calls[1].kind, Kind::kPerformEdit);
    EXPECT_NEAR(calls[1].value, 0.425, 1e-12);
    EXPECT_EQ(calls[2].kind, Kind::kPerformEdit);
    EXPECT_NEAR(calls[2].value, 0.55, 1e-12);
    EXPECT_EQ(calls[3].kind, Kind::kEndEdit);
    for (const ComponentHandlerCall& call : calls) {
        EXPECT_EQ(call.id, static_cast<Vst::ParamID>(kMix));
    }
    EXPECT_NEAR(effect->GetParam(kMix)->Value(), 55.0, 1e-9);
    EXPECT_NEAR(effect->Processor().Mix(), 0.55, 1e-12);
}

TEST_F(EditorGesture, SwitchClickStepsTheParameterAndRightClickAsksForTheHostMenu) {
    IPlugView* view = effect->createView("editor"); // context menus go through the first view
    ASSERT_NE(view, nullptr);
    const IMouseState left{true, false, false, false, false};
    editor->OnMouseDown(372, 52, left); // "Reverb Pitch": 2 -> 3
    editor->OnMouseUp(372, 52, IMouseState{});
    EXPECT_EQ(effect->GetParam(kReverbPitch)->Value(), 3.0);
    EXPECT_EQ(effect->Processor().ReverbPitch(), 3);

    handler->Clear();
    const IMouseState right{false, true, false, false, false};
    editor->OnMouseDown(212, 52, right); // "Reverb Volume"
    editor->OnMouseUp(212, 52, IMouseState{});
    const std::vector<ComponentHandlerCall> calls = handler->Calls();
    ASSERT_GE(calls.size(), 1u);
    EXPECT_EQ(calls[0].kind, Kind::kCreateContextMenu);
    EXPECT_EQ(calls[0].id, static_cast<Vst::ParamID>(kReverbVolume));
    EXPECT_EQ(handler->CountOf(Kind::kBeginEdit), 0u);
    EXPECT_EQ(handler->CountOf(Kind::kPerformEdit), 0u);
    EXPECT_EQ(effect->GetParam(kReverbVolume)->Value(), 90.0);
    view->release();
}

// The host's view of each edit: the kinds in order, all for one parameter.
std::vector<Kind> KindsFor(const std::vector<ComponentHandlerCall>& calls, Vst::ParamID id) {
    std::vector<Kind> kinds;
    for (const ComponentHandlerCall& call : calls) {
        EXPECT_EQ(call.id, id);
        kinds.push_back(call.kind);
    }
    return kinds;
}

// As a window host delivers a double click: press, release, double click, release.
TEST_F(EditorGesture, DoubleClickResetIsAnEditOfItsOwnAndItsReleaseEndsNothing) {
    const IMouseState left{true, false, false, false, false};
    editor->OnMouseWheel(532, 52, IMouseState{}, 20); // "Mix" away from its default
    handler->Clear();
    editor->OnMouseDown(532, 52, left);
    editor->OnMouseUp(532, 52, IMouseState{});
    editor->OnMouseDblClick(532, 52, left);
    editor->OnMouseUp(532, 52, IMouseState{});

    const std::vector<ComponentHandlerCall> calls = handler->Calls();
    EXPECT_EQ(KindsFor(calls, kMix),
              (std::vector<Kind>{Kind::kBeginEdit, Kind::kEndEdit, Kind::kBeginEdit,
                                 Kind::kPerformEdit, Kind::kEndEdit}));
    ASSERT_EQ(calls.size(), 5u);
    EXPECT_NEAR(calls[3].value, 0.3, 1e-12);
    EXPECT_NEAR(effect->GetParam(kMix)->Value(), 30.0, 1e-9);
}

// Whatever the editor asks, the adapter keeps the host's edits paired.
TEST_F(EditorGesture, CoreGestureCallsKeepEveryEditPaired) {
    effect->SetParamFromEditor(kMix, 0.5); // a value outside any gesture
    effect->EndParamGesture(kMix);         // an end without its start
    EXPECT_EQ(KindsFor(handler->Calls(), kMix),
              (std::vector<Kind>{Kind::kBeginEdit, Kind::kPerformEdit, Kind::kEndEdit}));

    handler->Clear();
    effect->BeginParamGesture(kMix);
    effect->BeginParamGesture(kMix); // already open
    effect->SetParamFromEditor(kMix, 0.6);
    effect->EndParamGesture(kMix);
    effect->EndParamGesture(kMix); // already ended
    EXPECT_EQ(KindsFor(handler->Calls(), kMix),
              (std::vector<Kind>{Kind::kBeginEdit, Kind::kPerformEdit, Kind::kEndEdit}));
}

} // namespace

} // namespace tidewell
