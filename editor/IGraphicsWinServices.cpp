// The Windows window services: value-entry field, choice menu, tooltips, resizing, message
// box, folders, file and colour dialogs, web addresses, clipboard text and the cursor. This
// editor switches them off or never calls them; they are complete for editors that do.

#include "editor/IGraphicsWin.h"

#include "plugin/IParamRecord.h"
#include "plugin/IPlugBase.h"

#include <commctrl.h>
#include <commdlg.h>
#include <shlobj.h>
#include <wininet.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

namespace tidewell {

namespace {

// The size counts the terminating null, so at most 31 characters of a field's text reach
// ApplyEnteredText.
constexpr int kEnteredTextSize = 32;
constexpr int kClassNameSize = 256;

// A failed lookup is reported as an empty folder text, since the folder methods return nothing.
void SetFolder(IHeapText& folder, const char* path, bool ok) {
    folder.Set(ok ? path : "");
}

// The folder part of a path: up to and including the last backslash.
void FolderOf(char* path) {
    char* slash = std::strrchr(path, '\\');
    if (slash != nullptr) {
        // Cutting after the backslash keeps it: "C:\Host\app.exe" becomes "C:\Host\", to which a
        // file name can be appended directly.
        slash[1] = '\0';
    } else {
        path[0] = '\0';
    }
}

// Native menu built from a choice menu; each item gets the next command id, remembered with
// the menu and index it stands for.
struct MenuCommand {
    // The menu that directly holds the item, which may be a submenu; index counts within that
    // menu, not within the root.
    IChoiceMenu* menu;
    int index;
};

// The recursion shares one commands list, so ids are unique over the whole tree. For A, a submenu
// with B and C, then D, the ids are 1, 2, 3 and 4. Returns null when the menu cannot be created.
HMENU BuildNativeMenu(IChoiceMenu& menu, std::vector<MenuCommand>& commands) {
    HMENU native = ::CreatePopupMenu();
    if (native == nullptr) {
        return nullptr;
    }
    for (int i = 0; i < menu.NItems(); ++i) {
        const IChoiceMenuItem* item = menu.GetItem(i);
        char text[512];
        menu.ShownText(i, text, static_cast<int>(sizeof(text)));
        const int flags = item->Flags();
        if ((flags & kMenuItemSeparator) != 0) {
            ::AppendMenuA(native, MF_SEPARATOR, 0, nullptr);
            // A separator takes no command id but still counts in i: with A, a separator and B, B
            // has id 2 and index 2.
            continue;
        }
        UINT style = MF_STRING;
        if ((flags & kMenuItemGrayed) != 0) {
            style |= MF_GRAYED;
        } else if ((flags & kMenuItemDisabled) != 0) {
            style |= MF_DISABLED;
        }
        if ((flags & kMenuItemChecked) != 0) {
            style |= MF_CHECKED;
        }
        if (item->Submenu() != nullptr) {
            // Once appended, the submenu belongs to its parent and is destroyed with it. A submenu
            // that could not be made drops its item.
            HMENU sub = BuildNativeMenu(*item->Submenu(), commands);
            if (sub != nullptr) {
                ::AppendMenuA(native, style | MF_POPUP, reinterpret_cast<UINT_PTR>(sub), text);
            }
            continue;
        }
        // Pushed before the append, so the list's new size is the item's id. Ids therefore start
        // at 1 and commands[id - 1] finds the entry again.
        commands.push_back({&menu, i});
        ::AppendMenuA(native, style, static_cast<UINT_PTR>(commands.size()), text);
    }
    return native;
}

// Travels through EnumWindows as its LPARAM; found stays null when no window matches.
struct MainWindowSearch {
    DWORD processId;
    const char* className;
    HWND found;
};

// TRUE continues the enumeration and FALSE ends it at the first match. The process test comes
// first because another process may have a window of the same class.
BOOL CALLBACK FindProcessWindow(HWND window, LPARAM context) {
    auto* search = reinterpret_cast<MainWindowSearch*>(context);
    DWORD processId = 0;
    ::GetWindowThreadProcessId(window, &processId);
    if (processId != search->processId) {
        return TRUE;
    }
    char className[kClassNameSize] = {};
    ::GetClassNameA(window, className, kClassNameSize);
    if (std::strcmp(className, search->className) == 0) {
        search->found = window;
        return FALSE;
    }
    return TRUE;
}

// Sets the dialog's title from the prompt that PromptForColour put in lCustData. Windows passes
// the CHOOSECOLORA to the hook with WM_INITDIALOG only, so lParam is read as one just there.
// Returning 0 leaves the messages to the dialog's own handling.
UINT_PTR CALLBACK ColourDialogHook(HWND dialog, UINT message, WPARAM /*wParam*/, LPARAM lParam) {
    if (message == WM_INITDIALOG) {
        const auto* choose = reinterpret_cast<const CHOOSECOLORA*>(lParam);
        const char* title = reinterpret_cast<const char*>(choose->lCustData);
        if (title != nullptr && title[0] != '\0') {
            ::SetWindowTextA(dialog, title);
        }
    }
    return 0;
}

} // namespace

// --- Value entry ---

// UI thread; no lock.
void IGraphicsWin::CancelValueEntry() {
    // Only the state changes here; the field itself is destroyed in EndTextEntry. That lets this
    // be called while the field is handling a message.
    mEntryState = kEntryCancel;
}

// UI thread; no lock.
void IGraphicsWin::ShowTextEntry(IControl* control, const ITextStyle& style, const IBounds& area,
                                 const char* text, IParamRecord* param) {
    // One field at a time: a request made while another is open is ignored and the open one stays.
    if (mWindow == nullptr || mEntryWindow != nullptr || control == nullptr) {
        return;
    }
    DWORD align = ES_CENTER;
    if (style.align == kAlignNear) {
        align = ES_LEFT;
    } else if (style.align == kAlignFar) {
        align = ES_RIGHT;
    }
    // The field is one pixel wider and higher than the area. ES_AUTOHSCROLL makes long text scroll
    // sideways instead of wrapping.
    mEntryWindow = ::CreateWindowExA(
        0, "EDIT", text != nullptr ? text : "",
        WS_CHILD | WS_VISIBLE | ES_MULTILINE | ES_AUTOHSCROLL | align, area.left, area.top,
        area.Width() + 1, area.Height() + 1, mWindow,
        reinterpret_cast<HMENU>(static_cast<INT_PTR>(kEntryControlId)), mModule, nullptr);
    if (mEntryWindow == nullptr) {
        return;
    }
    mEntryFont = ::CreateFontA(style.size, 0, 0, 0, style.style == kTextBold ? FW_BOLD : FW_NORMAL,
                               style.style == kTextItalic ? TRUE : FALSE, FALSE, FALSE,
                               DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                               DEFAULT_QUALITY, DEFAULT_PITCH, style.face);
    // Without a font of its own the field keeps its default one. The edit control does not own the
    // font, so EndTextEntry deletes it.
    if (mEntryFont != nullptr) {
        ::SendMessageA(mEntryWindow, WM_SETFONT, reinterpret_cast<WPARAM>(mEntryFont), TRUE);
    }
    ::SendMessageA(mEntryWindow, EM_LIMITTEXT, static_cast<WPARAM>(control->EntryMaxChars()), 0);
    ::SendMessageA(mEntryWindow, EM_SETSEL, 0, -1);
    mEntryControl = control;
    mEntryParam = param;
    ::SetWindowLongPtrA(mEntryWindow, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    // The field's messages go through EntryProc from here on. The object pointer and the members
    // are stored first because EntryProc and HandleEntryMessage read them. Focus comes last: the
    // WM_SETFOCUS it causes is what moves the state to kEntryTyping.
    mEntryPreviousProc = reinterpret_cast<WNDPROC>(::SetWindowLongPtrA(
        mEntryWindow, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&IGraphicsWin::EntryProc)));
    ::SetFocus(mEntryWindow);
}

// Closes the field and, when commit is true, applies its text; otherwise the text is dropped. With
// no field open it does nothing, so a repeated call has no effect.
void IGraphicsWin::EndTextEntry(bool commit) {
    if (mEntryWindow == nullptr) {
        return;
    }
    // Copies, because the members are cleared before the window is destroyed and the text applied.
    HWND field = mEntryWindow;
    IControl* control = mEntryControl;
    IParamRecord* param = mEntryParam;
    char text[kEnteredTextSize] = {};
    if (commit) {
        ::GetWindowTextA(field, text, kEnteredTextSize);
    }
    // Forgotten before the field goes, so that its last messages find no entry open.
    mEntryWindow = nullptr;
    mEntryControl = nullptr;
    mEntryParam = nullptr;
    mEntryState = kEntryIdle;
    // The edit control must receive its own destruction messages to release what it holds.
    // EntryProc would pass them to DefWindowProcA, since mEntryWindow no longer matches.
    if (mEntryPreviousProc != nullptr) {
        ::SetWindowLongPtrA(field, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(mEntryPreviousProc));
    }
    mEntryPreviousProc = nullptr;
    ::DestroyWindow(field);
    // Deleted only after the window that was drawing with it is gone.
    if (mEntryFont != nullptr) {
        ::DeleteObject(mEntryFont);
        mEntryFont = nullptr;
    }
    // Applied last, when no entry is open any more, from the text read before the window was
    // destroyed. The param may be null.
    if (commit) {
        ApplyEnteredText(control, param, text);
    }
    if (mWindow != nullptr) {
        ::SetFocus(mWindow);
    }
}

// The editor window's rules while a field is open; true when the message is taken.
bool IGraphicsWin::HandleEntryRules(UINT message, LRESULT& result, WPARAM wParam, LPARAM lParam) {
    // While the user types, a left or right click cancels the entry, and other messages get
    // default handling instead of reaching the editor.
    if (mEntryState == kEntryTyping) {
        if (message == WM_LBUTTONDOWN || message == WM_RBUTTONDOWN) {
            mEntryState = kEntryCancel;
            result = 0;
            return true;
        }
        // Left to the caller, which can then choose the field's colours; result is not set in this
        // case.
        if (message == WM_CTLCOLOREDIT) {
            return false;
        }
        result = ::DefWindowProcA(mWindow, message, wParam, lParam);
        return true;
    }
    // In the other states, such as kEntryRepainted, a click commits where it would cancel during
    // typing, and the wheel cancels. Everything else goes on to the editor's normal handling.
    switch (message) {
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
        mEntryState = kEntryCommit;
        result = 0;
        return true;
    case WM_MOUSEWHEEL:
        mEntryState = kEntryCancel;
        result = 0;
        return true;
    default:
        return false;
    }
}

// UI thread (the field's own); no lock.
LRESULT CALLBACK IGraphicsWin::EntryProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* graphics = reinterpret_cast<IGraphicsWin*>(::GetWindowLongPtrA(window, GWLP_USERDATA));
    // The second test catches messages that arrive once EndTextEntry has let go of the field.
    if (graphics == nullptr || graphics->mEntryWindow != window) {
        return ::DefWindowProcA(window, message, wParam, lParam);
    }
    return graphics->HandleEntryMessage(message, wParam, lParam);
}

