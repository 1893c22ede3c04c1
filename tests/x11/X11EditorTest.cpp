// The built bundle's editor embedded in X11 windows, as a Linux host embeds it: the view is
// attached to a top-level window of this test host, driven with synthetic input, and what
// reaches the host and what the window shows are checked against the editor drawn offscreen.
#include "tests/x11/X11TestHost.h"

#include "pluginterfaces/gui/iplugviewcontentscalesupport.h"

#include "editor/IGraphicsOffscreen.h"
#include "editor/IGraphicsX11.h"
#include "product/TidewellEditor.h"
#include "tests/editor/EditorTestSupport.h"
#include "tests/product/TuningFixture.h"
#include "tests/vst3/PluginFixture.h"
#include "tools/vst3host/RecordingComponentHandler.h"

#include <X11/keysym.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <thread>

using namespace Steinberg;

namespace tidewell {

using Kind = ComponentHandlerCall::Kind;

namespace {

constexpr int kEditorWidth = 665;
constexpr int kEditorHeight = 260;
// The host's window is larger than the editor, which sits in its top left corner.
constexpr int kHostWidth = 705;
constexpr int kHostHeight = 300;
// With this type the parent given to attached() is an X11 window id carried in the pointer
// argument, not the address of anything.
constexpr char kPlatformType[] = "X11EmbedWindowID";

// Centres of the controls, in editor coordinates.
struct Point {
    // Points are in layout pixels at scale 1. Session::Scaled turns them into window pixels.
    int x, y;
};
constexpr Point kMixKnob{532, 52};
constexpr Point kReverbVolumeKnob{212, 52};
constexpr Point kReverbDepthKnob{292, 52};
constexpr Point kStereoWidthKnob{132, 52};
// Not a control: the key test clicks here to give the editor the focus, and later expects that no
// parameter was edited.
constexpr Point kBackground{6, 126};
// A root position outside every host window.
constexpr Point kParkedPointer{2000, 1000};

// One display connection serves the whole test program. It is made at the first call, and the
// sessions create, read and destroy their host windows through it.
TestDisplay& Screen() {
    static TestDisplay display;
    return display;
}

// The editor drawn offscreen with the module's own pictures at these normalized values, with
// the pointer resting at hover (layout pixels) when given, and the tuning display showing what
// tuning gives at its first tick.
ScreenPicture ReferencePicture(const std::vector<double>& normalized, double scale = 1.0,
                               const Point* hover = nullptr, TuningSource* tuning = nullptr) {
    IManualEditorClock clock; // outlives the editor, which the plug-in deletes
    RecordingPlug plug;
    auto* editor = new IGraphicsOffscreen(&plug, kEditorWidth, kEditorHeight, 25);
    BuildTidewellEditor(*editor, plug, tuning, &clock);
    plug.AttachEditor(editor);
    editor->SetContentScale(scale);
    // The index is the parameter id. An empty list leaves the values the plug-in starts with,
    // which the tuning test relies on for both of its pictures.
    for (size_t i = 0; i < normalized.size(); ++i) {
        editor->SetParamFromPlugin(static_cast<int>(i), normalized[i], true);
    }
    editor->OpenWindow(nullptr);
    editor->Tick();
    if (hover != nullptr) {
        // The mouse call takes device pixels, so the layout point is converted first. The readout
        // appears only after the pointer has rested: the manual clock jumps by the full delay and
        // the next tick shows the label, without real waiting.
        editor->OnMouseOver(editor->ToDevice(hover->x), editor->ToDevice(hover->y), IMouseState());
        clock.Advance(IValueReadout::kHoverDelayMs);
        editor->Tick();
    }
    ScreenPicture picture;
    picture.width = editor->DeviceWidth();
    picture.height = editor->DeviceHeight();
    for (int y = 0; y < picture.height; ++y) {
        for (int x = 0; x < picture.width; ++x) {
            // The top byte is dropped so that only the colour takes part in the comparison with
            // the screen: 0xff102030 becomes 0x102030.
            picture.pixels.push_back(editor->Screen()->Pixel(x, y) & 0xffffffu);
        }
    }
    return picture;
}

// Gives 0 only for pictures of equal size and content. Different sizes give -1, so they pass
// neither as a match (== 0) nor as a visible change (> 0).
int DifferingPixels(const ScreenPicture& a, const ScreenPicture& b) {
    if (a.width != b.width || a.height != b.height) {
        return -1;
    }
    int differing = 0;
    for (size_t i = 0; i < a.pixels.size(); ++i) {
        differing += a.pixels[i] != b.pixels[i] ? 1 : 0;
    }
    return differing;
}

// One plug-in instance whose editor is embedded in a top-level window of its own.
struct Session {
    std::unique_ptr<PluginInstance> instance;
    HostApplication* context = nullptr;
    // The session holds the reference that comes with creation and gives it up in its destructor.
    // A test that swaps the handler has to release the old one and store the new one here.
    RecordingComponentHandler* handler = new RecordingComponentHandler();
    TestPlugFrame* frame = nullptr;
    IPlugView* view = nullptr;
    XWindow top = 0;
    int topY = 0;
    double scale = 1.0; // the editor's, for the pictures and points below

    // The order matters: the view is closed and released first, then the plug-in instance goes,
    // and only then the frame, context and handler it was given. The parent window goes last, so
    // the editor's window is not destroyed under an open view. Tests that have released the view
    // or destroyed the window themselves set the member to null or 0 to skip that step.
    ~Session() {
        if (view != nullptr) {
            view->removed();
            view->release();
        }
        instance.reset();
        if (frame != nullptr) {
            frame->release();
        }
        if (context != nullptr) {
            context->release();
        }
        handler->release();
        if (top != 0) {
            Screen().DestroyWindow(top);
        }
    }

