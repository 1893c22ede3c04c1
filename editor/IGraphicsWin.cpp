/*
 * Hosts the editor in a Windows child window and turns its messages into the base class's events.
 * A timer gathers the dirty rectangle and invalidates it; the WM_PAINT that follows calls Paint,
 * which hands the result to PresentRect to copy surface pixels into a DIB section and blit them.
 * WindowProc finds the object through the window's user data and passes messages on only while
 * mWindow matches. The window class is shared by the module's editors and counted, so each
 * successful OpenWindow needs its CloseWindow. An open value-entry field sees messages first and
 * is ended from the timer through mEntryState.
 */
#include "editor/IGraphicsWin.h"

#include "editor/PngDecoder.h"
#include "editor/PngResourceLoader.h"
#include "plugin/DisplayScale.h"

#include <windowsx.h>

#include <cctype>
#include <cstring>

namespace tidewell {

namespace {

// Sent to windows whose resolution changed (top-level windows, and children after their
// parent); older headers lack them.
constexpr UINT kDpiChangedMessage = 0x02E0;
constexpr UINT kDpiChangedAfterParentMessage = 0x02E3;

// The window's resolution: GetDpiForWindow where the system has it (looked up at run time, as
// older systems lack it), otherwise the screen's logical pixels per inch.
UINT WindowDpi(HWND window) {
    using DpiForWindow = UINT(WINAPI*)(HWND);
    // Looked up on the first call and kept; a null result is remembered too and sends later calls
    // down the device-context path.
    static const DpiForWindow dpiForWindow = [] {
        DpiForWindow found = nullptr;
        HMODULE user = ::GetModuleHandleA("user32.dll");
        FARPROC address = user != nullptr ? ::GetProcAddress(user, "GetDpiForWindow") : nullptr;
        static_assert(sizeof(found) == sizeof(address), "function pointers of one size");
        // The bytes are copied because FARPROC and the wanted function type differ; the assertion
        // makes sure that both pointers have one size.
        std::memcpy(&found, &address, sizeof(found));
        return found;
    }();
    if (dpiForWindow != nullptr) {
        // GetDpiForWindow answers 0 for an invalid window; the screen's value then stands in.
        const UINT dpi = dpiForWindow(window);
        if (dpi > 0) {
            return dpi;
        }
    }
    HDC dc = ::GetDC(window);
    const int dpi = dc != nullptr ? ::GetDeviceCaps(dc, LOGPIXELSX) : 0;
    if (dc != nullptr) {
        ::ReleaseDC(window, dc);
    }
    // Without any reading, kBaseDpi makes the scale 1 in the callers, which divide by it.
    return dpi > 0 ? static_cast<UINT>(dpi) : static_cast<UINT>(kBaseDpi);
}

// Module-wide, UI thread only: the class is registered while this count is above zero.
int gOpenWindowCount = 0;
// The redraw rate of the editor opening the latest window; read when a window is created.
double gFramesPerSecond = 25.0;

// The module holding this code: the plug-in DLL, whose resources and window class the editor uses.
HINSTANCE ModuleOfThisCode() {
    // The address of a variable in this module identifies it, whatever file name the DLL was
    // loaded under. The reference count is left alone, so the handle must not be freed.
    HMODULE module = nullptr;
    ::GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS |
                             GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                         reinterpret_cast<LPCSTR>(&gOpenWindowCount), &module);
    return module;
}

// Compares without regard to case and requires the string to end after three characters: "PNG"
// passes, "pngx" does not. A shorter extension fails at its terminator, so nothing behind it is
// read.
bool IsPngName(const char* name) {
    const char* extension = ResourceNameExtension(name);
    const char* expected = "png";
    for (int i = 0; i < 3; ++i) {
        if (std::tolower(static_cast<unsigned char>(extension[i])) != expected[i]) {
            return false;
        }
    }
    return extension[3] == '\0';
}

// The key codes controls understand; -1 for any other key.
int KeyCodeOf(WPARAM virtualKey) {
    if (virtualKey == VK_SPACE) {
        return kKeySpace;
    }
    switch (virtualKey) {
    case VK_UP:
        return kKeyUp;
    case VK_DOWN:
        return kKeyDown;
    case VK_LEFT:
        return kKeyLeft;
    case VK_RIGHT:
        return kKeyRight;
    default:
        break;
    }
    // Virtual-key codes of these keys equal the ASCII digits and capitals: '7' gives 5 + 7 = 12
    // and 'C' gives 15 + 2 = 17. Digits of the numeric keypad have other codes and end in -1.
    if (virtualKey >= '0' && virtualKey <= '9') {
        return kKeyDigit0 + static_cast<int>(virtualKey - '0');
    }
    if (virtualKey >= 'A' && virtualKey <= 'Z') {
        return kKeyLetterA + static_cast<int>(virtualKey - 'A');
    }
    return -1;
}

ATOM RegisterWindowClass(HINSTANCE module, WNDPROC procedure) {
    WNDCLASSA windowClass = {};
    // Without this style Windows sends no double-click messages to the window.
    windowClass.style = CS_DBLCLKS;
    windowClass.lpfnWndProc = procedure;
    windowClass.cbClsExtra = 0;
    windowClass.cbWndExtra = 0;
    windowClass.hInstance = module;
    windowClass.hIcon = nullptr;
    windowClass.hCursor = ::LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_ARROW));
    // With no background brush the window is not erased before a paint, which would flicker.
    windowClass.hbrBackground = nullptr;
    windowClass.lpszMenuName = nullptr;
    windowClass.lpszClassName = IGraphicsWin::kWindowClassName;
    return ::RegisterClassA(&windowClass);
}

} // namespace

