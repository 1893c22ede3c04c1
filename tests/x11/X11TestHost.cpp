/*
 * Plays the host for a plug-in editor under test and drives its window from a separate X
 * connection. A view can find the run loop by asking the frame or the host context for IRunLoop;
 * both pass the question on to a TestRunLoop, where descriptors and timers are registered. Nothing
 * registered is called back until the test runs RunOnce or RunUntil, which dispatch on the calling
 * thread, so input made through TestDisplay is handled by such callbacks only in a later pass.
 * Apart from IsOpen and Get, the methods of TestDisplay need an open connection.
 */
#include "tests/x11/X11TestHost.h"

#include "pluginterfaces/gui/iplugviewcontentscalesupport.h"

#include "editor/IPixelImage.h"
#include "tools/snapshot/PngWriter.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <poll.h>

#include <algorithm>
#include <memory>

using namespace Steinberg;

// The view interfaces' ids, which the SDK's own id files leave out.
namespace Steinberg {
// Defines the static iid that the comparisons in queryInterface link against; a second definition
// elsewhere in the program would clash.
DEF_CLASS_IID(IPlugView)
DEF_CLASS_IID(IPlugFrame)
DEF_CLASS_IID(IPlugViewContentScaleSupport)
namespace Linux {
DEF_CLASS_IID(IEventHandler)
DEF_CLASS_IID(ITimerHandler)
DEF_CLASS_IID(IRunLoop)
} // namespace Linux
} // namespace Steinberg

