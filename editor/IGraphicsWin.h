#pragma once

#include "editor/IGraphics.h"

#include <windows.h>

namespace tidewell {

// The editor's Windows window host: a child window of class "IPlugWndClass" inside the host's
// window, a redraw timer, window messages turned into the editor's events, the surface copied
// to the screen through a 32-bit DIB section, images from the module's "PNG" resources, and
// the window services (value entry, menus, tooltips, dialogs, folders, clipboard).
//
// Threads: everything runs on the host's user-interface thread, which owns the window; the
// module-wide window count and redraw rate are touched only there.
class IGraphicsWin : public IGraphics {
public:
    // Images and the window class come from module (the plug-in DLL's own handle when null).
    IGraphicsWin(IPlugBase* plugin, int width, int height, int framesPerSecond,
                 HINSTANCE module = nullptr);
    ~IGraphicsWin() override;

    // --- Slots ---

    bool PresentRect(const IBounds& rect) override;
    void CancelValueEntry() override;
    void Resize(int width, int height) override;
    const char* DrawingApiName() override { return "Windows GDI"; }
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
    // parent is the host's HWND; returns the editor's HWND (null when it could not be made).
    // Unless the host gave a scale, the window's resolution sets it, and follows its changes.
    void* OpenWindow(void* parent) override;
    void CloseWindow() override;
    void* NativeWindow() override { return mWindow; }
    bool ReadClipboardText(IHeapText& text) override;
    void HideMouseCursor() override;
    void RestoreMouseCursor() override;
    IPixelImage* LoadPlatformBitmap(int resourceId, const char* name) override;

    // --- Inspection ---

    HINSTANCE ModuleInstance() const { return mModule; }
    HWND EntryWindow() const { return mEntryWindow; }
    int EntryState() const { return mEntryState; }
    HWND TooltipWindow() const { return mTooltipWindow; }

    // The window class name and the timer the window runs.
    static constexpr const char* kWindowClassName = "IPlugWndClass";
    static constexpr const char* kWindowTitle = "IPlug";
    static constexpr UINT_PTR kTimerId = 2;
    static constexpr int kEntryControlId = 99;

    enum EntryState {
        kEntryIdle = 0,
        kEntryTyping = 1,
        kEntryRepainted = 2,
        kEntryCancel = 3,
        kEntryCommit = 4
    };

    // Editor windows open in this module right now.
    static int OpenWindowCount();

private:
    static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    static LRESULT CALLBACK EntryProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);
    // True when the message was taken by the open value-entry field's rules.
    bool HandleEntryRules(UINT message, LRESULT& result, WPARAM wParam, LPARAM lParam);
    LRESULT HandleEntryMessage(UINT message, WPARAM wParam, LPARAM lParam);
    void OnTimerTick();
    // The window follows the scale.
    void OnScaleChanged() override;
    void OnKey(UINT message, WPARAM wParam, LPARAM lParam);
    void ForwardToHost(UINT message, WPARAM wParam, LPARAM lParam);
    HWND HostTopLevelWindow() const;

    void EndTextEntry(bool commit);
    void SetUpTooltips();
    void TrackTooltip();
    void ShowTooltip();
    void HideTooltip();
    HWND FindMainWindow();

    bool EnsureScreenCopy();
    void DeleteScreenCopy();

    static IMouseState MouseState(WPARAM wParam);

    HINSTANCE mModule;
    HWND mWindow = nullptr;
    HWND mEntryWindow = nullptr;
    HWND mTooltipWindow = nullptr;
    IControl* mEntryControl = nullptr;
    IParamRecord* mEntryParam = nullptr;
    WNDPROC mEntryPreviousProc = nullptr;
    int mEntryState = kEntryIdle;
    bool mTooltipShown = false;
    int mTooltipIndex = -1;
    COLORREF* mCustomColours = nullptr;
    DWORD mProcessId = 0;
    HWND mParent = nullptr;
    HWND mMainWindow = nullptr;
    char* mMainWindowClass = nullptr;

    // The entry field's font, made for it and deleted with it.
    HFONT mEntryFont = nullptr;
    // The screen copy: a top-down 32-bit DIB section selected into a memory DC.
    HDC mMemoryDc = nullptr;
    HBITMAP mDib = nullptr;
    HGDIOBJ mPreviousBitmap = nullptr;
    uint32_t* mDibPixels = nullptr;
    int mDibWidth = 0;
    int mDibHeight = 0;
};

} // namespace tidewell