// No window is made here. mModule must be settled before OpenWindow and the resource lookups,
// which both use it.
IGraphicsWin::IGraphicsWin(IPlugBase* plugin, int width, int height, int framesPerSecond,
                           HINSTANCE module)
    : IGraphics(plugin, width, height, framesPerSecond), mModule(module) {
    if (mModule == nullptr) {
        mModule = ModuleOfThisCode();
    }
}

// The window goes first, because messages sent while it closes may still use the rest of the
// object.
IGraphicsWin::~IGraphicsWin() {
    CloseWindow();
    DeleteScreenCopy();
    delete[] mCustomColours;
    delete[] mMainWindowClass;
}

int IGraphicsWin::OpenWindowCount() {
    return gOpenWindowCount;
}

IMouseState IGraphicsWin::MouseState(WPARAM wParam) {
    IMouseState state;
    state.left = (wParam & MK_LBUTTON) != 0;
    state.right = (wParam & MK_RBUTTON) != 0;
    state.shift = (wParam & MK_SHIFT) != 0;
    state.ctrl = (wParam & MK_CONTROL) != 0;
    // The flags of a mouse message have no Alt bit, so the key state is asked; a negative value
    // means the key is down.
    state.alt = ::GetKeyState(VK_MENU) < 0;
    return state;
}

// --- Window lifecycle ---

// UI thread; no lock.
void* IGraphicsWin::OpenWindow(void* parent) {
    HWND parentWindow = static_cast<HWND>(parent);
    int x = 0;
    int y = 0;
    int width = DeviceWidth();
    int height = DeviceHeight();
    if (mWindow != nullptr) {
        // Reopening keeps the placement the window had, measured from the new parent's client
        // origin (the coordinates a child window is placed in).
        RECT old;
        POINT origin = {0, 0};
        ::GetWindowRect(mWindow, &old);
        ::ClientToScreen(parentWindow, &origin);
        // An old window at screen position (300, 200) under a client origin of (280, 150) is
        // placed at (20, 50).
        x = old.left - origin.x;
        y = old.top - origin.y;
        width = old.right - old.left;
        height = old.bottom - old.top;
        // The placement had to be read while the window existed. Afterwards mWindow is null and
        // the count lowered, so the rest runs as for a first opening.
        CloseWindow();
    }
    mParent = parentWindow;

    // The first window registers the class. It is counted before it exists, so the failure branch
    // below must take the count back and drop the class if no other window uses it.
    if (gOpenWindowCount++ == 0) {
        RegisterWindowClass(mModule, WindowProc);
    }
    // Set before the window is created, because WM_CREATE arrives during that call and starts the
    // timer from this rate.
    gFramesPerSecond = FramesPerSecond();

    // The last argument reaches WM_CREATE as lpCreateParams and ties the window to this object.
    // mWindow is still null while the creation messages arrive, so those other than WM_CREATE get
    // the default handling.
    mWindow = ::CreateWindowExA(0, kWindowClassName, kWindowTitle, WS_CHILD | WS_VISIBLE, x, y,
                                width, height, mParent, nullptr, mModule, this);
    if (mWindow == nullptr) {
        if (--gOpenWindowCount == 0) {
            ::UnregisterClassA(kWindowClassName, mModule);
        }
        return nullptr;
    }
    MarkAllDirty();
    if (mEnableTooltips) {
        SetUpTooltips();
    }
    // Unless the host gave a scale, the window's own resolution sets it (96 dpi is 1).
    SetSystemScale(WindowDpi(mWindow) / kBaseDpi);
    return mWindow;
}

