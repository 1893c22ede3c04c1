// The editor in a real Win32 window, as a Windows host embeds it: the DLL's view attached to a
// host window, window messages posted to the editor's child window, and the pixels it shows.

#include "editor/IGraphicsWin.h"
#include "product/TidewellEditor.h"
#include "tests/product/TuningFixture.h"
#include "tests/windows/HostWindow.h"
#include "tests/windows/ReferenceEditor.h"

#include "tools/vst3host/HostApplication.h"
#include "tools/vst3host/PluginInstance.h"
#include "tools/vst3host/RecordingComponentHandler.h"
#include "tools/vst3host/Vst3Module.h"

#include "pluginterfaces/gui/iplugview.h"
#include "pluginterfaces/gui/iplugviewcontentscalesupport.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace Steinberg {
// The SDK's id files leave out the view interfaces; a host defines those it asks for.
DEF_CLASS_IID(IPlugViewContentScaleSupport)
} // namespace Steinberg

using namespace Steinberg;

namespace tidewell {

using Kind = ComponentHandlerCall::Kind;

namespace {

// Size at scale 1. Tests at scale 2 expect 1330 x 520.
constexpr int kEditorWidth = 665;
constexpr int kEditorHeight = 260;

// Centres of the controls in editor pixels (each control is 64 x 64, 20 pixels from the top).
struct ControlSpot {
    int paramId;
    int x;
    int y;
};
// With the top edge at 20, half of 64 puts every centre at y = 52. The mix knob covers x from 500
// to 563. The first number is the parameter id expected in the recorded calls.
constexpr ControlSpot kMixKnob = {0, 532, 52};
constexpr ControlSpot kDepthKnob = {3, 292, 52};
constexpr ControlSpot kWidthKnob = {6, 132, 52};
constexpr ControlSpot kPitchSwitch = {4, 372, 52};

Vst3Module& Module() {
    // The lambda runs on the first call and its result is kept for the rest of the program, so all
    // tests share one module and one instance handle.
    static std::unique_ptr<Vst3Module> module = [] {
        std::string error;
        std::unique_ptr<Vst3Module> loaded = Vst3Module::Load(TIDEWELL_BUNDLE_PATH, error);
        if (loaded == nullptr) {
            ADD_FAILURE() << error;
        }
        return loaded;
    }();
    return *module;
}

// A window class belongs to the instance handle it was registered with, so the lookup uses the
// module's handle and not that of the test program. The tests expect true from the first open
// editor window until the last one closes.
bool WindowClassRegistered() {
    WNDCLASSA info;
    return ::GetClassInfoA(static_cast<HINSTANCE>(Module().Handle()), "IPlugWndClass", &info) !=
           FALSE;
}

// Packs x into the low and y into the high 16 bits, as mouse messages expect: (532, 52) becomes
// 0x00340214.
LPARAM Point(int x, int y) {
    return MAKELPARAM(x, y);
}

// One plug-in instance with a recording component handler and its editor view in a host window.
class EmbeddedEditor {
public:
    // If no instance can be created, view stays null. Attach then returns false, and the
    // destructor skips what does not exist.
    EmbeddedEditor() : host(new HostApplication("Wine Test Host")) {
        std::string error;
        instance = PluginInstance::Create(Module(), host, error);
        if (instance == nullptr) {
            ADD_FAILURE() << error;
            return;
        }
        instance->Controller()->setComponentHandler(handler);
        view = instance->Controller()->createView("editor");
    }
    // The order matters: the view leaves the window before it is released, the controller drops
    // the handler before the instance goes, and the handler and host are released once nothing in
    // the instance can call them.
    ~EmbeddedEditor() {
        Detach();
        if (view != nullptr) {
            view->release();
        }
        if (instance != nullptr) {
            instance->Controller()->setComponentHandler(nullptr);
        }
        instance.reset();
        handler->release();
        host->release();
    }
    EmbeddedEditor(const EmbeddedEditor&) = delete;
    EmbeddedEditor& operator=(const EmbeddedEditor&) = delete;