namespace tidewell {

// --- Run loop ---

TestRunLoop::~TestRunLoop() {
    // Covers whatever was never unregistered: each entry left still owns the reference taken when
    // it was registered.
    for (Timer& timer : timers) {
        timer.handler->release();
    }
    for (Handler& handler : handlers) {
        handler.handler->release();
    }
}

tresult PLUGIN_API TestRunLoop::queryInterface(const TUID iid, void** obj) {
    if (FUnknownPrivate::iidEqual(iid, FUnknown::iid) ||
        FUnknownPrivate::iidEqual(iid, Linux::IRunLoop::iid)) {
        addRef();
        *obj = static_cast<Linux::IRunLoop*>(this);
        return kResultOk;
    }
    *obj = nullptr;
    return kNoInterface;
}

uint32 PLUGIN_API TestRunLoop::release() {
    // The count starts at 1 for the creator, and the last release deletes the object. The result
    // is kept in a local because refCount is gone after the delete.
    const uint32 left = --refCount;
    if (left == 0) {
        delete this;
    }
    return left;
}

tresult PLUGIN_API TestRunLoop::registerEventHandler(Linux::IEventHandler* handler,
                                                     Linux::FileDescriptor fd) {
    if (handler == nullptr || fd < 0) {
        return kInvalidArgument;
    }
    // Duplicates are not merged: a handler registered for two descriptors has two entries and two
    // references, and needs two calls of unregisterEventHandler.
    handler->addRef();
    handlers.push_back({handler, fd});
    return kResultOk;
}

tresult PLUGIN_API TestRunLoop::unregisterEventHandler(Linux::IEventHandler* handler) {
    for (auto it = handlers.begin(); it != handlers.end(); ++it) {
        if (it->handler == handler) {
            // Saved first, because erase invalidates the iterator. The release comes last, as it
            // may destroy the handler, and the list must not name it any more by then.
            Linux::IEventHandler* gone = it->handler;
            handlers.erase(it);
            gone->release();
            return kResultOk;
        }
    }
    return kInvalidArgument;
}

tresult PLUGIN_API TestRunLoop::registerTimer(Linux::ITimerHandler* handler,
                                              Linux::TimerInterval ms) {
    // An interval of 0 would be due in every pass and keep poll from ever waiting, so it is
    // refused.
    if (handler == nullptr || ms == 0) {
        return kInvalidArgument;
    }
    handler->addRef();
    timers.push_back({handler, ms, Clock::now() + std::chrono::milliseconds(ms)});
    return kResultOk;
}

tresult PLUGIN_API TestRunLoop::unregisterTimer(Linux::ITimerHandler* handler) {
    for (auto it = timers.begin(); it != timers.end(); ++it) {
        if (it->handler == handler) {
            Linux::ITimerHandler* gone = it->handler;
            timers.erase(it);
            gone->release();
            return kResultOk;
        }
    }
    return kInvalidArgument;
}

// First in order of registration, not the timer that is due next.
Linux::TimerInterval TestRunLoop::FirstInterval() const {
    return timers.empty() ? 0 : timers.front().interval;
}

void TestRunLoop::RunOnce(int maxWaitMs) {
    const Clock::time_point now = Clock::now();
    int waitMs = maxWaitMs;
    for (const Timer& timer : timers) {
        // Cut to whole milliseconds, with overdue timers counted as 0: if maxWaitMs is 10, a timer
        // due in 3.7 ms makes the wait 3. The pass may then end just before the timer is due, and
        // a later pass calls it.
        const auto until =
            std::chrono::duration_cast<std::chrono::milliseconds>(timer.due - now).count();
        waitMs = std::min(waitMs, static_cast<int>(std::max<long long>(0, until)));
    }
    std::vector<pollfd> fds;
    for (const Handler& handler : handlers) {
        fds.push_back({handler.fd, POLLIN, 0});
    }
    // The revents start at 0 and stay so when poll fails or times out, so no event handler is
    // called then and the timers still get their turn.
    poll(fds.data(), fds.size(), waitMs);

    // Callbacks may change the lists: work on copies, and call only what is still registered
    // (with a reference held for the call).
    const std::vector<Handler> polled = handlers;
    // No callback has run since fds was built, so index i means the same registration in both
    // lists.
    for (size_t i = 0; i < fds.size() && i < polled.size(); ++i) {
        // POLLHUP and POLLERR are reported without being asked for; passing them on lets a handler
        // notice a closed connection.
        if ((fds[i].revents & (POLLIN | POLLHUP | POLLERR)) == 0) {
            continue;
        }
        Linux::IEventHandler* handler = polled[i].handler;
        const bool still = std::any_of(handlers.begin(), handlers.end(),
                                       [&](const Handler& h) { return h.handler == handler; });
        if (still) {
            handler->addRef();
            handler->onFDIsSet(polled[i].fd);
            handler->release();
        }
    }
    const std::vector<Timer> due = timers;
    const Clock::time_point after = Clock::now();
    for (const Timer& timer : due) {
        if (timer.due > after) {
            continue;
        }
        // Looked up afresh, since an earlier callback in this pass may have removed the timer or
        // moved the entries.
        auto it = std::find_if(timers.begin(), timers.end(),
                               [&](const Timer& t) { return t.handler == timer.handler; });
        if (it == timers.end()) {
            continue;
        }
        // Set before the call, because onTimer may change the list and invalidate the iterator.
        // Counting from this pass drops missed ticks: a 16 ms timer served 50 ms late fires once
        // and is next due 16 ms from now.
        it->due = after + std::chrono::milliseconds(it->interval);
        Linux::ITimerHandler* handler = it->handler;
        handler->addRef();
        ++timerCalls;
        handler->onTimer();
        handler->release();
    }
}

// Asks done() before the first pass, so a condition that already holds runs no callback. Each pass
// waits at most 10 ms, so done() is asked again even when nothing wakes poll, and once more when
// the time is up, to catch a change made by the last pass.
bool TestRunLoop::RunUntil(const std::function<bool()>& done, int timeoutMs) {
    const Clock::time_point end = Clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!done()) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count();
        if (left <= 0) {
            return done();
        }
        RunOnce(static_cast<int>(std::min<long long>(left, 10)));
    }
    return true;
}

// --- Frame and context ---

tresult PLUGIN_API TestPlugFrame::queryInterface(const TUID iid, void** obj) {
    if (FUnknownPrivate::iidEqual(iid, FUnknown::iid) ||
        FUnknownPrivate::iidEqual(iid, IPlugFrame::iid)) {
        addRef();
        *obj = static_cast<IPlugFrame*>(this);
        return kResultOk;
    }
    // The reference is taken on the run loop, not on the frame. Without a loop the request ends as
    // an unsupported interface.
    if (runLoop != nullptr && FUnknownPrivate::iidEqual(iid, Linux::IRunLoop::iid)) {
        return runLoop->queryInterface(iid, obj);
    }
    *obj = nullptr;
    return kNoInterface;
}

uint32 PLUGIN_API TestPlugFrame::release() {
    const uint32 left = --refCount;
    if (left == 0) {
        delete this;
    }
    return left;
}

tresult PLUGIN_API TestPlugFrame::resizeView(IPlugView* view, ViewRect* newSize) {
    if (view == nullptr || newSize == nullptr) {
        return kInvalidArgument;
    }
    // Recorded before onSize, so the request is listed even if the view refuses it, and nested
    // requests stay in order.
    resizes.push_back(*newSize);
    return view->onSize(newSize);
}