// Only the size changes; position, stacking order and activation stay. Without a window nothing is
// needed, since OpenWindow reads the device size itself.
void IGraphicsWin::OnScaleChanged() {
    if (mWindow != nullptr) {
        ::SetWindowPos(mWindow, nullptr, 0, 0, DeviceWidth(), DeviceHeight(),
                       SWP_NOZORDER | SWP_NOMOVE | SWP_NOACTIVATE);
    }
}

// UI thread; no lock.
void IGraphicsWin::CloseWindow() {
    if (mWindow == nullptr) {
        return;
    }
    // An open value entry is dropped uncommitted while the editor window still exists.
    if (mEntryWindow != nullptr) {
        EndTextEntry(false);
    }
    if (mTooltipWindow != nullptr) {
        ::DestroyWindow(mTooltipWindow);
        mTooltipWindow = nullptr;
    }
    mTooltipShown = false;
    mTooltipIndex = -1;
    HWND window = mWindow;
    // Forgotten first, so that messages sent while it is destroyed go to the default handler.
    mWindow = nullptr;
    ::DestroyWindow(window);
    // This must follow DestroyWindow, as Windows refuses to unregister a class that still has
    // windows.
    if (--gOpenWindowCount == 0) {
        ::UnregisterClassA(kWindowClassName, mModule);
    }
}

// --- Screen copy ---

