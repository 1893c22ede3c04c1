#pragma once

// A small X11 plug-in host for the editor tests: a run loop of its own (timers and file
// descriptors, like a Linux DAW's), the plug-in frame and host context that offer it, and the
// test's own display connection with top-level windows, synthetic input (XTest) and pictures
// read back from the screen. Everything runs on the test's thread, which plays the host's UI
// thread.

#include "pluginterfaces/gui/iplugview.h"
#include "tools/vst3host/HostApplication.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct _XDisplay;

namespace tidewell {

// The host's run loop. Registered handlers are held with a reference until unregistered; a
// handler may unregister itself, or any other, from inside its callback.
class TestRunLoop : public Steinberg::Linux::IRunLoop {
public:
    TestRunLoop() = default;
    virtual ~TestRunLoop();

    // Runs the loop until done() is true or the time is up; true when done() became true.
    bool RunUntil(const std::function<bool()>& done, int timeoutMs = 10000);
    // One pass: waits at most maxWaitMs for a descriptor or the next timer, then calls what
    // is due.
    void RunOnce(int maxWaitMs);

    size_t NTimers() const { return timers.size(); }
    size_t NEventHandlers() const { return handlers.size(); }
    // The interval of the first timer, 0 without one.
    Steinberg::Linux::TimerInterval FirstInterval() const;
    int TimerCalls() const { return timerCalls; }

    Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID iid, void** obj) override;
    Steinberg::uint32 PLUGIN_API addRef() override { return ++refCount; }
    Steinberg::uint32 PLUGIN_API release() override;

    Steinberg::tresult PLUGIN_API registerEventHandler(
        Steinberg::Linux::IEventHandler* handler, Steinberg::Linux::FileDescriptor fd) override;
    Steinberg::tresult PLUGIN_API
    unregisterEventHandler(Steinberg::Linux::IEventHandler* handler) override;
    Steinberg::tresult PLUGIN_API registerTimer(Steinberg::Linux::ITimerHandler* handler,
                                                Steinberg::Linux::TimerInterval ms) override;
    Steinberg::tresult PLUGIN_API
    unregisterTimer(Steinberg::Linux::ITimerHandler* handler) override;

private:
    using Clock = std::chrono::steady_clock;
    struct Timer {
        Steinberg::Linux::ITimerHandler* handler;
        Steinberg::Linux::TimerInterval interval;
        Clock::time_point due;
    };
    struct Handler {
        Steinberg::Linux::IEventHandler* handler;
        int fd;
    };

    Steinberg::uint32 refCount = 1;
    std::vector<Timer> timers;
    std::vector<Handler> handlers;
    int timerCalls = 0;
};

// The frame a host gives the view: resizes are granted; the run loop is offered when one is
// given.
class TestPlugFrame : public Steinberg::IPlugFrame {
public:
    explicit TestPlugFrame(TestRunLoop* loop) : runLoop(loop) {}

    // The sizes the view asked for, in order.
    std::vector<Steinberg::ViewRect> resizes;
    virtual ~TestPlugFrame() = default;

    Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID iid, void** obj) override;
    Steinberg::uint32 PLUGIN_API addRef() override { return ++refCount; }
    Steinberg::uint32 PLUGIN_API release() override;
    Steinberg::tresult PLUGIN_API resizeView(Steinberg::IPlugView* view,
                                             Steinberg::ViewRect* newSize) override;

private:
    Steinberg::uint32 refCount = 1;
    TestRunLoop* runLoop; // not owned; may be null
};

// A host context that offers the run loop too, as some hosts do.
class RunLoopHostContext : public HostApplication {
public:
    explicit RunLoopHostContext(TestRunLoop* loop) : HostApplication("x11 test"), runLoop(loop) {}
    Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID iid, void** obj) override;

private:
    TestRunLoop* runLoop; // not owned
};

// Xlib's types without its macros, which clash with other headers.
using XWindow = unsigned long;

// A picture read back from the screen: 0x00RRGGBB per pixel, rows top to bottom.
struct ScreenPicture {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels;
    uint32_t At(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

// The test's own connection to the display named by DISPLAY.
class TestDisplay {
public:
    TestDisplay();
    ~TestDisplay();

    bool IsOpen() const { return display != nullptr; }
    _XDisplay* Get() const { return display; }
    XWindow Root() const;
    // The window that has the keyboard focus.
    XWindow Focus();

    // A mapped top-level window at (x, y) on the root, accepting key events.
    XWindow CreateTopLevel(int x, int y, int width, int height);
    void DestroyWindow(XWindow window);
    std::vector<XWindow> Children(XWindow window);
    bool Geometry(XWindow window, int& x, int& y, int& width, int& height);

    // Synthetic input at root coordinates, sent at once.
    void MoveTo(int x, int y);
    void Press(int button);
    void Release(int button);
    void Click(int x, int y, int button);
    void Key(unsigned long keysym);

    // The window's contents (children included), empty when it cannot be read.
    ScreenPicture Read(XWindow window, int x, int y, int width, int height);
    // Key events that arrived on window, and whether they were sent by another client.
    struct KeyArrival {
        bool press; // a press, else a release
        unsigned long keysym;
        bool sent;
    };
    std::vector<KeyArrival> TakeKeyEvents(XWindow window);
    void Sync();

    // The root window's resource database text (RESOURCE_MANAGER); empty removes it.
    void SetResources(const std::string& text);
    // A property of 32-bit items, empty when the window lacks it.
    std::vector<long> Property32(XWindow window, const char* name);
    // An XEmbed message to window, as an embedder sends it.
    void SendXEmbed(XWindow window, long message, long detail, long data1, long data2);

private:
    _XDisplay* display = nullptr;
};

// Writes the picture as an 8-bit RGB PNG; false when the file cannot be written.
bool WriteScreenPng(const ScreenPicture& picture, const std::string& path);

} // namespace tidewell