    Vst::IEditController* Controller() const { return instance->Controller(); }
    // The position in the list is the parameter id, so a test can write values[kMix] to describe a
    // picture it expects.
    std::vector<double> Values() const {
        std::vector<double> values;
        for (Vst::ParamID id = 0; id < kTidewellParamCount; ++id) {
            values.push_back(Controller()->getParamNormalized(id));
        }
        return values;
    }
    // What the screen shows where the editor sits.
    ScreenPicture Picture() const {
        // Reads the root window, not the editor's own, so the picture is what is really visible,
        // including another window lying on top. The covering tests depend on this.
        return Screen().Read(Screen().Root(), 0, topY, Scaled(kEditorWidth), Scaled(kEditorHeight));
    }
    // Rounds to the nearest pixel: at scale 1.5 the width 665 gives 997.5 and becomes 998, and the
    // height 260 gives 390.
    int Scaled(int layout) const { return static_cast<int>(layout * scale + 0.5); }
    // p is in layout pixels.
    void Click(Point p, int button) const {
        // The host window stands at x 0 and height topY on the screen, so only y needs an offset.
        Screen().Click(Scaled(p.x), topY + Scaled(p.y), button);
    }
    tresult Attach() const { return view->attached(reinterpret_cast<void*>(top), kPlatformType); }
};

class X11Editor : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(Screen().IsOpen()) << "no display: run under Xvfb (DISPLAY unset or dead)";
    }
    // Sessions are destroyed before the loop is released, because closing their views takes timers
    // and event handlers off it.
    void TearDown() override {
        sessions.clear();
        loop->release();
    }

    // A session at height topY whose frame offers the run loop (or not) and whose host context
    // offers it too when contextLoop is set.
    Session& Open(int topY, bool frameLoop = true, bool contextLoop = false, bool attach = true,
                  int hostScale = 1) {
        auto session = std::make_unique<Session>();
        // RunLoopHostContext is the variant that offers the loop through the host context; the
        // plain HostApplication stands for a host that doesn't.
        session->context = contextLoop ? new RunLoopHostContext(loop) : new HostApplication("x11");
        std::string error;
        session->instance = PluginInstance::Create(TidewellModule(), session->context, error);
        EXPECT_NE(session->instance, nullptr) << error;
        session->Controller()->setComponentHandler(session->handler);
        session->frame = new TestPlugFrame(frameLoop ? loop : nullptr);
        session->topY = topY;
        session->top =
            Screen().CreateTopLevel(0, topY, kHostWidth * hostScale, kHostHeight * hostScale);
        session->view = session->Controller()->createView("editor");
        EXPECT_NE(session->view, nullptr);
        // The frame is handed over before attaching, since the timer and the event handler are
        // expected on the run loop as soon as attached() returns.
        EXPECT_EQ(session->view->setFrame(session->frame), kResultOk);
        EXPECT_EQ(session->view->isPlatformTypeSupported(kPlatformType), kResultOk);
        if (attach) {
            EXPECT_EQ(session->Attach(), kResultOk);
        }
        // The vector owns pointers, so the reference returned here stays valid when a second
        // Open() makes the vector grow. It ends with sessions.clear().
        sessions.push_back(std::move(session));
        return *sessions.back();
    }

    // Runs the loop until the window shows the editor at these values; on failure says where
    // the pictures differ.
    testing::AssertionResult WaitForPicture(const Session& session,
                                            const std::vector<double>& values) {
        // The pointer leaves the editor, which then shows no value readout, as the reference.
        Screen().MoveTo(kParkedPointer.x, kParkedPointer.y);
        // Drawn once, before waiting: the values passed in are the target, and a later change of
        // the controller does not alter what is awaited.
        const ScreenPicture reference = ReferencePicture(values, session.scale);
        // The window is painted while the loop runs, so the screen is read afresh at each check
        // until no pixel differs.
        if (loop->RunUntil([&] { return DifferingPixels(session.Picture(), reference) == 0; })) {
            return testing::AssertionSuccess();
        }
        const ScreenPicture shown = session.Picture();
        // The box starts inside out, with left and top at the far edges and right and bottom at
        // -1, so the first differing pixel sets all four sides.
        int left = shown.width, top = shown.height, right = -1, bottom = -1;
        for (int y = 0; y < shown.height; ++y) {
            for (int x = 0; x < shown.width; ++x) {
                if (shown.At(x, y) != reference.At(x, y)) {
                    left = std::min(left, x);
                    top = std::min(top, y);
                    right = std::max(right, x);
                    bottom = std::max(bottom, y);
                }
            }
        }
        return testing::AssertionFailure()
               << DifferingPixels(shown, reference) << " pixels differ, within (" << left << ", "
               << top << ") .. (" << right << ", " << bottom << ")";
    }
    // Waits for at least this many calls of one kind. Tests then compare the whole list, so that
    // surplus calls are noticed too.
    bool WaitForCalls(const Session& session, Kind kind, size_t count) {
        return loop->RunUntil([&] { return session.handler->CountOf(kind) >= count; });
    }
    bool WaitForNoChildren(const Session& session) {
        return loop->RunUntil([&] { return Screen().Children(session.top).empty(); });
    }

    TestRunLoop* loop = new TestRunLoop();
    std::vector<std::unique_ptr<Session>> sessions;
};