bool IGraphicsWin::EnsureScreenCopy() {
    // The copy is reused until the device size changes, so a new scale rebuilds it at the next
    // paint.
    if (mDib != nullptr && mDibWidth == DeviceWidth() && mDibHeight == DeviceHeight()) {
        return true;
    }
    DeleteScreenCopy();
    mMemoryDc = ::CreateCompatibleDC(nullptr);
    if (mMemoryDc == nullptr) {
        return false;
    }
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = DeviceWidth();
    info.bmiHeader.biHeight = -DeviceHeight(); // top-down, like the surface
    info.bmiHeader.biPlanes = 1;
    // Rows of 32-bit pixels need no padding, so a row is exactly mDibWidth values; PresentRect
    // computes its offsets from that.
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    mDib = ::CreateDIBSection(mMemoryDc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    // DeleteScreenCopy skips whatever is still null, so it also clears up a half-made copy.
    if (mDib == nullptr || bits == nullptr) {
        DeleteScreenCopy();
        return false;
    }
    // The bitmap that came with the DC is kept, because it has to go back in before the DIB can be
    // deleted.
    mPreviousBitmap = ::SelectObject(mMemoryDc, mDib);
    mDibPixels = static_cast<uint32_t*>(bits);
    mDibWidth = DeviceWidth();
    mDibHeight = DeviceHeight();
    return true;
}

// The order matters: the original bitmap is selected back, then the DIB is deleted, then the DC.
// The pixel memory belongs to the DIB and goes with it. Everything ends null or zero, so a second
// call does nothing.
void IGraphicsWin::DeleteScreenCopy() {
    if (mMemoryDc != nullptr && mPreviousBitmap != nullptr) {
        ::SelectObject(mMemoryDc, mPreviousBitmap);
    }
    if (mDib != nullptr) {
        ::DeleteObject(mDib);
    }
    if (mMemoryDc != nullptr) {
        ::DeleteDC(mMemoryDc);
    }
    mMemoryDc = nullptr;
    mDib = nullptr;
    mPreviousBitmap = nullptr;
    mDibPixels = nullptr;
    mDibWidth = 0;
    mDibHeight = 0;
}

// UI thread, inside Paint. The DIB has the surface's pixel layout (blue, green, red, alpha in
// memory), so the rectangle goes across row by row; the window ignores the alpha byte.
bool IGraphicsWin::PresentRect(const IBounds& rect) {
    if (mWindow == nullptr) {
        return true;
    }
    PAINTSTRUCT paint;
    // BeginPaint clears the update region even if nothing is drawn; otherwise WM_PAINT would keep
    // coming. Its DC is clipped to that region, so an area validated by OnTimerTick stays
    // untouched. EndPaint must pair with it, which is why the conditions below nest instead of
    // returning early.
    HDC windowDc = ::BeginPaint(mWindow, &paint);
    const IPixelImage* surface = Surface();
    if (windowDc != nullptr && surface != nullptr && EnsureScreenCopy()) {
        // Clipped to the surface; a rectangle wholly outside ends with left >= right or top >=
        // bottom and is skipped.
        const int left = rect.left < 0 ? 0 : rect.left;
        const int top = rect.top < 0 ? 0 : rect.top;
        const int right = rect.right > surface->Width() ? surface->Width() : rect.right;
        const int bottom = rect.bottom > surface->Height() ? surface->Height() : rect.bottom;
        if (left < right && top < bottom) {
            ::GdiFlush();
            // GdiFlush comes first, since direct writes to the DIB must not overlap batched GDI
            // calls. In a DIB 400 pixels wide, pixel (10, 2) is at index 2 * 400 + 10 = 810.
            for (int y = top; y < bottom; ++y) {
                std::memcpy(mDibPixels + static_cast<size_t>(y) * mDibWidth + left,
                            surface->Row(y) + left,
                            static_cast<size_t>(right - left) * sizeof(uint32_t));
            }
            ::BitBlt(windowDc, left, top, right - left, bottom - top, mMemoryDc, left, top,
                     SRCCOPY);
        }
    }
    ::EndPaint(mWindow, &paint);
    return true;
}

// --- Resources ---

// UI or constructing thread; no lock. The picture always comes from the module's resources;
// the name only has to end in ".png".
IPixelImage* IGraphicsWin::LoadPlatformBitmap(int resourceId, const char* name) {
    if (!IsPngName(name)) {
        return nullptr;
    }
    HRSRC resource = ::FindResourceA(mModule, MAKEINTRESOURCEA(resourceId), "PNG");
    if (resource == nullptr) {
        return nullptr;
    }
    const DWORD size = ::SizeofResource(mModule, resource);
    if (size < 8) {
        return nullptr;
    }
    // The locked bytes belong to the module and stay valid while it is loaded, so nothing is
    // released here.
    HGLOBAL loaded = ::LoadResource(mModule, resource);
    const void* bytes = loaded != nullptr ? ::LockResource(loaded) : nullptr;
    if (bytes == nullptr) {
        return nullptr;
    }
    return DecodePngFromMemory(static_cast<const unsigned char*>(bytes), size);
}

// --- Messages ---

// UI thread (the window's own); no lock.
LRESULT CALLBACK IGraphicsWin::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_CREATE) {
        const auto* create = reinterpret_cast<const CREATESTRUCTA*>(lParam);
        ::SetWindowLongPtrA(window, GWLP_USERDATA,
                            reinterpret_cast<LONG_PTR>(create->lpCreateParams));
        // Whole milliseconds per frame: 25 frames a second give 40, 30 give 33.
        const int rate = gFramesPerSecond > 0.0 ? static_cast<int>(1000.0 / gFramesPerSecond) : 40;
        ::SetTimer(window, kTimerId, static_cast<UINT>(rate), nullptr);
        ::SetFocus(window);
        return 0;
    }
    auto* graphics = reinterpret_cast<IGraphicsWin*>(::GetWindowLongPtrA(window, GWLP_USERDATA));
    // The user data still holds the pointer while CloseWindow destroys the window; the comparison
    // with mWindow keeps those last messages away from the object.
    if (graphics == nullptr || graphics->mWindow != window) {
        return ::DefWindowProcA(window, message, wParam, lParam);
    }
    return graphics->HandleMessage(message, wParam, lParam);
}