// Turns keys and focus changes into an entry state and filters typed characters by parameter type.
// It never closes the field itself, because the field's own procedure still has to run at the end
// for the messages passed on.
LRESULT IGraphicsWin::HandleEntryMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    HWND field = mEntryWindow;
    WNDPROC previous = mEntryPreviousProc;
    HideTooltip();
    switch (message) {
    case WM_KEYDOWN:
        if (wParam == VK_RETURN) {
            mEntryState = kEntryCommit;
            return 0;
        }
        if (wParam == VK_ESCAPE) {
            mEntryState = kEntryCancel;
            return 0;
        }
        break;
    case WM_SETFOCUS:
        mEntryState = kEntryTyping;
        break;
    // Losing the focus counts as accepting the text, so moving to another window keeps what was
    // typed.
    case WM_KILLFOCUS:
        mEntryState = kEntryCommit;
        break;
    case WM_CHAR: {
        // Return and Escape were taken as keys; as characters they would land in the text.
        if (wParam == '\r' || wParam == '\n' || wParam == 0x1B) {
            return 0;
        }
        // Filters typed characters one by one and not by position: "12.5" typed for an integer
        // parameter arrives as "125", while "1-2" passes. Backspace comes as a character too and
        // must get through. Without a parameter any text is accepted.
        if (mEntryParam != nullptr && wParam != VK_BACK) {
            const ParamType type = mEntryParam->Type();
            const bool digit = wParam >= '0' && wParam <= '9';
            const bool sign = wParam == '+' || wParam == '-';
            switch (type) {
            case kParamBool:
            case kParamInt:
            case kParamEnum:
                if (!digit && !sign) {
                    return 0;
                }
                break;
            // Same as the whole-number types plus the decimal point; an exponent letter is
            // dropped, so "1e3" becomes "13".
            case kParamDouble:
                if (!digit && !sign && wParam != '.') {
                    return 0;
                }
                break;
            default:
                break;
            }
        }
        break;
    }
    case WM_GETDLGCODE:
        // Asks a surrounding dialog to hand Return to the field instead of using it for its
        // default button. This is done only for free text, where no parameter is attached.
        if (mEntryParam == nullptr && wParam == VK_RETURN) {
            return DLGC_WANTALLKEYS;
        }
        break;
    case WM_COMMAND:
        // A high word of 1 marks a command that came from an accelerator key.
        if (HIWORD(wParam) == 1) {
            mEntryState = kEntryCommit;
        }
        break;
    default:
        break;
    }
    return ::CallWindowProcA(previous, field, message, wParam, lParam);
}