TEST_F(X11Editor, EmbeddedWindowRegistersATimerAndItsDisplayAndShowsTheOffscreenPicture) {
    Session& s = Open(0);
    // Looked at before the loop has run, so the child window, its timer and its event handler must
    // all come from attached() itself.
    const std::vector<XWindow> children = Screen().Children(s.top);
    ASSERT_EQ(children.size(), 1u) << "one child window in the host's window";
    int x = -1, y = -1, width = 0, height = 0;
    ASSERT_TRUE(Screen().Geometry(children[0], x, y, width, height));
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 0);
    EXPECT_EQ(width, kEditorWidth);
    EXPECT_EQ(height, kEditorHeight);
    EXPECT_EQ(loop->NTimers(), 1u);
    // 1000 ms / 25 frames = 40 ms.
    EXPECT_EQ(loop->FirstInterval(), 40u) << "25 frames per second";
    EXPECT_EQ(loop->NEventHandlers(), 1u);

    ASSERT_TRUE(WaitForPicture(s, s.Values()));
    // Optional: when the variable is set, the host's whole window is also saved as a picture under
    // that path.
    if (const char* path = std::getenv("TIDEWELL_X11_SCREENSHOT")) {
        EXPECT_TRUE(
            WriteScreenPng(Screen().Read(Screen().Root(), 0, 0, kHostWidth, kHostHeight), path));
    }
}

TEST_F(X11Editor, KnobDragWithLeftOrMiddleButtonIsOneGestureAndTurnsTheKnobFrame) {
    struct Case {
        int button;
        Point knob;
        Vst::ParamID id;
    } cases[] = {{1, kMixKnob, kMix}, {2, kStereoWidthKnob, kStereoWidth}};
    for (const Case& c : cases) {
        Session& s = Open(0);
        ASSERT_TRUE(WaitForPicture(s, s.Values()));
        // Taken with the pointer parked, like the picture compared with it at the end, so a
        // difference comes from the knob and not from a readout.
        const ScreenPicture before = s.Picture();
        const double start = s.Controller()->getParamNormalized(c.id);

        Screen().MoveTo(c.knob.x, c.knob.y);
        Screen().Press(c.button);
        Screen().MoveTo(c.knob.x, c.knob.y - 10);
        Screen().MoveTo(c.knob.x, c.knob.y - 20);
        Screen().Release(c.button);
        ASSERT_TRUE(WaitForCalls(s, Kind::kEndEdit, 1)) << "button " << c.button;

        // 10 pixels up on a 64-pixel knob geared 4: 10 / 256 each, landing on the nearest value
        // shown.
        const std::vector<ComponentHandlerCall> calls = s.handler->Calls();
        ASSERT_EQ(calls.size(), 4u) << "button " << c.button;
        EXPECT_EQ(calls[0].kind, Kind::kBeginEdit);
        EXPECT_EQ(calls[1].kind, Kind::kPerformEdit);
        EXPECT_NEAR(calls[1].value, start + 10.0 / 256.0, 1e-4);
        EXPECT_EQ(calls[2].kind, Kind::kPerformEdit);
        EXPECT_NEAR(calls[2].value, start + 20.0 / 256.0, 1e-4);
        EXPECT_EQ(calls[3].kind, Kind::kEndEdit);
        for (const ComponentHandlerCall& call : calls) {
            EXPECT_EQ(call.id, c.id);
        }
        ASSERT_TRUE(WaitForPicture(s, s.Values())) << "button " << c.button;
        EXPECT_GT(DifferingPixels(s.Picture(), before), 0) << "the knob shows another frame";
        // Closes this session before the next case opens its window at the same place, with a
        // handler that has recorded nothing yet.
        sessions.clear();
    }
}

TEST_F(X11Editor, DragLeavingTheWindowKeepsGoingToTheKnob) {
    Session& s = Open(0);
    ASSERT_TRUE(WaitForPicture(s, s.Values()));
    const double start = s.Controller()->getParamNormalized(kReverbDepth);
    Screen().MoveTo(kReverbDepthKnob.x, kReverbDepthKnob.y);
    Screen().Press(1);
    // While a button is held, the X server keeps sending the pointer's events to the window that
    // took the press, so both this motion and the release outside still reach the editor.
    Screen().MoveTo(kReverbDepthKnob.x, kHostHeight + 20); // below the host's window
    Screen().Release(1);
    ASSERT_TRUE(WaitForCalls(s, Kind::kEndEdit, 1));
    const std::vector<ComponentHandlerCall> calls = s.handler->Calls();
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[1].kind, Kind::kPerformEdit);
    // 300 + 20 - 52 = 268 pixels down, more than the 256 of the full range, so the expected value
    // is 0 wherever the knob started.
    const int moved = kHostHeight + 20 - kReverbDepthKnob.y;
    EXPECT_NEAR(calls[1].value, std::max(0.0, start - moved / 256.0), 1e-4);
}

TEST_F(X11Editor, WheelStepsAKnobOneHundredthPerNotchEachAnEditOfItsOwn) {
    Session& s = Open(0);
    ASSERT_TRUE(WaitForPicture(s, s.Values()));
    const double start = s.Controller()->getParamNormalized(kReverbVolume);
    // X11 reports the wheel as buttons: 4 is a notch up and 5 a notch down.
    s.Click(kReverbVolumeKnob, 4);
    ASSERT_TRUE(WaitForCalls(s, Kind::kEndEdit, 1));
    s.Click(kReverbVolumeKnob, 5);
    s.Click(kReverbVolumeKnob, 5);
    ASSERT_TRUE(WaitForCalls(s, Kind::kEndEdit, 3));

    const std::vector<ComponentHandlerCall> calls = s.handler->Calls();
    // Three notches of begin, perform and end make nine calls, so notch i starts at index 3 * i.
    // One up and two down lead from start to + 0.01, back to start and to - 0.01.
    ASSERT_EQ(calls.size(), 9u);
    const double expected[] = {start + 0.01, start, start - 0.01};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(calls[3 * i].kind, Kind::kBeginEdit) << "step " << i;
        EXPECT_EQ(calls[3 * i + 1].kind, Kind::kPerformEdit) << "step " << i;
        // On the nearest value shown.
        EXPECT_NEAR(calls[3 * i + 1].value, expected[i], 1e-4) << "step " << i;
        EXPECT_EQ(calls[3 * i + 2].kind, Kind::kEndEdit) << "step " << i;
    }
    for (const ComponentHandlerCall& call : calls) {
        EXPECT_EQ(call.id, kReverbVolume);
    }
    ASSERT_TRUE(WaitForPicture(s, s.Values()));
}