    // Returns true once the child window exists, has nothing left to paint and has seen two timer
    // ticks. A test should not send input before that.
    bool Attach() {
        if (view == nullptr || view->attached(frame.Handle(), kPlatformTypeHWND) != kResultOk) {
            return false;
        }
        // Set before waiting, so that the destructor still takes the view out of the window if
        // painting does not finish in time.
        attached = true;
        // Painted, and past the first timer ticks, which take over the values handed to the
        // editor while it opened.
        return PumpUntil([this] { return Window() != nullptr && !HasUpdate(); }) && Settle();
    }
    // May be called repeatedly. The flag makes sure that removed() follows a successful attached()
    // exactly once, also when a test detaches first and the destructor runs later.
    void Detach() {
        if (attached) {
            view->removed();
            attached = false;
        }
    }

    // Looked up anew on each call, so it gives null before Attach and after Detach, and the new
    // window after reopening.
    HWND Window() const {
        return ::FindWindowExA(frame.Handle(), nullptr, "IPlugWndClass", nullptr);
    }
    // Asks whether some part of the window still waits to be painted. FALSE keeps the query from
    // erasing the background, so looking changes nothing.
    bool HasUpdate() const {
        RECT update;
        return ::GetUpdateRect(Window(), &update, FALSE) != FALSE;
    }

    // Pumps the queue after posting, so a test can check recorded calls, capture and values as
    // soon as this returns.
    void Post(UINT message, WPARAM wParam, LPARAM lParam) {
        ::PostMessageA(Window(), message, wParam, lParam);
        PumpMessages();
    }
    // Coordinates are relative to the editor window. For another button, pass its message together
    // with the matching MK_ flag.
    void Press(const ControlSpot& spot, UINT down = WM_LBUTTONDOWN, WPARAM buttons = MK_LBUTTON) {
        Post(down, buttons, Point(spot.x, spot.y));
    }
    // The button flags are 0 because no button is down any more once it has been released.
    void Release(const ControlSpot& spot, UINT up = WM_LBUTTONUP) {
        Post(up, 0, Point(spot.x, spot.y));
    }
    void DragTo(int x, int y) { Post(WM_MOUSEMOVE, MK_LBUTTON, Point(x, y)); }
    // The wheel message carries screen coordinates.
    void Wheel(const ControlSpot& spot, int delta) {
        POINT screen = {spot.x, spot.y};
        ::ClientToScreen(Window(), &screen);
        // The distance travels as a signed 16-bit number in the high word: -240 becomes 0xFF10.
        // The low word, for buttons and keys, stays 0.
        Post(WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(static_cast<SHORT>(delta))),
             Point(screen.x, screen.y));
    }
    // Lets the editor's redraw timer tick twice, so that whatever changed has been painted.
    bool Settle() {
        // The loop counts ticks of this window alone. With two editors open, the other one's timer
        // also runs on this thread, and its messages are dispatched without being counted.
        HWND window = Window();
        int ticks = 0;
        const DWORD start = ::GetTickCount();
        // Gives up after 5 seconds. The unsigned subtraction stays right even if the tick counter
        // wraps around in between.
        while (ticks < 2 && ::GetTickCount() - start < 5000) {
            MSG message;
            // The queue is emptied completely before the count is checked again, so painting
            // requested by the second tick is still carried out here.
            while (::PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
                if (message.message == WM_TIMER && message.hwnd == window) {
                    ++ticks;
                }
                ::DispatchMessageA(&message);
            }
            ::Sleep(2);
        }
        return ticks == 2 && !HasUpdate();
    }

    std::vector<ComponentHandlerCall> Calls() const { return handler->Calls(); }
    // Keeps the order in which the calls arrived, so index 0 is the first call of that kind.
    std::vector<ComponentHandlerCall> CallsOf(Kind kind) const {
        std::vector<ComponentHandlerCall> picked;
        for (const ComponentHandlerCall& call : handler->Calls()) {
            if (call.kind == kind) {
                picked.push_back(call);
            }
        }
        return picked;
    }
    void ClearCalls() { handler->Clear(); }

    double Normalized(int id) const { return instance->Controller()->getParamNormalized(id); }
    // Ids 0 to 7 in order, the form in which ReferenceEditorPixels takes the values.
    std::vector<double> AllNormalized() const {
        std::vector<double> values;
        for (int id = 0; id < 8; ++id) {
            values.push_back(Normalized(id));
        }
        return values;
    }

