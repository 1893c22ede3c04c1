/*
 * Runs the editor against memory instead of a real window. Tick asks the base class for the dirty
 * rectangle and hands it to Paint; PresentRect then copies that part of the surface into mScreen,
 * where the caller can inspect it. Menus and dialogs answer at once from preset or fixed results,
 * so nothing waits for a user. A text entry spans two calls: ShowTextEntry stores the control and
 * parameter, and CommitTextEntry or CancelValueEntry clears them.
 */
#include "editor/IGraphicsOffscreen.h"

#include "editor/IPixelBlit.h"
#include "editor/PngResourceLoader.h"

#include <cstdio>

namespace tidewell {

IGraphicsOffscreen::IGraphicsOffscreen(IPlugBase* plugin, int width, int height,
                                       int framesPerSecond, const IResourceModule* module)
    : IGraphics(plugin, width, height, framesPerSecond), mModule(module) {}

IGraphicsOffscreen::~IGraphicsOffscreen() {
    CloseWindow();
    delete mScreen;
}

// The screen image is created on first use and replaced when the surface changes size. Without a
// surface the call still reports success, but the count and last rectangle stay as they were.
bool IGraphicsOffscreen::PresentRect(const IBounds& rect) {
    const IPixelImage* surface = Surface();
    if (surface == nullptr) {
        return true;
    }
    if (mScreen == nullptr || mScreen->Width() != surface->Width() ||
        mScreen->Height() != surface->Height()) {
        delete mScreen;
        mScreen = IPixelImage::Create(surface->Width(), surface->Height());
    }
    BlitImage(mScreen, surface, rect.left, rect.top, rect.left, rect.top, rect.right, rect.bottom,
              1.0f, kBlendOpaque);
    mLastPresented = rect;
    ++mPresentCount;
    return true;
}

void IGraphicsOffscreen::CancelValueEntry() {
    mEntryControl = nullptr;
    mEntryParam = nullptr;
}

int IGraphicsOffscreen::ShowMessageBox(const char* /*text*/, const char* /*caption*/,
                                       int /*type*/) {
    return 0;
}

IChoiceMenu* IGraphicsOffscreen::ShowChoiceMenu(IChoiceMenu& menu, const IBounds& /*area*/) {
    ResetGesture();
    // The preset choice is used up before the range test, so a bad index does not linger for the
    // next menu. With three items, 0 to 2 choose and 3 returns null.
    const int choice = mNextMenuChoice;
    mNextMenuChoice = -1;
    if (choice < 0 || choice >= menu.NItems()) {
        return nullptr;
    }
    menu.SetChosenItemIndex(choice);
    MarkAllDirty();
    return &menu;
}

void IGraphicsOffscreen::ShowTextEntry(IControl* control, const ITextStyle& /*style*/,
                                       const IBounds& area, const char* text, IParamRecord* param) {
    // A field that is already open wins: a second request is dropped until the first is committed
    // or cancelled.
    if (mEntryControl != nullptr || control == nullptr) {
        return;
    }
    mEntryControl = control;
    mEntryParam = param;
    mEntryArea = area;
    std::snprintf(mEntryText, sizeof(mEntryText), "%s", text != nullptr ? text : "");
}

void IGraphicsOffscreen::CommitTextEntry(const char* text) {
    if (mEntryControl == nullptr) {
        return;
    }
    IControl* control = mEntryControl;
    IParamRecord* param = mEntryParam;
    // The field is closed before the text is applied, so a control that reacts by asking for a new
    // entry is not turned away by the check in ShowTextEntry.
    mEntryControl = nullptr;
    mEntryParam = nullptr;
    ApplyEnteredText(control, param, text);
}

void IGraphicsOffscreen::HostFolder(IHeapText& folder) {
    folder.Set("");
}
void IGraphicsOffscreen::ModuleFolder(IHeapText& folder) {
    folder.Set("");
}
void IGraphicsOffscreen::DesktopFolder(IHeapText& folder) {
    folder.Set("");
}
void IGraphicsOffscreen::AppDataFolder(IHeapText& folder, bool /*allUsers*/) {
    folder.Set("");
}

void IGraphicsOffscreen::PromptForFile(IHeapText& file, int /*action*/, IHeapText& /*folder*/,
                                       const char* /*extensions*/) {
    file.Set("");
}

bool IGraphicsOffscreen::PromptForColour(IColorARGB& /*colour*/, const char* /*prompt*/) {
    return false;
}

bool IGraphicsOffscreen::OpenUrl(const char* /*address*/, const char* /*windowTitle*/,
                                 const char* /*confirmation*/, const char* /*errorText*/) {
    return false;
}

void* IGraphicsOffscreen::OpenWindow(void* parent) {
    if (mOpen) {
        CloseWindow();
    }
    mParent = parent;
    mOpen = true;
    MarkAllDirty();
    return NativeWindow();
}

void IGraphicsOffscreen::CloseWindow() {
    mOpen = false;
    mParent = nullptr;
}

void* IGraphicsOffscreen::NativeWindow() {
    return mOpen ? this : nullptr;
}

bool IGraphicsOffscreen::ReadClipboardText(IHeapText& text) {
    text.Set("");
    return false;
}

IPixelImage* IGraphicsOffscreen::LoadPlatformBitmap(int resourceId, const char* name) {
    return LoadPngResource(mModule, resourceId, name);
}

bool IGraphicsOffscreen::Tick() {
    if (!mOpen) {
        return false;
    }
    IBounds dirty;
    if (!CollectDirtyRect(dirty)) {
        return false;
    }
    Paint(dirty);
    return true;
}

bool IGraphicsOffscreen::PaintAll() {
    // Works even while the window is closed, as neither mOpen nor the dirty state is consulted
    // here.
    return Paint(IBounds(0, 0, DeviceWidth(), DeviceHeight()));
}

} // namespace tidewell