TEST_F(X11Editor, DoubleClickOnAKnobResetsItToItsDefault) {
    Session& s = Open(0);
    ASSERT_TRUE(WaitForPicture(s, s.Values()));
    const double initial = s.Controller()->getParamNormalized(kMix);
    Screen().MoveTo(kMixKnob.x, kMixKnob.y);
    Screen().Press(1);
    Screen().MoveTo(kMixKnob.x, kMixKnob.y - 30);
    Screen().Release(1);
    ASSERT_TRUE(WaitForCalls(s, Kind::kEndEdit, 1));
    // 30 pixels up add 30 / 256, about 0.117. This makes sure that the knob is away from its
    // default, or the reset below would prove nothing.
    ASSERT_GT(s.Controller()->getParamNormalized(kMix), initial + 0.1);
    s.handler->Clear();

    // Far enough from the drag's press not to pair with it.
    const Point p{kMixKnob.x + 10, kMixKnob.y + 10};
    s.Click(p, 1);
    s.Click(p, 1);
    // A wheel notch after it, so that the double click's release has surely been handled.
    s.Click(p, 4);
    // One end each for the first click, the reset and the notch.
    ASSERT_TRUE(WaitForCalls(s, Kind::kEndEdit, 3));
    const std::vector<ComponentHandlerCall> calls = s.handler->Calls();
    const std::vector<Kind> expected = {Kind::kBeginEdit,   Kind::kEndEdit,     // first click
                                        Kind::kBeginEdit,   Kind::kPerformEdit, // the reset
                                        Kind::kEndEdit,     Kind::kBeginEdit,   // the notch
                                        Kind::kPerformEdit, Kind::kEndEdit};
    ASSERT_EQ(calls.size(), expected.size()) << "the double click's release ends nothing";
    for (size_t i = 0; i < calls.size(); ++i) {
        EXPECT_EQ(calls[i].kind, expected[i]) << "call " << i;
        EXPECT_EQ(calls[i].id, kMix) << "call " << i;
    }
    // Index 3 is the reset's perform call in the list above; the notch's own value comes later, at
    // index 6.
    EXPECT_NEAR(calls[3].value, initial, 1e-9);
    ASSERT_TRUE(WaitForPicture(s, s.Values()));
}

TEST_F(X11Editor, SwitchClicksStepThroughTheirPositions) {
    struct Case {
        Point at;
        Vst::ParamID id;
        // Before is the value in a new instance and after the one a single click leads to. Pitch
        // and time move up by 0.25, while the stereo switch goes from 1 to 0.
        double before, after;
    } cases[] = {
        {{52, 52}, kStereoSwitch, 1.0, 0.0},
        {{372, 52}, kReverbPitch, 0.5, 0.75},
        {{452, 52}, kReverbTime, 0.0, 0.25},
    };
    Session& s = Open(0);
    ASSERT_TRUE(WaitForPicture(s, s.Values()));
    size_t ends = 0;
    for (const Case& c : cases) {
        EXPECT_NEAR(s.Controller()->getParamNormalized(c.id), c.before, 1e-9);
        // Emptied for each switch, so that waiting for one end and counting three calls concern
        // this click alone.
        s.handler->Clear();
        s.Click(c.at, 1);
        ASSERT_TRUE(WaitForCalls(s, Kind::kEndEdit, 1)) << "param " << c.id;
        const std::vector<ComponentHandlerCall> calls = s.handler->Calls();
        ASSERT_EQ(calls.size(), 3u) << "param " << c.id;
        EXPECT_EQ(calls[0].kind, Kind::kBeginEdit);
        EXPECT_EQ(calls[1].kind, Kind::kPerformEdit);
        EXPECT_NEAR(calls[1].value, c.after, 1e-9);
        EXPECT_EQ(calls[2].kind, Kind::kEndEdit);
        for (const ComponentHandlerCall& call : calls) {
            EXPECT_EQ(call.id, c.id);
        }
        ++ends;
    }
    EXPECT_EQ(ends, 3u);
    ASSERT_TRUE(WaitForPicture(s, s.Values()));
}

TEST_F(X11Editor, RightClickOnAKnobAsksTheHostForItsContextMenu) {
    Session& s = Open(0);
    ASSERT_TRUE(WaitForPicture(s, s.Values()));
    const double before = s.Controller()->getParamNormalized(kReverbDepth);
    // Button 3 is the right button. The request for the menu must carry the knob's parameter and
    // this view, and must leave the value as it was.
    s.Click(kReverbDepthKnob, 3);
    ASSERT_TRUE(WaitForCalls(s, Kind::kCreateContextMenu, 1));
    EXPECT_EQ(s.Controller()->getParamNormalized(kReverbDepth), before);
    // A wheel notch after it, so that the release has surely been handled.
    s.Click(kReverbDepthKnob, 4);
    ASSERT_TRUE(WaitForCalls(s, Kind::kEndEdit, 1));
    const std::vector<ComponentHandlerCall> calls = s.handler->Calls();
    // One menu request plus the three calls of the wheel notch. A release taken for the end of a
    // gesture would add a fifth.
    ASSERT_EQ(calls.size(), 4u) << "the release over the knob ends no gesture";
    EXPECT_EQ(calls[0].kind, Kind::kCreateContextMenu);
    EXPECT_EQ(calls[0].id, kReverbDepth);
    EXPECT_EQ(calls[0].view, s.view);
    EXPECT_EQ(calls[1].kind, Kind::kBeginEdit);
    EXPECT_EQ(calls[2].kind, Kind::kPerformEdit);
    EXPECT_EQ(calls[3].kind, Kind::kEndEdit);
}