    IPlugView* View() const { return view; }
    HostWindow& Frame() { return frame; }

private:
    // Declared first and therefore destroyed last: the host window outlives the view that was
    // embedded in it.
    HostWindow frame;
    HostApplication* host;
    RecordingComponentHandler* handler = new RecordingComponentHandler();
    std::unique_ptr<PluginInstance> instance;
    IPlugView* view = nullptr;
    bool attached = false;
};

// RGB of every pixel of the window; the alpha byte of the screen means nothing.
std::vector<uint32_t> WindowPixels(HWND window, int width = kEditorWidth,
                                   int height = kEditorHeight) {
    // The result is row by row from the top, so pixel (x, y) is at y * width + x. Compare relies
    // on this layout.
    std::vector<uint32_t> pixels(static_cast<size_t>(width) * height, 0);
    HDC windowDc = ::GetDC(window);
    HDC memory = ::CreateCompatibleDC(windowDc);
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    // A negative height asks for a top-down bitmap. A positive one would store the bottom row
    // first and turn the picture upside down against the reference.
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP bitmap = ::CreateDIBSection(memory, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    // Kept so that it can be put back before the bitmap is deleted, since GDI does not delete a
    // bitmap that is still selected into a device context.
    HGDIOBJ previous = ::SelectObject(memory, bitmap);
    ::BitBlt(memory, 0, 0, width, height, windowDc, 0, 0, SRCCOPY);
    ::GdiFlush();
    // These bits are read directly, past GDI, which may still hold drawing calls in a batch. The
    // GdiFlush above makes sure the copy has really happened. At 32 bits per pixel the rows have
    // no padding, so one running index covers the image.
    const auto* source = static_cast<const uint32_t*>(bits);
    for (size_t i = 0; i < pixels.size(); ++i) {
        pixels[i] = source[i] & 0x00FFFFFFu;
    }
    ::SelectObject(memory, previous);
    ::DeleteObject(bitmap);
    ::DeleteDC(memory);
    ::ReleaseDC(window, windowDc);
    return pixels;
}

// Number of pixels that differ, and the first of them.
struct PixelDifference {
    int count = 0;
    int firstX = -1;
    int firstY = -1;
};
// Only columns below visibleWidth count: a window wider than the screen shows no more.
PixelDifference Compare(const std::vector<uint32_t>& shown, const std::vector<uint32_t>& expected,
                        int width = kEditorWidth, int visibleWidth = kEditorWidth) {
    PixelDifference difference;
    // Stops at the shorter of the two images and does not report a difference in size.
    for (size_t i = 0; i < shown.size() && i < expected.size(); ++i) {
        // Turns the index back into a position: at width 665, index 1332 is column 2 of row 2.
        const int x = static_cast<int>(i % static_cast<size_t>(width));
        if (x < visibleWidth && shown[i] != expected[i]) {
            // The count before the increment is 0 just for the first mismatch, so later ones leave
            // the recorded position alone.
            if (difference.count++ == 0) {
                difference.firstX = x;
                difference.firstY = static_cast<int>(i / static_cast<size_t>(width));
            }
        }
    }
    return difference;
}

// Compares the window with an offscreen drawing of the values the controller holds at this moment.
// The values are read after settling, so both pictures stand for the same state. The editor must
// be attached at scale 1.
void ExpectShows(EmbeddedEditor& editor) {
    // The pointer leaves: no value readout, as in the reference.
    editor.Post(WM_MOUSELEAVE, 0, 0);
    ASSERT_TRUE(editor.Settle());
    const std::vector<uint32_t> expected = ReferenceEditorPixels(editor.AllNormalized());
    const PixelDifference difference = Compare(WindowPixels(editor.Window()), expected);
    EXPECT_EQ(difference.count, 0)
        << "first at (" << difference.firstX << ", " << difference.firstY << ")";
}

// Every test has to start and end without the window class. EmbeddedEditor objects are locals of
// the test body, so their destructors have closed the windows by the time TearDown looks. An
// editor left open by a test shows up here.
class EditorWindow : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_FALSE(WindowClassRegistered()); }
    void TearDown() override { EXPECT_FALSE(WindowClassRegistered()); }
};

} // namespace