LRESULT IGraphicsWin::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    // Kept in a local, because a handler may close the editor and clear mWindow before the message
    // is finished.
    HWND window = mWindow;
    if (mEntryWindow != nullptr) {
        LRESULT result = 0;
        if (HandleEntryRules(message, result, wParam, lParam)) {
            return result;
        }
    }
    // Signed values are needed: with the mouse captured, positions left of or above the window are
    // negative. Only the mouse cases use them.
    const int x = GET_X_LPARAM(lParam);
    const int y = GET_Y_LPARAM(lParam);
    switch (message) {
    case WM_TIMER:
        if (wParam == kTimerId) {
            OnTimerTick();
        }
        return 0;
    case WM_PAINT: {
        RECT update;
        // Read before painting, since BeginPaint in PresentRect empties the update region.
        if (::GetUpdateRect(window, &update, FALSE)) {
            Paint(IBounds(update.left, update.top, update.right, update.bottom));
            return 0;
        }
        return ::DefWindowProcA(window, message, wParam, lParam);
    }
    case WM_CLOSE:
        CloseWindow();
        return 0;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
        return 0;
    case kDpiChangedMessage:
        // The low word of wParam is the new resolution; 192 over a base of 96 gives a scale of 2.
        SetSystemScale(LOWORD(wParam) / kBaseDpi);
        return 0;
    case kDpiChangedAfterParentMessage:
        // Unlike the top-level message, this one carries no resolution, so the window is asked.
        SetSystemScale(WindowDpi(window) / kBaseDpi);
        return 0;
    case WM_MOUSEMOVE:
        // A move without the left or right button is hovering; with one it is a drag, delivered
        // only under capture and with no entry field open. The middle button is not tested, so
        // moving with it counts as hovering.
        if ((wParam & (MK_LBUTTON | MK_RBUTTON)) == 0) {
            if (OnMouseOver(x, y, MouseState(wParam))) {
                // Leave tracking ends once WM_MOUSELEAVE is delivered, so it is requested anew;
                // without it OnMouseOut would not be called.
                TRACKMOUSEEVENT track = {};
                track.cbSize = sizeof(track);
                track.dwFlags = TME_LEAVE;
                track.hwndTrack = window;
                ::TrackMouseEvent(&track);
                TrackTooltip();
            }
        } else if (::GetCapture() == window && mEntryWindow == nullptr) {
            OnMouseDrag(x, y, MouseState(wParam));
        }
        return 0;
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
        // Focus brings the keys to the editor, and capture keeps moves and the release coming when
        // the pointer leaves the window during a drag.
        HideTooltip();
        ::SetFocus(window);
        ::SetCapture(window);
        OnMouseDown(x, y, MouseState(wParam));
        return 0;
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
    case WM_MBUTTONUP:
        ::ReleaseCapture();
        OnMouseUp(x, y, MouseState(wParam));
        return 0;
    case WM_LBUTTONDBLCLK:
        // The second press arrives as this message instead of WM_LBUTTONDOWN, so capture has to be
        // taken here as well if the editor wants the gesture.
        if (OnMouseDblClick(x, y, MouseState(wParam))) {
            ::SetCapture(window);
        }
        return 0;
    case WM_MOUSEWHEEL: {
        // The position comes in screen coordinates.
        RECT screen;
        ::GetWindowRect(window, &screen);
        // Whole notches only: a delta of 240 gives 2, -120 gives -1, and 60 gives 0.
        const int notches = GET_WHEEL_DELTA_WPARAM(wParam) / WHEEL_DELTA;
        // The window has no border, so its window rectangle starts where its client area does.
        OnMouseWheel(x - screen.left, y - screen.top, MouseState(GET_KEYSTATE_WPARAM(wParam)),
                     notches);
        return 0;
    }
    case WM_MOUSEHOVER:
        ShowTooltip();
        return 0;
    case WM_MOUSELEAVE:
        HideTooltip();
        OnMouseOut();
        return 0;
    case WM_KEYDOWN:
        OnKey(message, wParam, lParam);
        return 0;
    case WM_KEYUP:
        ForwardToHost(message, wParam, lParam);
        return ::DefWindowProcA(window, message, wParam, lParam);
    case WM_CTLCOLOREDIT:
        if (mEntryControl != nullptr) {
            HDC dc = reinterpret_cast<HDC>(wParam);
            const ITextStyle& style = mEntryControl->TextStyle();
            ::SetBkColor(dc, RGB(style.entryBackground.red, style.entryBackground.green,
                                 style.entryBackground.blue));
            ::SetTextColor(dc,
                           RGB(style.entryText.red, style.entryText.green, style.entryText.blue));
            ::SetBkMode(dc, OPAQUE);
            return reinterpret_cast<LRESULT>(::GetStockObject(DC_BRUSH));
        }
        return ::DefWindowProcA(window, message, wParam, lParam);
    default:
        return ::DefWindowProcA(window, message, wParam, lParam);
    }
}