TEST_F(X11Editor, KeysNoControlTakesArePassedOnToTheHostWindow) {
    Session& s = Open(0);
    ASSERT_TRUE(WaitForPicture(s, s.Values()));
    s.Click(kBackground, 1); // the editor takes the keyboard focus
    const XWindow editor = Screen().Children(s.top).at(0);
    // The focus moves only once the editor has handled the click, so the loop has to run before
    // keys are sent; sent earlier, they could go to another window.
    ASSERT_TRUE(loop->RunUntil([&] { return Screen().Focus() == editor; }));
    for (unsigned long keysym : {XK_a, XK_Up, XK_F1}) {
        Screen().Key(keysym);
        std::vector<TestDisplay::KeyArrival> arrived;
        const bool both = loop->RunUntil([&] {
            // Press and release may arrive in different rounds of the loop, so what each round
            // takes is gathered until both are there.
            for (const TestDisplay::KeyArrival& a : Screen().TakeKeyEvents(s.top)) {
                arrived.push_back(a);
            }
            return arrived.size() >= 2;
        });
        ASSERT_TRUE(both) << "key " << keysym;
        EXPECT_TRUE(arrived[0].press);
        EXPECT_FALSE(arrived[1].press);
        for (const TestDisplay::KeyArrival& a : arrived) {
            EXPECT_EQ(a.keysym, keysym);
            EXPECT_TRUE(a.sent) << "sent on by the editor, not delivered to the host directly";
        }
    }
    EXPECT_EQ(s.handler->CountOf(Kind::kPerformEdit), 0u);
}

TEST_F(X11Editor, HostParameterChangeWhileOpenIsRepaintedOnTheNextTicks) {
    Session& s = Open(0);
    ASSERT_TRUE(WaitForPicture(s, s.Values()));
    std::string error;
    ASSERT_TRUE(
        s.instance->StartProcessing(2, MakeProcessSetup(44100.0, 64, Vst::kSample32), error))
        << error;
    ProcessBuffers buffers(2, 2, 64, Vst::kSample32);
    ParameterChanges changes;
    changes.AddPoint(kMix, 0, 0.8);
    changes.AddPoint(kReverbPitch, 0, 1.0);
    // The changes go in through the processor, as automation does, and not through the controller
    // or the mouse.
    ASSERT_EQ(s.instance->Processor()->process(buffers.Prepare(64, &changes)), kResultOk);

    // The expected values are written by hand, so the picture is checked against what the host
    // sent and not against what the controller reports at this moment.
    std::vector<double> values = s.Values();
    values[kMix] = 0.8;
    values[kReverbPitch] = 1.0;
    // Read before waiting, so the comparison below proves that at least one timer tick ran before
    // the new picture was accepted.
    const int ticks = loop->TimerCalls();
    ASSERT_TRUE(WaitForPicture(s, values));
    EXPECT_GT(loop->TimerCalls(), ticks) << "shown by a timer tick";
    EXPECT_EQ(s.handler->CountOf(Kind::kPerformEdit), 0u) << "nothing is sent back to the host";
}

TEST_F(X11Editor, ClosingUnregistersEverythingAndReopeningShowsTheSameValues) {
    Session& s = Open(0);
    ASSERT_TRUE(WaitForPicture(s, s.Values()));
    s.Click({52, 52}, 1); // stereo off
    ASSERT_TRUE(WaitForCalls(s, Kind::kEndEdit, 1));
    // Several rounds on the same view show that removed() leaves it fit to be attached again and
    // that registrations don't pile up: the counts go back to 0 and then to 1 each time.
    for (int round = 0; round < 3; ++round) {
        EXPECT_EQ(s.view->removed(), kResultOk);
        EXPECT_EQ(loop->NTimers(), 0u) << "round " << round;
        EXPECT_EQ(loop->NEventHandlers(), 0u) << "round " << round;
        ASSERT_TRUE(WaitForNoChildren(s)) << "round " << round;

        ASSERT_EQ(s.Attach(), kResultOk);
        EXPECT_EQ(loop->NTimers(), 1u);
        EXPECT_EQ(loop->NEventHandlers(), 1u);
        std::vector<double> values = s.Values();
        // The click made before the first round must survive closing, since the value belongs to
        // the plug-in instance and not to the window.
        EXPECT_EQ(values[kStereoSwitch], 0.0);
        ASSERT_TRUE(WaitForPicture(s, values)) << "round " << round;
    }
    // And it still answers the mouse.
    s.handler->Clear();
    s.Click({52, 52}, 1);
    ASSERT_TRUE(WaitForCalls(s, Kind::kEndEdit, 1));
    EXPECT_EQ(s.Controller()->getParamNormalized(kStereoSwitch), 1.0);
}

TEST_F(X11Editor, TwoInstancesHaveTheirOwnWindowsAndClosingOneKeepsTheOther) {
    Session& first = Open(0);
    // The first host window is 300 pixels high, so at 320 the second doesn't overlap it and both
    // can be read from the screen.
    Session& second = Open(320);
    ASSERT_TRUE(WaitForPicture(first, first.Values()));
    ASSERT_TRUE(WaitForPicture(second, second.Values()));
    EXPECT_EQ(loop->NTimers(), 2u);
    EXPECT_EQ(loop->NEventHandlers(), 2u);

    first.Click({52, 52}, 1);
    ASSERT_TRUE(WaitForCalls(first, Kind::kEndEdit, 1));
    EXPECT_EQ(second.handler->Calls().size(), 0u);
    EXPECT_EQ(first.view->removed(), kResultOk);
    first.view->release();
    // Null keeps the session's destructor from removing and releasing the view a second time.
    first.view = nullptr;
    EXPECT_EQ(loop->NTimers(), 1u);
    EXPECT_EQ(loop->NEventHandlers(), 1u);

    second.Click({372, 52}, 1);
    ASSERT_TRUE(WaitForCalls(second, Kind::kEndEdit, 1));
    EXPECT_NEAR(second.Controller()->getParamNormalized(kReverbPitch), 0.75, 1e-9);
    // Still the one edit of its own click: the second editor's click did not reach the first one's
    // handler.
    EXPECT_EQ(first.handler->CountOf(Kind::kPerformEdit), 1u);
    ASSERT_TRUE(WaitForPicture(second, second.Values()));
}