TEST_F(EditorWindow, ViewEmbedsIntoHwndParentsAtTheEditorsSize) {
    EmbeddedEditor editor;
    ASSERT_NE(editor.View(), nullptr);
    EXPECT_EQ(editor.View()->isPlatformTypeSupported(kPlatformTypeHWND), kResultOk);
    EXPECT_EQ(editor.View()->isPlatformTypeSupported(kPlatformTypeX11EmbedWindowID), kResultFalse);
    // The size is asked for without attaching, as a host does to prepare its window before it
    // embeds the view.
    ViewRect size;
    ASSERT_EQ(editor.View()->getSize(&size), kResultOk);
    EXPECT_EQ(size.getWidth(), kEditorWidth);
    EXPECT_EQ(size.getHeight(), kEditorHeight);
}

TEST_F(EditorWindow, OpensAsVisibleChildWindowOfTheHostWindow) {
    EmbeddedEditor editor;
    ASSERT_TRUE(editor.Attach());
    HWND window = editor.Window();
    ASSERT_NE(window, nullptr);
    char title[32] = {};
    ::GetWindowTextA(window, title, sizeof(title));
    EXPECT_STREQ(title, "IPlug");
    EXPECT_EQ(::GetParent(window), editor.Frame().Handle());
    const LONG style = ::GetWindowLongA(window, GWL_STYLE);
    EXPECT_NE(style & WS_CHILD, 0);
    EXPECT_NE(style & WS_VISIBLE, 0);
    RECT client;
    ::GetClientRect(window, &client);
    EXPECT_EQ(client.right - client.left, kEditorWidth);
    EXPECT_EQ(client.bottom - client.top, kEditorHeight);
    EXPECT_TRUE(WindowClassRegistered());

    editor.Detach();
    // Both checks are needed: the first shows that the host window has no editor child left, the
    // second that the old handle itself is dead and the window was not merely moved elsewhere.
    EXPECT_EQ(editor.Window(), nullptr);
    EXPECT_FALSE(::IsWindow(window));
}

TEST_F(EditorWindow, ShowsExactlyTheOffscreenPicture) {
    EmbeddedEditor editor;
    ASSERT_TRUE(editor.Attach());
    ExpectShows(editor);
}

TEST_F(EditorWindow, DragOnKnobIsOneGestureThroughTheComponentHandler) {
    EmbeddedEditor editor;
    ASSERT_TRUE(editor.Attach());
    const double before = editor.Normalized(kMixKnob.paramId);
    // The drag is checked as one bracket: a begin, at least two edits, one for each move, and an
    // end, which makes the minimum of four calls below.
    editor.Press(kMixKnob);
    EXPECT_EQ(::GetCapture(), editor.Window());
    editor.DragTo(kMixKnob.x, kMixKnob.y - 16);
    editor.DragTo(kMixKnob.x, kMixKnob.y - 32);
    editor.Release(kMixKnob);
    EXPECT_EQ(::GetCapture(), nullptr);

    const std::vector<ComponentHandlerCall> calls = editor.Calls();
    ASSERT_GE(calls.size(), 4u);
    EXPECT_EQ(calls.front().kind, Kind::kBeginEdit);
    EXPECT_EQ(calls.front().id, static_cast<Vst::ParamID>(kMixKnob.paramId));
    EXPECT_EQ(calls.back().kind, Kind::kEndEdit);
    EXPECT_EQ(calls.back().id, static_cast<Vst::ParamID>(kMixKnob.paramId));
    double last = before;
    // Skips the first and last call, which are the begin and end. Writing i + 1 < size avoids
    // subtracting from an unsigned size.
    for (size_t i = 1; i + 1 < calls.size(); ++i) {
        ASSERT_EQ(calls[i].kind, Kind::kPerformEdit);
        EXPECT_EQ(calls[i].id, static_cast<Vst::ParamID>(kMixKnob.paramId));
        EXPECT_GT(calls[i].value, last) << "moving up raises the value";
        last = calls[i].value;
    }
    // What the host was told last must be what the controller reports, or the host's copy and the
    // plug-in would drift apart.
    EXPECT_DOUBLE_EQ(editor.Normalized(kMixKnob.paramId), last);

    // The new value reaches the screen with the next timer ticks.
    ASSERT_TRUE(editor.Settle());
    ExpectShows(editor);
}

