#pragma once

#include <windows.h>

#include <functional>
#include <vector>

namespace tidewell {

// A host's top-level window for embedding the editor into; it records the keys sent to it.
// UI thread (the test's main thread) only.
class HostWindow {
public:
    struct Key {
        UINT message;
        WPARAM virtualKey;
    };

    HostWindow();
    ~HostWindow();
    HostWindow(const HostWindow&) = delete;
    HostWindow& operator=(const HostWindow&) = delete;

    HWND Handle() const { return window; }
    void MoveTo(int x, int y);
    void SizeTo(int width, int height);
    const std::vector<Key>& Keys() const { return keys; }

private:
    static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

    HWND window = nullptr;
    std::vector<Key> keys;
};

// Dispatches every message waiting in this thread's queue.
void PumpMessages();
// Dispatches messages until done() holds, for at most a few seconds; false if it never did.
bool PumpUntil(const std::function<bool()>& done);

} // namespace tidewell