TEST_F(X11Editor, RunLoopOfTheHostContextServesWhenTheFrameHasNone) {
    Session& s = Open(0, /*frameLoop=*/false, /*contextLoop=*/true);
    // The loop given to the context is the same object the fixture counts on, so one timer and one
    // event handler show that the editor found it there.
    EXPECT_EQ(loop->NTimers(), 1u);
    EXPECT_EQ(loop->NEventHandlers(), 1u);
    ASSERT_TRUE(WaitForPicture(s, s.Values()));
    s.Click({452, 52}, 1);
    ASSERT_TRUE(WaitForCalls(s, Kind::kEndEdit, 1));
    ASSERT_TRUE(WaitForPicture(s, s.Values()));
}

TEST_F(X11Editor, WithoutARunLoopTheWindowShowsTheEditorAndIsRepaintedWhenUncovered) {
    Session& s = Open(0, /*frameLoop=*/false, /*contextLoop=*/false);
    EXPECT_EQ(loop->NTimers(), 0u);
    EXPECT_EQ(Screen().Children(s.top).size(), 1u);
    const ScreenPicture reference = ReferencePicture(s.Values());
    // With no timer or event handler, running the loop would not help the editor. The picture is
    // therefore compared directly after a sync, instead of through WaitForPicture.
    Screen().Sync();
    EXPECT_EQ(DifferingPixels(s.Picture(), reference), 0) << "painted as soon as attached";

    // Nothing reads the editor's connection, so the display server repaints it by itself.
    const XWindow cover = Screen().CreateTopLevel(100, 10, 300, 100);
    EXPECT_GT(DifferingPixels(s.Picture(), reference), 0) << "covered";
    Screen().DestroyWindow(cover);
    EXPECT_EQ(DifferingPixels(s.Picture(), reference), 0) << "uncovered";
}

TEST_F(X11Editor, UncoveredPartsArePaintedAgainFromTheExposeEvents) {
    Session& s = Open(0);
    ASSERT_TRUE(WaitForPicture(s, s.Values()));
    const XWindow cover = Screen().CreateTopLevel(100, 10, 300, 100);
    // Checked before the loop runs again, to prove that the cover really hides part of the editor.
    // Otherwise the wait below could pass without any repainting.
    EXPECT_GT(DifferingPixels(s.Picture(), ReferencePicture(s.Values())), 0) << "covered";
    Screen().DestroyWindow(cover);
    ASSERT_TRUE(WaitForPicture(s, s.Values()));
}

TEST_F(X11Editor, ViewReleasedWhileOpenLeavesNoRegistrationsAndTheEffectClosesTheWindow) {
    Session& s = Open(0);
    ASSERT_TRUE(WaitForPicture(s, s.Values()));
    // Kept in advance for the comparison made after the view is gone.
    const std::vector<double> values = s.Values();
    s.view->release(); // no removed() first
    s.view = nullptr;
    EXPECT_EQ(loop->NTimers(), 0u);
    EXPECT_EQ(loop->NEventHandlers(), 0u);
    Screen().Sync();
    EXPECT_EQ(Screen().Children(s.top).size(), 1u) << "the window stays until the effect goes";
    EXPECT_EQ(DifferingPixels(s.Picture(), ReferencePicture(values)), 0);
    // Destroying the instance must take the remaining window with it. The session's destructor can
    // run afterwards, as it finds view null and instance empty.
    s.instance.reset();
    EXPECT_TRUE(WaitForNoChildren(s));
}

// A host that closes the editor as soon as a gesture ends, inside the editor's own callback.
class ClosingHandler : public RecordingComponentHandler {
public:
    tresult PLUGIN_API endEdit(Vst::ParamID id) override {
        // Recorded before closing, so a test waiting for this call finds it even though the editor
        // is gone when the callback returns.
        const tresult result = RecordingComponentHandler::endEdit(id);
        if (view != nullptr) {
            IPlugView* closing = view;
            // Cleared before removed() is called, so an endEdit arriving during the closing, or
            // after a later reattachment, does not close the editor again.
            view = nullptr;
            closing->removed();
        }
        return result;
    }
    // A borrowed pointer: the session still owns the view's reference, so the handler calls
    // removed() but never release().
    IPlugView* view = nullptr;
};

TEST_F(X11Editor, HostClosingTheEditorFromInsideItsEventCallbackIsSafe) {
    Session& s = Open(0);
    ASSERT_TRUE(WaitForPicture(s, s.Values()));
    auto* closing = new ClosingHandler();
    closing->view = s.view;
    ASSERT_EQ(s.Controller()->setComponentHandler(closing), kResultOk);
    // Takes over the session's slot: the old handler's reference is dropped and the destructor
    // will release the new one instead.
    s.handler->release();
    s.handler = closing;

    s.Click({452, 52}, 1);
    ASSERT_TRUE(WaitForCalls(s, Kind::kEndEdit, 1));
    EXPECT_EQ(loop->NTimers(), 0u);
    EXPECT_EQ(loop->NEventHandlers(), 0u);
    ASSERT_TRUE(WaitForNoChildren(s));
    // The view can be attached again because it was only removed, not released. The handler has
    // forgotten it by now, so the editor stays open this time.
    ASSERT_EQ(s.Attach(), kResultOk);
    ASSERT_TRUE(WaitForPicture(s, s.Values()));
}