TEST_F(EditorWindow, MovesWithoutCaptureChangeNothing) {
    EmbeddedEditor editor;
    ASSERT_TRUE(editor.Attach());
    // The button flag alone must not start a drag. Without a press before it, the editor has no
    // capture, and neither move may reach the host.
    editor.Post(WM_MOUSEMOVE, MK_LBUTTON, Point(kMixKnob.x, kMixKnob.y - 20));
    editor.Post(WM_MOUSEMOVE, 0, Point(kMixKnob.x, kMixKnob.y - 30));
    EXPECT_TRUE(editor.Calls().empty());
}

TEST_F(EditorWindow, WheelNotchesAreWholeMultiplesOf120AtTheScreenPosition) {
    struct Case {
        int delta;
        int notches;
    };
    // The last case is less than one notch: 60 of 120 gives 0 notches. An edit is still expected,
    // but with the value practically unchanged.
    const Case cases[] = {{120, 1}, {240, 2}, {-240, -2}, {60, 0}};
    for (const Case& c : cases) {
        // A new editor for each case, so each distance starts from the same value and the call
        // list is empty.
        EmbeddedEditor editor;
        ASSERT_TRUE(editor.Attach());
        // Away from the origin, so that a position not made relative to the window misses.
        editor.Frame().MoveTo(140, 90);
        const double before = editor.Normalized(kDepthKnob.paramId);
        editor.Wheel(kDepthKnob, c.delta);
        const std::vector<ComponentHandlerCall> edits = editor.CallsOf(Kind::kPerformEdit);
        ASSERT_EQ(edits.size(), 1u) << c.delta;
        EXPECT_EQ(edits[0].id, static_cast<Vst::ParamID>(kDepthKnob.paramId)) << c.delta;
        // On the nearest value shown.
        EXPECT_NEAR(edits[0].value, before + c.notches * 0.01, 1e-4) << c.delta;
    }
}

TEST_F(EditorWindow, MiddleButtonHoldsAGestureUntilReleased) {
    EmbeddedEditor editor;
    ASSERT_TRUE(editor.Attach());
    editor.Press(kWidthKnob, WM_MBUTTONDOWN, MK_MBUTTON);
    EXPECT_EQ(::GetCapture(), editor.Window());
    ASSERT_EQ(editor.CallsOf(Kind::kBeginEdit).size(), 1u);
    EXPECT_EQ(editor.CallsOf(Kind::kBeginEdit)[0].id,
              static_cast<Vst::ParamID>(kWidthKnob.paramId));
    // With the button still down there must be a begin but no end, which tells a held gesture from
    // one that opens and closes at the press.
    EXPECT_TRUE(editor.CallsOf(Kind::kEndEdit).empty());
    editor.Release(kWidthKnob, WM_MBUTTONUP);
    EXPECT_EQ(::GetCapture(), nullptr);
    ASSERT_EQ(editor.CallsOf(Kind::kEndEdit).size(), 1u);
    EXPECT_EQ(editor.CallsOf(Kind::kEndEdit)[0].id, static_cast<Vst::ParamID>(kWidthKnob.paramId));
}

TEST_F(EditorWindow, ClicksAndDoubleClicksStepTheSwitch) {
    EmbeddedEditor editor;
    ASSERT_TRUE(editor.Attach());
    const double before = editor.Normalized(kPitchSwitch.paramId);
    editor.Press(kPitchSwitch);
    editor.Release(kPitchSwitch);
    const double afterClick = editor.Normalized(kPitchSwitch.paramId);
    EXPECT_NEAR(afterClick, before + 0.25, 1e-9);
    // Windows sends this message in place of the second press of a double click. The switch has to
    // take it as another press, or fast clicking would lose every second step. Click and double
    // click together raise the value by 0.5.
    editor.Post(WM_LBUTTONDBLCLK, MK_LBUTTON, Point(kPitchSwitch.x, kPitchSwitch.y));
    editor.Release(kPitchSwitch);
    EXPECT_NEAR(editor.Normalized(kPitchSwitch.paramId), afterClick + 0.25, 1e-9);
}

