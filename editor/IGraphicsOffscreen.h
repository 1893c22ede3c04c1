#pragma once

#include "editor/IGraphics.h"
#include "editor/ModuleResources.h"

namespace tidewell {

// A window host without a window system, for tests and tools: the caller drives the timer
// ticks and paints, and reads the picture back. OpenWindow and CloseWindow only switch a state;
// PresentRect copies to a screen image that stands for the window's contents. All operations
// run on the caller's thread, which plays the user-interface thread.
class IGraphicsOffscreen : public IGraphics {
public:
    // Images come from the resources of module (this module's own table by default).
    IGraphicsOffscreen(IPlugBase* plugin, int width, int height, int framesPerSecond,
                       const IResourceModule* module = ThisResourceModule());
    ~IGraphicsOffscreen() override;

    // --- Slots ---

    bool PresentRect(const IBounds& rect) override;
    void CancelValueEntry() override;
    const char* DrawingApiName() override { return "Offscreen"; }
    int ShowMessageBox(const char* text, const char* caption, int type) override;
    // Chooses the item set with SetNextMenuChoice, if any, once.
    IChoiceMenu* ShowChoiceMenu(IChoiceMenu& menu, const IBounds& area) override;
    // Opens the stand-in field; CommitTextEntry applies a text to it.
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
    // Marks every control dirty, so the first tick repaints everything. Returns a handle that
    // stands for the window.
    void* OpenWindow(void* parent) override;
    void CloseWindow() override;
    void* NativeWindow() override;
    bool ReadClipboardText(IHeapText& text) override;
    IPixelImage* LoadPlatformBitmap(int resourceId, const char* name) override;

    // --- Driving it ---

    // One timer tick while the window is open: collect the dirty rectangle and paint it.
    // True when something was painted.
    bool Tick();
    // Paints the whole editor, as for a window uncovered.
    bool PaintAll();

    // The window's contents as last presented (null until PrepareSurface).
    const IPixelImage* Screen() const { return mScreen; }
    int PresentCount() const { return mPresentCount; }
    const IBounds& LastPresented() const { return mLastPresented; }
    void* Parent() const { return mParent; }

    // The next choice menu chooses this item index (-1: closed without a choice).
    void SetNextMenuChoice(int index) { mNextMenuChoice = index; }
    // The open stand-in text field.
    bool TextEntryOpen() const { return mEntryControl != nullptr; }
    const char* TextEntryText() const { return mEntryText; }
    const IBounds& TextEntryArea() const { return mEntryArea; }
    // Commits the text into the open field's control, then closes the field.
    void CommitTextEntry(const char* text);

private:
    const IResourceModule* mModule;
    IPixelImage* mScreen = nullptr;
    bool mOpen = false;
    void* mParent = nullptr;
    int mPresentCount = 0;
    IBounds mLastPresented;
    int mNextMenuChoice = -1;
    IControl* mEntryControl = nullptr;
    IParamRecord* mEntryParam = nullptr;
    char mEntryText[32] = {};
    IBounds mEntryArea;
};

} // namespace tidewell
