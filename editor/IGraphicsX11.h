#pragma once

#include "editor/IGraphics.h"
#include "editor/ModuleResources.h"
#include "plugin/IEditorEventLoop.h"

#include <xcb/xcb.h>

#include <cstdint>
#include <vector>

namespace tidewell {

// The editor's window host in X11 hosts. Each open window has a display connection of its
// own (opened by OpenWindow, never at construction: plug-ins are created without a display),
// a child window of the host's parent window, and two registrations with the host's event
// loop: a timer at framesPerSecond that repaints the dirty controls, and the connection's file
// descriptor, whose events are turned into the editor's mouse, key and paint entry points.
// Protocol errors come back on the connection and are ignored, so a parent window that the
// host destroyed first never takes the host down.
//
// Without an event loop nothing would read the connection: the window is then painted once
// into a server-side picture set as its background, so the display server itself repaints
// every exposed part; it takes no input and shows later value changes at the next open.
//
// Threads: every operation runs on the host's user-interface thread.
class IGraphicsX11 : public IGraphics, private IEditorTimerHandler, private IEditorFdHandler {
public:
    // Images come from the resources of module (this module's own table by default).
    IGraphicsX11(IPlugBase* plugin, int width, int height, int framesPerSecond,
                 const IResourceModule* module = ThisResourceModule());
    // Closes the window if it is still open.
    ~IGraphicsX11() override;

    // --- Slots ---

    // UI thread. Copies the rectangle of the surface to the window (MIT-SHM when the display
    // offers it and the previous shared copy is done, a plain image request otherwise).
    bool PresentRect(const IBounds& rect) override;
    void CancelValueEntry() override {}
    const char* DrawingApiName() override { return "X11"; }
    // No dialogs, menus or entry fields on this host: nothing in this editor asks for them.
    int ShowMessageBox(const char* text, const char* caption, int type) override;
    IChoiceMenu* ShowChoiceMenu(IChoiceMenu& menu, const IBounds& area) override;
    void ShowTextEntry(IControl* control, const ITextStyle& style, const IBounds& area,
                       const char* text, IParamRecord* param) override;
    void HostFolder(IHeapText& folder) override;
    void ModuleFolder(IHeapText& folder) override;
    void DesktopFolder(IHeapText& folder) override;
    void AppDataFolder(IHeapText& folder, bool allUsers) override;
    void PromptForFile(IHeapText& file, int action, IHeapText& folder,
                       const char* extensions) override;
    bool PromptForColour(IColorARGB& colour, const char* prompt) override;
    bool OpenUrl(const char* address, const char* windowTitle, const char* confirmation,
                 const char* errorText) override;
    // UI thread. parent is an X11 window id. Opens the display named by DISPLAY, creates the
    // child window at (0, 0) with the editor's size and registers with the event loop. Unless
    // the host gave a scale, the display's Xft.dpi sets it (96 dpi is 1). The window carries
    // _XEMBED_INFO, as the embedding protocol asks. An open window is closed first. Null when
    // the display, the parent or the window fails.
    void* OpenWindow(void* parent) override;
    // UI thread. Ends a gesture in progress, unregisters from the event loop, destroys the
    // window and closes the connection. Nothing when no window is open.
    void CloseWindow() override;
    // The X11 window id, or null.
    void* NativeWindow() override;
    bool ReadClipboardText(IHeapText& text) override;
    IPixelImage* LoadPlatformBitmap(int resourceId, const char* name) override;

    // --- Host event loop (IPlugEditor) ---

    // UI thread.
    void SetEventLoop(IEditorEventLoop* loop) override;
    // UI thread.
    void ForgetEventLoop(IEditorEventLoop* loop) override;

    // UI thread. Reads and handles every event the connection has, without waiting.
    void DispatchEvents();
    // UI thread. One redraw tick: pending events, then the dirty rectangle painted at once.
    void Tick();