TEST_F(EditorWindow, DoubleClickOnKnobReturnsItToItsDefault) {
    EmbeddedEditor editor;
    ASSERT_TRUE(editor.Attach());
    const double initial = editor.Normalized(kMixKnob.paramId);
    // 600 is five notches, or about 0.05. The check that the value really moved keeps the test
    // from passing on a knob that was at its default all along.
    editor.Wheel(kMixKnob, 600);
    ASSERT_NE(editor.Normalized(kMixKnob.paramId), initial);
    editor.Post(WM_LBUTTONDBLCLK, MK_LBUTTON, Point(kMixKnob.x, kMixKnob.y));
    EXPECT_DOUBLE_EQ(editor.Normalized(kMixKnob.paramId), initial);
}

TEST_F(EditorWindow, RightPressAsksTheHostForItsParameterMenu) {
    EmbeddedEditor editor;
    ASSERT_TRUE(editor.Attach());
    editor.Press(kMixKnob, WM_RBUTTONDOWN, MK_RBUTTON);
    editor.Release(kMixKnob, WM_RBUTTONUP);
    const std::vector<ComponentHandlerCall> menus = editor.CallsOf(Kind::kCreateContextMenu);
    ASSERT_EQ(menus.size(), 1u);
    EXPECT_EQ(menus[0].id, static_cast<Vst::ParamID>(kMixKnob.paramId));
    // The menu request must not change the value on the way.
    EXPECT_TRUE(editor.CallsOf(Kind::kPerformEdit).empty());
}

TEST_F(EditorWindow, KeysNoControlTakesReachTheHostsTopLevelWindow) {
    EmbeddedEditor editor;
    ASSERT_TRUE(editor.Attach());
    editor.Post(WM_KEYDOWN, VK_F5, 0);
    editor.Post(WM_KEYUP, VK_F5, 0);
    editor.Post(WM_KEYDOWN, 'Q', 0);
    // The host frame records the keys that arrive at it. The order is checked as well: F5 down, F5
    // up, then Q.
    const std::vector<HostWindow::Key> keys = editor.Frame().Keys();
    ASSERT_EQ(keys.size(), 3u);
    EXPECT_EQ(keys[0].message, static_cast<UINT>(WM_KEYDOWN));
    EXPECT_EQ(keys[0].virtualKey, static_cast<WPARAM>(VK_F5));
    EXPECT_EQ(keys[1].message, static_cast<UINT>(WM_KEYUP));
    EXPECT_EQ(keys[2].virtualKey, static_cast<WPARAM>('Q'));
}

TEST_F(EditorWindow, TwoInstancesShareTheClassAndCloseIndependently) {
    // Held by pointer so that it can be destroyed in the middle of the test while the second
    // editor lives on.
    auto first = std::make_unique<EmbeddedEditor>();
    EmbeddedEditor second;
    ASSERT_TRUE(first->Attach());
    ASSERT_TRUE(second.Attach());
    EXPECT_NE(first->Window(), second.Window());
    EXPECT_TRUE(WindowClassRegistered());

    first->Detach();
    EXPECT_TRUE(WindowClassRegistered()) << "the second window still needs the class";
    // The remaining editor must still work, not just exist: it takes a wheel notch, repaints and
    // matches the reference.
    const double before = second.Normalized(kMixKnob.paramId);
    second.Wheel(kMixKnob, 120);
    EXPECT_NEAR(second.Normalized(kMixKnob.paramId), before + 0.01, 1e-9);
    ASSERT_TRUE(second.Settle());
    ExpectShows(second);
    // The view was already detached, so this releases the first instance without touching the
    // window class again.
    first.reset();

    second.Detach();
    EXPECT_FALSE(WindowClassRegistered());
}