tresult PLUGIN_API RunLoopHostContext::queryInterface(const TUID iid, void** obj) {
    // The loop must not be null here, unlike the frame's, because it is used unchecked.
    if (FUnknownPrivate::iidEqual(iid, Linux::IRunLoop::iid)) {
        return runLoop->queryInterface(iid, obj);
    }
    return HostApplication::queryInterface(iid, obj);
}

// --- Display ---

namespace {

// The test's requests on windows the plug-in's connection destroyed must not end the program.
int IgnoreXError(Display* /*display*/, XErrorEvent* /*error*/) {
    return 0;
}

} // namespace

TestDisplay::TestDisplay() {
    display = XOpenDisplay(nullptr);
    if (display != nullptr) {
        // Xlib keeps one error handler per process, so this also covers errors on other Xlib
        // connections in the program.
        XSetErrorHandler(IgnoreXError);
    }
}

TestDisplay::~TestDisplay() {
    if (display != nullptr) {
        XCloseDisplay(display);
    }
}

Window TestDisplay::CreateTopLevel(int x, int y, int width, int height) {
    const int screen = DefaultScreen(display);
    XSetWindowAttributes attributes{};
    attributes.background_pixel = BlackPixel(display, screen);
    attributes.override_redirect = True; // placed exactly where asked, with or without a manager
    // StructureNotifyMask must be selected before the window is mapped, or the wait below would
    // never see MapNotify.
    attributes.event_mask = KeyPressMask | KeyReleaseMask | StructureNotifyMask;
    const Window window =
        XCreateWindow(display, RootWindow(display, screen), x, y, static_cast<unsigned>(width),
                      static_cast<unsigned>(height), 0, CopyFromParent, InputOutput, CopyFromParent,
                      CWBackPixel | CWOverrideRedirect | CWEventMask, &attributes);
    XMapRaised(display, window);
    // Wait for the map, so that input and pictures find the window on the screen.
    for (;;) {
        XEvent event;
        // Blocks, and takes only structure events of this window, so key events stay queued for
        // TakeKeyEvents.
        XWindowEvent(display, window, StructureNotifyMask, &event);
        if (event.type == MapNotify) {
            break;
        }
    }
    return window;
}

void TestDisplay::DestroyWindow(Window window) {
    XDestroyWindow(display, window);
    // The round trip ensures that the server has handled the request before the test goes on.
    XSync(display, False);
}

std::vector<Window> TestDisplay::Children(Window window) {
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    std::vector<Window> result;
    if (XQueryTree(display, window, &root, &parent, &children, &count) != 0) {
        // Copied because Xlib owns the list, which is freed below. A window without children gives
        // count 0, and a failed query leaves the result empty too.
        result.assign(children, children + count);
    }
    if (children != nullptr) {
        XFree(children);
    }
    return result;
}

// The position is relative to the parent window, so it is a screen position only for children of
// the root.
bool TestDisplay::Geometry(Window window, int& x, int& y, int& width, int& height) {
    Window root = 0;
    unsigned int w = 0, h = 0, border = 0, depth = 0;
    if (XGetGeometry(display, window, &root, &x, &y, &w, &h, &border, &depth) == 0) {
        return false;
    }
    width = static_cast<int>(w);
    height = static_cast<int>(h);
    return true;
}

void TestDisplay::MoveTo(int x, int y) {
    XTestFakeMotionEvent(display, DefaultScreen(display), x, y, CurrentTime);
    XFlush(display);
}

// The event carries no position: it lands wherever the pointer is, which is why Click moves first.
void TestDisplay::Press(int button) {
    XTestFakeButtonEvent(display, static_cast<unsigned>(button), True, CurrentTime);
    XFlush(display);
}

void TestDisplay::Release(int button) {
    XTestFakeButtonEvent(display, static_cast<unsigned>(button), False, CurrentTime);
    XFlush(display);
}

void TestDisplay::Click(int x, int y, int button) {
    MoveTo(x, y);
    Press(button);
    Release(button);
}

// The key goes to the window with the focus. No modifier is pressed, so on a usual layout XK_A and
// XK_a produce the same two events.
void TestDisplay::Key(unsigned long keysym) {
    const KeyCode code = XKeysymToKeycode(display, keysym);
    XTestFakeKeyEvent(display, code, True, CurrentTime);
    XTestFakeKeyEvent(display, code, False, CurrentTime);
    XFlush(display);
}