    bool UsesSharedMemory() const { return mShmSegment != 0; }
    bool HasEventLoop() const { return mLoop != nullptr; }
    int DoubleClickMilliseconds() const { return mDoubleClickMs; }

private:
    // How the display wants pixels: bits per pixel, row padding, channel masks, byte order.
    struct PixelFormat {
        int bitsPerPixel = 32;
        int scanlinePad = 32;
        uint32_t redMask = 0xff0000u;
        uint32_t greenMask = 0xff00u;
        uint32_t blueMask = 0xffu;
        bool msbFirst = false;
        // The surface's own layout: rows are copied as they are.
        bool SameAsSurface() const;
        int RowBytes(int pixels) const;
    };

    void OnEditorTimer() override;
    void OnEditorFdReadable(int fd) override;

    bool CreateWindow(uint32_t parent);
    bool ReadPixelFormat(const void* setup, const void* screen);
    void SetUpSharedMemory();
    void ReleaseSharedMemory();
    void LoadKeyboardMapping();
    // The double-click time and the system's scale (Xft.dpi) from the resource database.
    void ReadResourceDatabase(uint32_t root);
    uint32_t InternAtom(const char* name);
    // The window follows the scale: resized, its shared picture made again.
    void OnScaleChanged() override;
    // The window's base size as WM_NORMAL_HINTS, in the host's pixels (see HostPixel): the size
    // an embedding host that reads the hints gives it.
    void WriteSizeHints();
    // A parent that resized the window to other than its size gets it back, where the host
    // measures in the toolkit's pixels: such an embedding (a GTK host at GDK_SCALE 2) resizes
    // it to its allocation counted in those pixels, half the editor's size.
    void KeepSize(const xcb_configure_notify_event_t& event);
    // Registrations with the loop in use, and their withdrawal; both idempotent.
    void RegisterWithLoop();
    void UnregisterFromLoop();
    // The events this window asks for: everything with a loop, nothing without.
    void SelectEvents();
    // Without a loop: the whole editor painted into a picture that serves as the background.
    void UseBackgroundPicture();
    void PackRows(const IBounds& rect, uint8_t* out, int outRowBytes, int outLeft) const;
    void PutImagePlain(uint32_t drawable, const IBounds& rect);

    // --- Events (IGraphicsX11Events.cpp) ---
    void HandleEvent(const xcb_generic_event_t* event);
    void HandleButtonPress(const xcb_button_press_event_t& event);
    void HandleButtonRelease(const xcb_button_press_event_t& event);
    void HandleKeyPress(const xcb_key_press_event_t& event);
    // Sends the key event, unchanged but for its window, to the host's top-level window.
    void ForwardKey(const xcb_key_press_event_t& event);
    uint32_t HostTopLevelWindow();
    uint32_t KeysymOf(uint8_t keycode) const;

    const IResourceModule* mModule;
    IEditorEventLoop* mLoop = nullptr;
    bool mTimerRegistered = false;
    bool mFdRegistered = false;

    xcb_connection_t* mConnection = nullptr;
    uint32_t mParent = 0;
    uint32_t mWindow = 0;
    uint32_t mGc = 0;
    uint32_t mBackground = 0; // the server-side picture, without a loop
    uint8_t mDepth = 0;
    PixelFormat mFormat;
    bool mWindowGone = false; // destroyed with the host's parent
    size_t mMaxRequestBytes = 0;
    std::vector<uint8_t> mScratch;
    IBounds mExposed;

    uint32_t mShmSegment = 0;
    int mShmId = -1;
    uint8_t* mShmPixels = nullptr;
    bool mShmBusy = false;
    uint8_t mShmCompletionType = 0;

    uint32_t mWmStateAtom = 0;
    std::vector<uint32_t> mKeysyms;
    int mMinKeycode = 0;
    int mKeysymsPerKeycode = 0;

    // Gesture and double-click tracking.
    bool mCaptured = false;
    uint32_t mLastPressTime = 0;
    int mLastPressX = 0;
    int mLastPressY = 0;
    int mLastPressButton = 0;
    bool mLastPressWasDouble = false;
    int mDoubleClickMs = 400;
};

// The editor's key code for an X keysym (space, arrows, main-keyboard digits, letters of
// either case); false for any other key.
bool X11KeysymToKeyCode(uint32_t keysym, IKeyCode& code);

} // namespace tidewell