TEST_F(EditorWindow, ReopenedEditorShowsTheSameValues) {
    EmbeddedEditor editor;
    ASSERT_TRUE(editor.Attach());
    // Four notches move the width away from its default. Otherwise a reopened editor that showed
    // defaults would pass.
    editor.Wheel(kWidthKnob, 480);
    const std::vector<double> values = editor.AllNormalized();
    editor.Detach();
    EXPECT_FALSE(WindowClassRegistered());

    // The same view is attached a second time to the same frame, so it has to create its window
    // and class anew.
    ASSERT_TRUE(editor.Attach());
    EXPECT_TRUE(WindowClassRegistered());
    EXPECT_EQ(editor.AllNormalized(), values);
    ExpectShows(editor);
}

TEST_F(EditorWindow, AtFactorTwoTheWindowIsTwiceTheSizeShowsThe2xPictureAndKeepsGestureValues) {
    EmbeddedEditor editor;
    ASSERT_NE(editor.View(), nullptr);
    editor.Frame().MoveTo(0, 0);
    // Room for the 1330 x 520 editor plus the frame's borders and title.
    editor.Frame().SizeTo(1400, 620);
    IPlugViewContentScaleSupport* scaling = nullptr;
    ASSERT_EQ(editor.View()->queryInterface(IPlugViewContentScaleSupport::iid,
                                            reinterpret_cast<void**>(&scaling)),
              kResultOk);
    // Set before the view is attached: getSize has to give the doubled size at once, and the
    // window then opens with it.
    ASSERT_EQ(scaling->setContentScaleFactor(2.0f), kResultTrue);
    ViewRect size;
    ASSERT_EQ(editor.View()->getSize(&size), kResultOk);
    EXPECT_EQ(size.getWidth(), 2 * kEditorWidth);
    EXPECT_EQ(size.getHeight(), 2 * kEditorHeight);
    ASSERT_TRUE(editor.Attach());
    RECT client;
    ::GetClientRect(editor.Window(), &client);
    EXPECT_EQ(client.right - client.left, 2 * kEditorWidth);
    EXPECT_EQ(client.bottom - client.top, 2 * kEditorHeight);

    // What the desktop shows of the window (it may be narrower than 1330 pixels).
    POINT origin = {0, 0};
    ::ClientToScreen(editor.Window(), &origin);
    // Columns left between the window's left edge and the screen's right edge. With a screen 1280
    // wide and the window at 4, columns 0 to 1275 are compared. The check below demands more than
    // half of the doubled width.
    const int visible = ::GetSystemMetrics(SM_CXSCREEN) - origin.x;
    ASSERT_GT(visible, kEditorWidth);
    const PixelDifference shown =
        Compare(WindowPixels(editor.Window(), 2 * kEditorWidth, 2 * kEditorHeight),
                ReferenceEditorPixels(editor.AllNormalized(), 2.0), 2 * kEditorWidth, visible);
    EXPECT_EQ(shown.count, 0) << "first at (" << shown.firstX << ", " << shown.firstY << ")";

    // 32 window pixels up are 16 layout pixels: 16 / 256, as at factor 1.
    const ControlSpot knob = {kMixKnob.paramId, 2 * kMixKnob.x, 2 * kMixKnob.y};
    const double before = editor.Normalized(knob.paramId);
    editor.Press(knob);
    editor.DragTo(knob.x, knob.y - 32);
    editor.Release(knob);
    // Collected before the wheel turns, so the list holds just the edit from the single move: from
    // 0.30 to 0.3625, and the notch after it leads to 0.3725.
    const std::vector<ComponentHandlerCall> edits = editor.CallsOf(Kind::kPerformEdit);
    ASSERT_EQ(edits.size(), 1u);
    EXPECT_NEAR(edits[0].value, before + 16.0 / 256.0, 1e-9);
    editor.Wheel(knob, 120);
    EXPECT_NEAR(editor.Normalized(knob.paramId), before + 16.0 / 256.0 + 0.01, 1e-9);
    scaling->release();
}