ScreenPicture TestDisplay::Read(Window window, int x, int y, int width, int height) {
    ScreenPicture picture;
    XImage* image = XGetImage(display, window, x, y, static_cast<unsigned>(width),
                              static_cast<unsigned>(height), AllPlanes, ZPixmap);
    if (image == nullptr) {
        return picture;
    }
    picture.width = width;
    picture.height = height;
    picture.pixels.resize(static_cast<size_t>(width) * height);
    for (int row = 0; row < height; ++row) {
        for (int col = 0; col < width; ++col) {
            // The mask drops whatever the server keeps above the 24 colour bits: 0xff102030
            // becomes 0x00102030, as ScreenPicture promises.
            picture.pixels[static_cast<size_t>(row) * width + col] =
                static_cast<uint32_t>(XGetPixel(image, col, row)) & 0xffffffu;
        }
    }
    XDestroyImage(image);
    return picture;
}

// Takes what has arrived and never waits, so call Sync first to fetch events the server has
// already produced. Index 0 gives the key's unshifted symbol whatever modifiers are held; sent is
// true for XSendEvent but not for XTest input.
std::vector<TestDisplay::KeyArrival> TestDisplay::TakeKeyEvents(Window window) {
    std::vector<KeyArrival> arrivals;
    XEvent event;
    while (XCheckWindowEvent(display, window, KeyPressMask | KeyReleaseMask, &event)) {
        KeyArrival arrival;
        arrival.press = event.type == KeyPress;
        arrival.keysym = XLookupKeysym(&event.xkey, 0);
        arrival.sent = event.xkey.send_event != 0;
        arrivals.push_back(arrival);
    }
    return arrivals;
}

XWindow TestDisplay::Root() const {
    return DefaultRootWindow(display);
}

// The result may also be None (0) or PointerRoot (1), which are not windows.
XWindow TestDisplay::Focus() {
    Window focus = 0;
    int revert = 0;
    XGetInputFocus(display, &focus, &revert);
    return focus;
}

void TestDisplay::Sync() {
    XSync(display, False);
}

void TestDisplay::SetResources(const std::string& text) {
    if (text.empty()) {
        XDeleteProperty(display, Root(), XA_RESOURCE_MANAGER);
    } else {
        XChangeProperty(display, Root(), XA_RESOURCE_MANAGER, XA_STRING, 8, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(text.data()),
                        static_cast<int>(text.size()));
    }
    // Once this returns, a client that connects afterwards finds the new text.
    XSync(display, False);
}

std::vector<long> TestDisplay::Property32(XWindow window, const char* name) {
    const Atom atom = XInternAtom(display, name, False);
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    std::vector<long> items;
    // Reads at most 16 items. The format check matters because Xlib returns 32-bit items as an
    // array of long, even where long has 64 bits; 8-bit or 16-bit data would be misread.
    if (XGetWindowProperty(display, window, atom, 0, 16, False, AnyPropertyType, &type, &format,
                           &count, &after, &data) == Success &&
        format == 32 && data != nullptr) {
        const long* values = reinterpret_cast<const long*>(data);
        items.assign(values, values + count);
    }
    if (data != nullptr) {
        XFree(data);
    }
    return items;
}

void TestDisplay::SendXEmbed(XWindow window, long message, long detail, long data1, long data2) {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, "_XEMBED", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = CurrentTime;
    event.xclient.data.l[1] = message;
    event.xclient.data.l[2] = detail;
    event.xclient.data.l[3] = data1;
    event.xclient.data.l[4] = data2;
    // With an empty event mask the server delivers the message to the client that created the
    // window, whatever events it selected.
    XSendEvent(display, window, False, NoEventMask, &event);
    XSync(display, False);
}

bool WriteScreenPng(const ScreenPicture& picture, const std::string& path) {
    std::unique_ptr<IPixelImage> image(IPixelImage::Create(picture.width, picture.height));
    if (!image) {
        return false;
    }
    for (int y = 0; y < picture.height; ++y) {
        for (int x = 0; x < picture.width; ++x) {
            // Screen pixels have a zero top byte, so full alpha is added: 0x00336699 becomes
            // 0xff336699.
            image->SetPixel(x, y, 0xff000000u | picture.At(x, y));
        }
    }
    char error[256] = {};
    return WritePng(*image, path.c_str(), error, sizeof(error));
}

} // namespace tidewell