// UI thread; no lock.
IChoiceMenu* IGraphicsWin::ShowChoiceMenu(IChoiceMenu& menu, const IBounds& area) {
    // The native menu takes over the mouse, so any drag in progress is forgotten. This happens
    // even when no menu can be shown.
    mCaptureIndex = -1;
    mLastMouseX = -1;
    mLastMouseY = -1;
    if (mWindow == nullptr) {
        return nullptr;
    }
    std::vector<MenuCommand> commands;
    HMENU native = BuildNativeMenu(menu, commands);
    if (native == nullptr) {
        return nullptr;
    }
    // The menu opens at the lower left corner of the area; TrackPopupMenu wants screen
    // coordinates.
    POINT corner = {area.left, area.bottom};
    ::ClientToScreen(mWindow, &corner);
    ::TrackPopupMenu(native, TPM_LEFTALIGN | TPM_TOPALIGN, corner.x, corner.y, 0, mWindow, nullptr);
    IChoiceMenu* chosen = nullptr;
    MSG command;
    // Without TPM_RETURNCMD the choice is posted to the window as WM_COMMAND. Taking it from the
    // queue here gives the caller an answer at once and keeps the command from the window
    // procedure. No message means the menu was dismissed, and null is returned.
    if (::PeekMessageA(&command, mWindow, WM_COMMAND, WM_COMMAND, PM_REMOVE)) {
        const size_t id = LOWORD(command.wParam);
        // A high word of 0 marks a menu command; the id must also be one that BuildNativeMenu gave
        // out. Id 3, for example, picks commands[2].
        if (HIWORD(command.wParam) == 0 && id >= 1 && id <= commands.size()) {
            const MenuCommand& picked = commands[id - 1];
            picked.menu->SetChosenItemIndex(picked.index);
            // The result is the menu that holds the item, so a choice in a submenu returns that
            // submenu and not the root.
            chosen = picked.menu;
        }
    }
    ::DestroyMenu(native);
    ::InvalidateRect(mWindow, nullptr, FALSE);
    return chosen;
}