TEST_F(EditorWindow, WithoutAHostFactorTheWindowFollowsTheSystemsDpiChanges) {
    EmbeddedEditor editor;
    editor.Frame().MoveTo(0, 0);
    editor.Frame().SizeTo(1400, 620);
    ASSERT_TRUE(editor.Attach());
    const auto clientWidth = [&editor] {
        RECT client;
        ::GetClientRect(editor.Window(), &client);
        return client.right - client.left;
    };
    EXPECT_EQ(clientWidth(), kEditorWidth) << "96 dpi";
    constexpr UINT kDpiChanged = 0x02E0;
    // The message carries the new dpi in both words: 192 / 96 is factor 2. The second parameter,
    // where Windows passes a suggested rectangle, is 0 here, so the new size has to follow from
    // the dpi alone.
    editor.Post(kDpiChanged, MAKEWPARAM(192, 192), 0);
    EXPECT_EQ(clientWidth(), 2 * kEditorWidth);
    ViewRect size;
    ASSERT_EQ(editor.View()->getSize(&size), kResultOk);
    EXPECT_EQ(size.getHeight(), 2 * kEditorHeight);
    ASSERT_TRUE(editor.Settle());

    // Once the host gives a factor, it wins.
    IPlugViewContentScaleSupport* scaling = nullptr;
    ASSERT_EQ(editor.View()->queryInterface(IPlugViewContentScaleSupport::iid,
                                            reinterpret_cast<void**>(&scaling)),
              kResultOk);
    // Given while the window is open, the factor has to resize it right away, from 1330 back to
    // 665 wide.
    ASSERT_EQ(scaling->setContentScaleFactor(1.0f), kResultTrue);
    EXPECT_EQ(clientWidth(), kEditorWidth);
    // 144 dpi would mean factor 1.5. The width must stay at 665 because the host's factor is now
    // in force.
    editor.Post(kDpiChanged, MAKEWPARAM(144, 144), 0);
    EXPECT_EQ(clientWidth(), kEditorWidth);
    scaling->release();
    ExpectShows(editor);
}

// The window host alone, with the module's pictures and a tuning of its own: the same pixels as
// the editor drawn offscreen, at scales 1 and 2.
TEST_F(EditorWindow, TheTuningDisplayShowsAKnownTuningAsTheEditorDrawsItOffscreen) {
    for (const int scale : {1, 2}) {
        FixtureTuning referenceTuning;
        referenceTuning.Set(EMajorSnapshot());
        // The reference gets its tuning before it is drawn, while the window below receives the
        // same tuning after opening.
        const std::vector<uint32_t> expected = ReferenceEditorPixels({}, scale, &referenceTuning);

        HostWindow frame;
        frame.MoveTo(0, 0);
        // Leaves the same margin at both scales: 735 x 360 at scale 1 and 1400 x 620 at scale 2.
        frame.SizeTo(scale * kEditorWidth + 70, scale * kEditorHeight + 100);
        ReferencePlug plug;
        FixtureTuning tuning;
        auto* editor = new IGraphicsWin(&plug, kEditorWidth, kEditorHeight, 25,
                                        static_cast<HINSTANCE>(Module().Handle()));
        // The controls are built, the plug connected and the scale set before the window opens, so
        // its first picture already has the final layout and size.
        BuildTidewellEditor(*editor, plug, &tuning);
        plug.AttachEditor(editor);
        editor->SetContentScale(scale);
        HWND window = static_cast<HWND>(editor->OpenWindow(frame.Handle()));
        ASSERT_NE(window, nullptr);
        // Set with the window already open, so the display has to notice the change by itself and
        // repaint.
        tuning.Set(EMajorSnapshot());
        POINT origin = {0, 0};
        ::ClientToScreen(window, &origin);
        const int visible = ::GetSystemMetrics(SM_CXSCREEN) - origin.x;
        ASSERT_GT(visible, kEditorWidth);
        PixelDifference shown;
        // The number of ticks until the tuning appears is not fixed, so the comparison is repeated
        // until it matches or the wait ends. The last result stays in shown for the message below.
        PumpUntil([&] {
            shown = Compare(WindowPixels(window, scale * kEditorWidth, scale * kEditorHeight),
                            expected, scale * kEditorWidth, visible);
            return shown.count == 0;
        });
        EXPECT_EQ(shown.count, 0) << "scale " << scale << ", first at (" << shown.firstX << ", "
                                  << shown.firstY << ")";
        // Closes the window inside the loop, so the next scale starts without one and TearDown
        // finds the class gone.
        editor->CloseWindow();
    }
}

} // namespace tidewell