TEST_F(X11Editor, ParentDestroyedBeforeRemovedIsHarmless) {
    Session& s = Open(0);
    ASSERT_TRUE(WaitForPicture(s, s.Values()));
    Screen().DestroyWindow(s.top);
    // Zero tells the session's destructor that there is no window left to destroy. The test stores
    // a new one here further down.
    s.top = 0;
    const int ticks = loop->TimerCalls();
    // The X server destroys the editor's window along with its parent. Three more timer calls let
    // the editor run in that state before removed() is tried.
    ASSERT_TRUE(loop->RunUntil([&] { return loop->TimerCalls() >= ticks + 3; }));
    EXPECT_EQ(s.view->removed(), kResultOk);
    EXPECT_EQ(loop->NTimers(), 0u);
    // The same instance embeds again into a new window.
    s.top = Screen().CreateTopLevel(0, 0, kHostWidth, kHostHeight);
    ASSERT_EQ(s.Attach(), kResultOk);
    ASSERT_TRUE(WaitForPicture(s, s.Values()));
}

// The embedding protocol's messages, as an XEmbed embedder sends them.
constexpr long kXEmbedEmbeddedNotify = 0;
constexpr long kXEmbedWindowActivate = 1;
constexpr long kXEmbedWindowDeactivate = 2;
constexpr long kXEmbedFocusIn = 4;
constexpr long kXEmbedFocusOut = 5;

TEST_F(X11Editor, WindowSpeaksXEmbedAndStillDrawsAndTakesInputAfterItsMessages) {
    Session& s = Open(0);
    ASSERT_TRUE(WaitForPicture(s, s.Values()));
    const XWindow editor = Screen().Children(s.top).at(0);
    EXPECT_EQ(Screen().Property32(editor, "_XEMBED_INFO"), (std::vector<long>{0, 0}))
        << "version 0, not mapped by the embedder";

    // Each row is a message and its detail. They follow an embedder's course: embedded, activated,
    // focus in, then focus out and deactivated.
    const long messages[][2] = {{kXEmbedEmbeddedNotify, 0},
                                {kXEmbedWindowActivate, 0},
                                {kXEmbedFocusIn, 1},
                                {kXEmbedFocusOut, 0},
                                {kXEmbedWindowDeactivate, 0}};
    for (const auto& m : messages) {
        Screen().SendXEmbed(editor, m[0], m[1], static_cast<long>(s.top), 0);
    }
    const int ticks = loop->TimerCalls();
    // Two more ticks keep the loop running after the messages, before the picture and a click are
    // tried.
    ASSERT_TRUE(loop->RunUntil([&] { return loop->TimerCalls() >= ticks + 2; }));
    ASSERT_TRUE(WaitForPicture(s, s.Values()));
    s.Click({372, 52}, 1);
    ASSERT_TRUE(WaitForCalls(s, Kind::kEndEdit, 1));
    EXPECT_NEAR(s.Controller()->getParamNormalized(kReverbPitch), 0.75, 1e-9);
    ASSERT_TRUE(WaitForPicture(s, s.Values()));
}

// The display's resource database says 192 dpi while the test runs.
class X11EditorAt192Dpi : public X11Editor {
protected:
    void SetUp() override {
        X11Editor::SetUp();
        // Set before a session is opened, so the editor meets this value when it is attached. 192
        // dpi against the usual 96 gives scale 2.
        Screen().SetResources("Xft.antialias:\t1\nXft.dpi:\t192\n");
    }
    void TearDown() override {
        // The base class closes the sessions first; then the database is emptied, so that tests
        // run later on the same display don't open at twice the size.
        X11Editor::TearDown();
        Screen().SetResources("");
    }
};

TEST_F(X11EditorAt192Dpi, WindowOpensAtTwiceTheSizeShowingThe2xPictureAndGesturesKeepTheirValues) {
    // The last argument doubles the host window to 1410 x 600, large enough for the editor's 1330
    // x 520.
    Session& s = Open(0, true, false, true, 2);
    // Changes only this test's own reckoning of pictures and click points; the editor takes its
    // scale from the display.
    s.scale = 2.0;
    const std::vector<XWindow> children = Screen().Children(s.top);
    ASSERT_EQ(children.size(), 1u);
    int x = -1, y = -1, width = 0, height = 0;
    ASSERT_TRUE(Screen().Geometry(children[0], x, y, width, height));
    EXPECT_EQ(width, 1330);
    EXPECT_EQ(height, 520);
    ASSERT_EQ(s.frame->resizes.size(), 1u) << "the host is asked for the new size";
    EXPECT_EQ(s.frame->resizes[0].getWidth(), 1330);
    EXPECT_EQ(s.frame->resizes[0].getHeight(), 520);
    ViewRect size;
    ASSERT_EQ(s.view->getSize(&size), kResultOk);
    EXPECT_EQ(size.getWidth(), 1330);
    ASSERT_TRUE(WaitForPicture(s, s.Values()));

    // 20 window pixels up are 10 layout pixels: 10 / 256, as at scale 1.
    const double start = s.Controller()->getParamNormalized(kMix);
    Screen().MoveTo(s.Scaled(kMixKnob.x), s.Scaled(kMixKnob.y));
    Screen().Press(1);
    Screen().MoveTo(s.Scaled(kMixKnob.x), s.Scaled(kMixKnob.y) - 20);
    Screen().Release(1);
    ASSERT_TRUE(WaitForCalls(s, Kind::kEndEdit, 1));
    const std::vector<ComponentHandlerCall> calls = s.handler->Calls();
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[1].kind, Kind::kPerformEdit);
    EXPECT_NEAR(calls[1].value, start + 10.0 / 256.0, 1e-4) << "on the nearest value shown";
    s.Click({452, 52}, 1); // a switch, hit at its layout position
    // The count includes the drag's end, so the switch's click brings the second.
    ASSERT_TRUE(WaitForCalls(s, Kind::kEndEdit, 2));
    EXPECT_NEAR(s.Controller()->getParamNormalized(kReverbTime), 0.25, 1e-9);
    ASSERT_TRUE(WaitForPicture(s, s.Values()));
}