// --- Tooltips ---

void IGraphicsWin::SetUpTooltips() {
    INITCOMMONCONTROLSEX controls = {};
    controls.dwSize = sizeof(controls);
    // This group of common controls includes the tooltip class, which must be registered before
    // the window is created.
    controls.dwICC = ICC_BAR_CLASSES;
    bool ok = ::InitCommonControlsEx(&controls) != FALSE;
    if (ok) {
        mTooltipWindow = ::CreateWindowExA(
            0, TOOLTIPS_CLASSA, nullptr, WS_POPUP | TTS_NOPREFIX | TTS_ALWAYSTIP, CW_USEDEFAULT,
            CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, mWindow, nullptr, mModule, nullptr);
        ok = mTooltipWindow != nullptr;
    }
    if (ok) {
        ::SetWindowPos(mTooltipWindow, HWND_TOPMOST, 0, 0, 0, 0,
                       SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        char empty[1] = {'\0'};
        // One tool covers the whole editor window, and its text is swapped as the mouse moves
        // between controls. TTF_SUBCLASS lets the tooltip watch the window's mouse messages by
        // itself. ShowTooltip and HideTooltip must use the same hwnd and uId to find this tool.
        TOOLINFOA tool = {};
        tool.cbSize = sizeof(tool);
        tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
        tool.hwnd = mWindow;
        tool.uId = reinterpret_cast<UINT_PTR>(mWindow);
        tool.lpszText = empty;
        ok = ::SendMessageA(mTooltipWindow, TTM_ADDTOOLA, 0, reinterpret_cast<LPARAM>(&tool)) !=
             FALSE;
    }
    // Any failed step removes what was made and turns tooltips off, after which the other tooltip
    // methods return at once.
    if (!ok) {
        if (mTooltipWindow != nullptr) {
            ::DestroyWindow(mTooltipWindow);
            mTooltipWindow = nullptr;
        }
        mEnableTooltips = false;
    }
}

void IGraphicsWin::TrackTooltip() {
    if (!mEnableTooltips || mTooltipWindow == nullptr) {
        return;
    }
    const int over = MouseOverIndex();
    // Moves within the same control change nothing; only entering another control, or none, hides
    // the tip and starts a new hover wait.
    if (over == mTooltipIndex) {
        return;
    }
    mTooltipIndex = over;
    HideTooltip();
    // A negative index means no control is under the mouse, so no hover is requested. A hover
    // request is good for one notification, hence a new one for each control entered.
    if (over >= 0) {
        TRACKMOUSEEVENT track = {};
        track.cbSize = sizeof(track);
        track.dwFlags = TME_HOVER | TME_LEAVE;
        track.hwndTrack = mWindow;
        track.dwHoverTime = HOVER_DEFAULT;
        ::TrackMouseEvent(&track);
    }
}

void IGraphicsWin::ShowTooltip() {
    if (!mEnableTooltips || mTooltipWindow == nullptr) {
        return;
    }
    IControl* control = GetControl(mTooltipIndex);
    // A copy, because lpszText wants writable characters. An empty string shows no tip, which is
    // what a missing control gives.
    std::string text = control != nullptr ? control->Tooltip() : "";
    TOOLINFOA tool = {};
    tool.cbSize = sizeof(tool);
    tool.hwnd = mWindow;
    tool.uId = reinterpret_cast<UINT_PTR>(mWindow);
    tool.lpszText = &text[0];
    ::SendMessageA(mTooltipWindow, TTM_UPDATETIPTEXTA, 0, reinterpret_cast<LPARAM>(&tool));
    mTooltipShown = true;
}

// Hides the tip by emptying its text; the tool stays registered for the next control. The flag
// makes the call on every message of the entry field cheap.
void IGraphicsWin::HideTooltip() {
    if (!mTooltipShown || mTooltipWindow == nullptr) {
        return;
    }
    char empty[1] = {'\0'};
    TOOLINFOA tool = {};
    tool.cbSize = sizeof(tool);
    tool.hwnd = mWindow;
    tool.uId = reinterpret_cast<UINT_PTR>(mWindow);
    tool.lpszText = empty;
    ::SendMessageA(mTooltipWindow, TTM_UPDATETIPTEXTA, 0, reinterpret_cast<LPARAM>(&tool));
    mTooltipShown = false;
}

// --- Resize ---

// UI thread; no lock.
void IGraphicsWin::Resize(int width, int height) {
    if (width == Width() && height == Height()) {
        return;
    }
    // In window pixels, the layout's times the scale.
    const int grow = ToDevice(width) - DeviceWidth();
    // Both differences must be taken before the base class stores the new size. At scale 1.5, a
    // width going from 400 to 500 gives 750 - 600 = 150 pixels.
    const int growDown = ToDevice(height) - DeviceHeight();
    IGraphics::Resize(width, height);
    // The copy has the old size.
    DeleteScreenCopy();
    if (mWindow == nullptr) {
        return;
    }
    // Adding the difference instead of setting a size lets each window keep its own borders and
    // extra space around the editor.
    auto growWindow = [grow, growDown](HWND window) {
        RECT r;
        ::GetWindowRect(window, &r);
        ::SetWindowPos(window, nullptr, 0, 0, r.right - r.left + grow, r.bottom - r.top + growDown,
                       SWP_NOZORDER | SWP_NOMOVE | SWP_NOACTIVATE);
    };
    growWindow(mWindow);
    // Without a plugin the kind is 0, so the parents are grown.
    const int api = Plugin() != nullptr ? Plugin()->ApiKind() : 0;
    if (api != 1 && api != 3) {
        // Hosts that do not resize their own frame: grow the frame windows we sit in.
        HWND parent = ::GetParent(mWindow);
        // Goes up at most two levels and stops at a top-level window or an MDI child, which is
        // left as it is.
        for (int level = 0; level < 2 && parent != nullptr; ++level) {
            const LONG style = ::GetWindowLongA(parent, GWL_STYLE);
            const LONG extended = ::GetWindowLongA(parent, GWL_EXSTYLE);
            if ((style & WS_CHILD) == 0 || (extended & WS_EX_MDICHILD) != 0) {
                break;
            }
            growWindow(parent);
            parent = ::GetParent(parent);
        }
    }
    ::InvalidateRect(mWindow, nullptr, FALSE);
}

// --- Message box and the host's main window ---

HWND IGraphicsWin::FindMainWindow() {
    // The handle is remembered, but the host may have destroyed that window since, so it is tested
    // on each call.
    if (mMainWindow != nullptr && ::IsWindow(mMainWindow)) {
        return mMainWindow;
    }
    mMainWindow = nullptr;
    if (mParent != nullptr) {
        HWND top = mParent;
        // Climbs to the outermost window. For a popup, GetParent gives the owner, so the climb
        // goes on through owners too.
        for (HWND up = ::GetParent(top); up != nullptr; up = ::GetParent(top)) {
            top = up;
        }
        char className[kClassNameSize] = {};
        ::GetClassNameA(top, className, kClassNameSize);
        delete[] mMainWindowClass;
        // The class name is kept so that the window can be searched for later, when there is no
        // parent to climb from. If memory runs out, only that later search is lost.
        mMainWindowClass = new (std::nothrow) char[std::strlen(className) + 1];
        if (mMainWindowClass != nullptr) {
            std::strcpy(mMainWindowClass, className);
        }
        mMainWindow = top;
    } else if (mMainWindowClass != nullptr) {
        mProcessId = ::GetCurrentProcessId();
        MainWindowSearch search = {mProcessId, mMainWindowClass, nullptr};
        ::EnumWindows(FindProcessWindow, reinterpret_cast<LPARAM>(&search));
        mMainWindow = search.found;
    }
    return mMainWindow;
}

// UI thread; no lock. Modal: the host's windows wait until it is answered.
int IGraphicsWin::ShowMessageBox(const char* text, const char* caption, int type) {
    // When no main window is found, the box is shown without an owner.
    return ::MessageBoxA(FindMainWindow(), text, caption, static_cast<UINT>(type));
}

// --- Folders ---

void IGraphicsWin::HostFolder(IHeapText& folder) {
    char path[MAX_PATH] = {};
    // A null module means the executable of the running process.
    const DWORD length = ::GetModuleFileNameA(nullptr, path, MAX_PATH);
    FolderOf(path);
    // A length equal to MAX_PATH means the path was cut off, and it is then treated as a failure.
    SetFolder(folder, path, length > 0 && length < MAX_PATH);
}

void IGraphicsWin::ModuleFolder(IHeapText& folder) {
    char path[MAX_PATH] = {};
    const DWORD length = ::GetModuleFileNameA(mModule, path, MAX_PATH);
    FolderOf(path);
    SetFolder(folder, path, length > 0 && length < MAX_PATH);
}

void IGraphicsWin::DesktopFolder(IHeapText& folder) {
    char path[MAX_PATH] = {};
    // Unlike the host and module folders, this path and the application data path come without a
    // trailing backslash.
    const bool ok = ::SHGetSpecialFolderPathA(nullptr, path, CSIDL_DESKTOP, FALSE) != FALSE;
    SetFolder(folder, path, ok);
}

void IGraphicsWin::AppDataFolder(IHeapText& folder, bool allUsers) {
    char path[MAX_PATH] = {};
    // The shared folder for all users, or the current user's roaming one.
    const int which = allUsers ? CSIDL_COMMON_APPDATA : CSIDL_APPDATA;
    const bool ok = SUCCEEDED(::SHGetFolderPathA(nullptr, which, nullptr, 0, path));
    SetFolder(folder, path, ok);
}

// --- Dialogs ---

// UI thread; no lock. Modal.
void IGraphicsWin::PromptForFile(IHeapText& file, int action, IHeapText& folder,
                                 const char* extensions) {
    if (mWindow == nullptr) {
        file.Set("");
        return;
    }
    // "wav aif" becomes "*.wav;*.aif", used as description and pattern.
    std::string patterns;
    // Becomes the default extension, added to a name typed without one: "wav" for "wav aif".
    std::string firstExtension;
    const char* cursor = extensions != nullptr ? extensions : "";
    while (*cursor != '\0') {
        while (*cursor == ' ') {
            ++cursor;
        }
        const char* end = cursor;
        while (*end != '\0' && *end != ' ') {
            ++end;
        }
        // False after trailing spaces, which would otherwise add an empty "*." pattern.
        if (end > cursor) {
            const std::string extension(cursor, end);
            if (firstExtension.empty()) {
                firstExtension = extension;
            }
            if (!patterns.empty()) {
                patterns += ';';
            }
            patterns += "*." + extension;
        }
        cursor = end;
    }
    // The dialog reads pairs of null-terminated strings, closed by one more null: the patterns as
    // description, then again as filter. The nulls are added as characters because appending a
    // literal would stop at its first null.
    std::string filter = patterns;
    filter += '\0';
    filter += patterns;
    filter += '\0';
    filter += '\0';

    // This buffer goes both ways: the proposed name in, the chosen path out.
    char path[MAX_PATH] = {};
    std::snprintf(path, sizeof(path), "%s", file.Get());
    char start[MAX_PATH] = {};
    if (folder.Length() > 0) {
        std::snprintf(start, sizeof(start), "%s", folder.Get());
    } else {
        ::SHGetSpecialFolderPathA(nullptr, start, CSIDL_DESKTOP, FALSE);
    }

    OPENFILENAMEA dialog = {};
    dialog.lStructSize = sizeof(dialog);
    dialog.hwndOwner = mWindow;
    dialog.lpstrFilter = patterns.empty() ? nullptr : filter.c_str();
    dialog.lpstrFile = path;
    dialog.nMaxFile = MAX_PATH;
    dialog.lpstrInitialDir = start;
    dialog.lpstrDefExt = firstExtension.empty() ? nullptr : firstExtension.c_str();
    bool chosen = false;
    // Action 1 saves and asks before overwriting; any other value opens a file that must exist.
    if (action == 1) {
        dialog.Flags = OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST;
        chosen = ::GetSaveFileNameA(&dialog) != FALSE;
    } else {
        dialog.Flags = OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST;
        chosen = ::GetOpenFileNameA(&dialog) != FALSE;
    }
    // Cancelling and failing look the same to the caller: an empty file name and an unchanged
    // folder.
    if (!chosen) {
        file.Set("");
        return;
    }
    file.Set(path);
    char drive[_MAX_DRIVE] = {};
    char directory[_MAX_DIR] = {};
    // "C:\Audio\kick.wav" splits into "C:" and "\Audio\", so the folder becomes "C:\Audio\" and
    // the next call can start there.
    _splitpath(path, drive, directory, nullptr, nullptr);
    char chosenFolder[_MAX_DRIVE + _MAX_DIR] = {};
    std::snprintf(chosenFolder, sizeof(chosenFolder), "%s%s", drive, directory);
    folder.Set(chosenFolder);
}

// UI thread; no lock. Modal.
bool IGraphicsWin::PromptForColour(IColorARGB& colour, const char* prompt) {
    if (mWindow == nullptr) {
        return false;
    }
    // The dialog needs 16 custom colours and writes the user's changes back, so the array is kept
    // between calls. It starts out white.
    if (mCustomColours == nullptr) {
        mCustomColours = new (std::nothrow) COLORREF[16];
        if (mCustomColours == nullptr) {
            return false;
        }
        for (int i = 0; i < 16; ++i) {
            mCustomColours[i] = RGB(255, 255, 255);
        }
    }
    CHOOSECOLORA dialog = {};
    dialog.lStructSize = sizeof(dialog);
    dialog.hwndOwner = mWindow;
    dialog.rgbResult = RGB(colour.red, colour.green, colour.blue);
    dialog.lpCustColors = mCustomColours;
    // CC_RGBINIT makes the dialog start from the current colour; without CC_ENABLEHOOK the title
    // hook would not be called.
    dialog.Flags = CC_FULLOPEN | CC_RGBINIT | CC_ENABLEHOOK;
    dialog.lCustData = reinterpret_cast<LPARAM>(prompt);
    dialog.lpfnHook = ColourDialogHook;
    if (!::ChooseColorA(&dialog)) {
        return false;
    }
    // Windows colours carry no alpha, so the caller's alpha stays as it was.
    colour.red = GetRValue(dialog.rgbResult);
    colour.green = GetGValue(dialog.rgbResult);
    colour.blue = GetBValue(dialog.rgbResult);
    return true;
}

// UI thread; no lock.
bool IGraphicsWin::OpenUrl(const char* address, const char* windowTitle, const char* confirmation,
                           const char* errorText) {
    if (address == nullptr) {
        return false;
    }
    // A null confirmation skips the question. Answering no returns false without the error text.
    if (confirmation != nullptr &&
        ::MessageBoxA(mWindow, confirmation, windowTitle, MB_YESNO) != IDYES) {
        return false;
    }
    DWORD state = 0;
    if (::InternetGetConnectedState(&state, 0)) {
        const INT_PTR opened = reinterpret_cast<INT_PTR>(
            ::ShellExecuteA(mWindow, "open", address, nullptr, nullptr, SW_SHOWNORMAL));
        // ShellExecuteA reports success by a value above 32.
        if (opened > 32) {
            return true;
        }
    }
    if (errorText != nullptr) {
        ::MessageBoxA(mWindow, errorText, windowTitle, MB_OK);
    }
    return false;
}

// --- Clipboard and cursor ---

// UI thread; no lock.
bool IGraphicsWin::ReadClipboardText(IHeapText& text) {
    // Cleared first, so every failure below leaves an empty text.
    text.Set("");
    if (!::IsClipboardFormatAvailable(CF_UNICODETEXT) || !::OpenClipboard(mWindow)) {
        return false;
    }
    bool read = false;
    HANDLE data = ::GetClipboardData(CF_UNICODETEXT);
    // The memory belongs to the clipboard: it is locked for copying and never freed here.
    const auto* wide = data != nullptr ? static_cast<const wchar_t*>(::GlobalLock(data)) : nullptr;
    if (wide != nullptr) {
        // The first call only measures. The length of -1 includes the terminating null, so a
        // single "é" gives 3 bytes.
        const int size = ::WideCharToMultiByte(CP_UTF8, 0, wide, -1, nullptr, 0, nullptr, nullptr);
        if (size > 0) {
            std::string utf8(static_cast<size_t>(size), '\0');
            ::WideCharToMultiByte(CP_UTF8, 0, wide, -1, &utf8[0], size, nullptr, nullptr);
            // An empty clipboard text counts as nothing read.
            read = text.Set(utf8.c_str()) && text.Length() > 0;
        }
        ::GlobalUnlock(data);
    }
    ::CloseClipboard();
    return read;
}

void IGraphicsWin::HideMouseCursor() {
    // ShowCursor counts its calls, so each hide must be matched by exactly one show; the flag
    // ensures it.
    if (mCursorHidden) {
        return;
    }
    POINT position = {0, 0};
    ::GetCursorPos(&position);
    mHiddenCursorX = position.x;
    mHiddenCursorY = position.y;
    ::ShowCursor(FALSE);
    mCursorHidden = true;
}

// The pointer returns to the place where it was hidden before it is shown again, so it does not
// appear elsewhere first.
void IGraphicsWin::RestoreMouseCursor() {
    if (!mCursorHidden) {
        return;
    }
    ::SetCursorPos(mHiddenCursorX, mHiddenCursorY);
    ::ShowCursor(TRUE);
    mCursorHidden = false;
}

} // namespace tidewell
