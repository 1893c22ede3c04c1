/*
 * Gives tests a real top-level window to embed an editor in, and the means to run its messages.
 * The window's user data holds a pointer to its HostWindow, through which the window procedure
 * finds the object and adds key messages to its list. Creating, moving, sizing and destroying end
 * by draining the thread's queue, so messages posted by those steps are dispatched before the call
 * returns.
 */
#include "tests/windows/HostWindow.h"

namespace tidewell {

namespace {

constexpr const char* kHostClassName = "TidewellTestHostWindow";
constexpr DWORD kPumpLimitMs = 5000;

void RegisterHostClass() {
    // The static's initialiser runs once per process, so later windows reuse the class;
    // registering the same name again would fail.
    static const bool registered = [] {
        WNDCLASSA windowClass = {};
        windowClass.lpfnWndProc = &DefWindowProcA;
        windowClass.hInstance = ::GetModuleHandleA(nullptr);
        windowClass.hCursor = ::LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_ARROW));
        windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
        windowClass.lpszClassName = kHostClassName;
        return ::RegisterClassA(&windowClass) != 0;
    }();
    (void)registered;
}

} // namespace

HostWindow::HostWindow() {
    RegisterHostClass();
    // The class starts with DefWindowProcA, so messages sent during creation don't reach
    // Procedure. The object pointer is stored before Procedure is installed.
    window = ::CreateWindowExA(0, kHostClassName, "Tidewell test host",
                               WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN | WS_VISIBLE, 40, 40, 760, 380,
                               nullptr, nullptr, ::GetModuleHandleA(nullptr), nullptr);
    ::SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    ::SetWindowLongPtrA(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&HostWindow::Procedure));
    ::ShowWindow(window, SW_SHOW);
    ::UpdateWindow(window);
    PumpMessages();
}

HostWindow::~HostWindow() {
    ::DestroyWindow(window);
    PumpMessages();
}

void HostWindow::MoveTo(int x, int y) {
    ::SetWindowPos(window, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    PumpMessages();
}

void HostWindow::SizeTo(int width, int height) {
    ::SetWindowPos(window, nullptr, 0, 0, width, height,
                   SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    PumpMessages();
}

LRESULT CALLBACK HostWindow::Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* host = reinterpret_cast<HostWindow*>(::GetWindowLongPtrA(window, GWLP_USERDATA));
    if (host != nullptr && (message == WM_KEYDOWN || message == WM_KEYUP)) {
        host->keys.push_back({message, wParam});
        return 0;
    }
    return ::DefWindowProcA(window, message, wParam, lParam);
}

void PumpMessages() {
    MSG message;
    while (::PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
        ::DispatchMessageA(&message);
    }
}

bool PumpUntil(const std::function<bool()>& done) {
    const DWORD start = ::GetTickCount();
    for (;;) {
        PumpMessages();
        if (done()) {
            return true;
        }
        // The unsigned difference survives a wrap of the tick count: from 0xFFFFFFF0 to 0x10 is 32
        // ms. done() is asked before the limit is looked at, so it runs at least once.
        if (::GetTickCount() - start > kPumpLimitMs) {
            return false;
        }
        ::Sleep(5);
    }
}

} // namespace tidewell