// A pending entry state uses up the whole tick: cancel or commit ends the field, any other state
// falls back to idle. Repainting thus waits a tick, also after kEntryRepainted was set below.
void IGraphicsWin::OnTimerTick() {
    if (mEntryWindow != nullptr && mEntryState != kEntryIdle) {
        switch (mEntryState) {
        case kEntryCancel:
            EndTextEntry(false);
            break;
        case kEntryCommit:
            EndTextEntry(true);
            break;
        default:
            mEntryState = kEntryIdle;
            break;
        }
        return;
    }
    IBounds dirty;
    if (!CollectDirtyRect(dirty)) {
        return;
    }
    // UpdateWindow at the end has the paint handled at once instead of when the queue runs empty;
    // it sends nothing if the validated field covered the whole dirty area.
    RECT invalid = {dirty.left, dirty.top, dirty.right, dirty.bottom};
    ::InvalidateRect(mWindow, &invalid, FALSE);
    if (mEntryWindow != nullptr && mEntryControl != nullptr) {
        // The open field stays on top of its control: that part is not repainted under it.
        const IBounds covered = DeviceRect(mEntryControl->Rect());
        RECT keep = {covered.left, covered.top, covered.right, covered.bottom};
        ::ValidateRect(mWindow, &keep);
        mEntryState = kEntryRepainted;
    }
    ::UpdateWindow(mWindow);
}

void IGraphicsWin::OnKey(UINT message, WPARAM wParam, LPARAM lParam) {
    const int code = KeyCodeOf(wParam);
    if (code >= 0) {
        // Key messages carry no position, so the pointer's is fetched and converted to client
        // coordinates.
        POINT cursor = {0, 0};
        ::GetCursorPos(&cursor);
        ::ScreenToClient(mWindow, &cursor);
        if (OnKeyDown(cursor.x, cursor.y, static_cast<IKeyCode>(code))) {
            return;
        }
    }
    // Transport keys and shortcuts belong to the host.
    HWND window = mWindow;
    // The window handle is read before this call, because the host may close the editor while it
    // handles the message.
    ForwardToHost(message, wParam, lParam);
    ::DefWindowProcA(window, message, wParam, lParam);
}

// With no window open the search starts from the parent last given.
HWND IGraphicsWin::HostTopLevelWindow() const {
    HWND start = mWindow != nullptr ? mWindow : mParent;
    return start != nullptr ? ::GetAncestor(start, GA_ROOT) : nullptr;
}

// Sent rather than posted, so the host has handled the key when this returns. The comparison stops
// a message from coming straight back if the editor window is itself the root.
void IGraphicsWin::ForwardToHost(UINT message, WPARAM wParam, LPARAM lParam) {
    HWND top = HostTopLevelWindow();
    if (top != nullptr && top != mWindow) {
        ::SendMessageA(top, message, wParam, lParam);
    }
}

} // namespace tidewell