TEST_F(X11Editor, ContentScaleWhileOpenResizesThroughTheFrameAndRepaints) {
    Session& s = Open(0, true, false, true, 2);
    ASSERT_TRUE(WaitForPicture(s, s.Values()));
    IPlugViewContentScaleSupport* scaling = nullptr;
    ASSERT_EQ(s.view->queryInterface(IPlugViewContentScaleSupport::iid,
                                     reinterpret_cast<void**>(&scaling)),
              kResultOk);
    for (double factor : {2.0, 1.5, 1.0}) {
        ASSERT_EQ(scaling->setContentScaleFactor(static_cast<float>(factor)), kResultTrue);
        // Set before the checks, as Scaled() and WaitForPicture() work with it. For 1.5 they
        // expect 998 x 390.
        s.scale = factor;
        ASSERT_FALSE(s.frame->resizes.empty());
        EXPECT_EQ(s.frame->resizes.back().getWidth(), s.Scaled(kEditorWidth)) << factor;
        EXPECT_EQ(s.frame->resizes.back().getHeight(), s.Scaled(kEditorHeight)) << factor;
        Screen().Sync();
        int x = -1, y = -1, width = 0, height = 0;
        ASSERT_TRUE(loop->RunUntil([&] {
            // The width is awaited because the server may carry out the resize later than the
            // call. The same successful query has filled in the height checked below.
            return Screen().Geometry(Screen().Children(s.top).at(0), x, y, width, height) &&
                   width == s.Scaled(kEditorWidth);
        }));
        EXPECT_EQ(height, s.Scaled(kEditorHeight)) << factor;
        ASSERT_TRUE(WaitForPicture(s, s.Values())) << factor;
    }
    // One request for each of the three factors, with none from opening at scale 1.
    EXPECT_EQ(s.frame->resizes.size(), 3u);
    // Gives back the reference that queryInterface added.
    scaling->release();
}

TEST_F(X11Editor, RestingThePointerOnAKnobShowsItsReadoutUntilThePointerLeaves) {
    Session& s = Open(0);
    ASSERT_TRUE(WaitForPicture(s, s.Values()));
    Screen().MoveTo(kReverbDepthKnob.x, kReverbDepthKnob.y);
    const ScreenPicture hovered = ReferencePicture(s.Values(), 1.0, &kReverbDepthKnob);
    // Proves that the reference really contains a readout. Were it equal to the plain picture, the
    // next check would pass without a label on the screen.
    ASSERT_GT(DifferingPixels(hovered, ReferencePicture(s.Values())), 0) << "a label shows";
    // WaitForPicture can't serve here, since it moves the pointer away first and with it the
    // readout.
    EXPECT_TRUE(loop->RunUntil([&] { return DifferingPixels(s.Picture(), hovered) == 0; }))
        << DifferingPixels(s.Picture(), hovered) << " pixels differ";
    EXPECT_EQ(s.handler->Calls().size(), 0u) << "hovering sends nothing";
    ASSERT_TRUE(WaitForPicture(s, s.Values())) << "gone once the pointer left";
}

// The window host alone (no plug-in module around it) with a tuning of its own: the test's
// thread ticks it, as a host's loop would.
class ManualEventLoop : public IEditorEventLoop {
public:
    // Claims success but keeps nothing, so the editor believes it is registered while it gets no
    // callbacks; the test's own Tick() calls drive it.
    bool RegisterTimer(IEditorTimerHandler* /*handler*/, int /*milliseconds*/) override {
        return true;
    }
    void UnregisterTimer(IEditorTimerHandler* /*handler*/) override {}
    bool RegisterFd(IEditorFdHandler* /*handler*/, int /*fd*/) override { return true; }
    void UnregisterFd(IEditorFdHandler* /*handler*/) override {}
};

TEST_F(X11Editor, TheTuningDisplayShowsAKnownTuningAsTheEditorDrawsItOffscreen) {
    Screen().MoveTo(kParkedPointer.x, kParkedPointer.y);
    for (const double scale : {1.0, 2.0}) {
        // Each editor has a tuning object of its own with the same snapshot, so reading one cannot
        // disturb the other.
        FixtureTuning referenceTuning;
        referenceTuning.Set(EMajorSnapshot());
        const ScreenPicture reference = ReferencePicture({}, scale, nullptr, &referenceTuning);

        FixtureTuning tuning;
        RecordingPlug plug;
        ManualEventLoop events;
        auto* editor = new IGraphicsX11(&plug, kEditorWidth, kEditorHeight, 25);
        BuildTidewellEditor(*editor, plug, &tuning);
        plug.AttachEditor(editor);
        editor->SetContentScale(scale);
        editor->SetEventLoop(&events);
        const XWindow top =
            Screen().CreateTopLevel(0, 0, reference.width + 40, reference.height + 40);
        ASSERT_NE(editor->OpenWindow(reinterpret_cast<void*>(top)), nullptr);
        // Given only after the window has opened, so the ticks below have to bring it to the
        // screen.
        tuning.Set(EMajorSnapshot());
        int differing = -1;
        // At most 250 ticks with 20 ms pauses, about five seconds, ending at the first match.
        // Starting at -1 makes sure that the screen is read at least once.
        for (int tick = 0; tick < 250 && differing != 0; ++tick) {
            editor->Tick();
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            differing = DifferingPixels(
                Screen().Read(Screen().Root(), 0, 0, reference.width, reference.height), reference);
        }
        EXPECT_EQ(differing, 0) << "scale " << scale;
        // The editor closes its window while the parent still exists. Its plug-in, event loop and
        // tuning live to the end of this round, so they outlast the closing.
        editor->CloseWindow();
        Screen().DestroyWindow(top);
    }
}

} // namespace

} // namespace tidewell
