/*
 * Hosts the editor in an X11 child window over an XCB connection of its own. With an event loop, a
 * timer drives Tick, which drains events and paints what changed, and the readable descriptor
 * dispatches events in between. Without one the window selects no events, and a background pixmap
 * keeps the last painting visible. PackRows converts surface pixels into a shared-memory segment
 * or, when that is missing or busy, into scratch rows sent in bands. Pixel format and device size
 * must be settled before those buffers are sized. Message boxes, menus, prompts and the clipboard
 * answer as cancelled or empty.
 */
#include "editor/IGraphicsX11.h"

#include "editor/PngResourceLoader.h"
#include "plugin/DisplayScale.h"

#include <xcb/shm.h>

#include <dlfcn.h>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>

namespace tidewell {

namespace {

// The standard atom that holds the display's resource database text.
constexpr xcb_atom_t kResourceManagerAtom = 23;
constexpr int kDoubleClickDefaultMs = 400;

// Selected only while an event loop is set; otherwise the window asks for no events, as nothing
// would read them regularly.
constexpr uint32_t kEventMask =
    XCB_EVENT_MASK_EXPOSURE | XCB_EVENT_MASK_BUTTON_PRESS | XCB_EVENT_MASK_BUTTON_RELEASE |
    XCB_EVENT_MASK_BUTTON_MOTION | XCB_EVENT_MASK_POINTER_MOTION | XCB_EVENT_MASK_LEAVE_WINDOW |
    XCB_EVENT_MASK_KEY_PRESS | XCB_EVENT_MASK_KEY_RELEASE | XCB_EVENT_MASK_STRUCTURE_NOTIFY;

// The value of a resource database entry ("Xft.dpi:\t192" at the start of a line), read as a
// plain decimal number whatever the locale; 0 when the entry is missing or not a number.
double ResourceNumber(const std::string& database, const char* key) {
    // The colon is part of the search text, so a longer name that begins with the key does not
    // match.
    const std::string line = std::string(key) + ":";
    size_t at = 0;
    // A match inside a line belongs to another entry, such as one whose name ends in the key, so
    // the search goes on behind it. Only a match at the start of the text or after a line break
    // counts.
    while ((at = database.find(line, at)) != std::string::npos) {
        if (at == 0 || database[at - 1] == '\n') {
            break;
        }
        at += line.size();
    }
    if (at == std::string::npos) {
        return 0.0;
    }
    size_t i = at + line.size();
    while (i < database.size() && (database[i] == ' ' || database[i] == '\t')) {
        ++i;
    }
    double value = 0.0;
    double unit = 0.0; // the weight of the next fraction digit, once past the point
    bool digits = false;
    for (; i < database.size(); ++i) {
        const char c = database[i];
        if (c >= '0' && c <= '9') {
            digits = true;
            // "1.25" runs through 1, then 1 + 2 * 0.1 = 1.2, then 1.2 + 5 * 0.01 = 1.25. A second
            // point ends the number, since unit is no longer zero.
            if (unit == 0.0) {
                value = value * 10.0 + (c - '0');
            } else {
                value += (c - '0') * unit;
                unit /= 10.0;
            }
        } else if (c == '.' && unit == 0.0) {
            unit = 0.1;
        } else {
            break;
        }
    }
    // Text without a single digit, such as a lone point, counts as missing.
    return digits ? value : 0.0;
}

// The folder of a path: everything up to and including the last '/'.
std::string FolderOf(const std::string& path) {
    // "/usr/lib/a.so" gives "/usr/lib/"; a name without a slash gives an empty string.
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// An unset HOME gives an empty string, which the callers turn into an empty folder instead of a
// path that starts at the root.
std::string HomeFolder() {
    const char* home = std::getenv("HOME");
    return home != nullptr ? std::string(home) : std::string();
}

// One channel of an ARGB pixel, scaled into the bits of mask.
uint32_t IntoMask(uint32_t channel, uint32_t mask) {
    // A zero mask has no set bit, so the search for the lowest one below would find no end.
    if (mask == 0) {
        return 0;
    }
    // shift is the place of the mask's lowest set bit and bits the length of the run. A mask of
    // 0xf800 gives 11 and 5, so a channel of 255 becomes 255 >> 3 = 31 and lands as 0xf800.
    int shift = 0;
    while (((mask >> shift) & 1u) == 0) {
        ++shift;
    }
    int bits = 0;
    while (((mask >> (shift + bits)) & 1u) != 0 && shift + bits < 32) {
        ++bits;
    }
    // The channel has 8 bits: a wider run shifts it up, a narrower one drops its low bits. Either
    // way its top bit lands on the top bit of the run.
    const uint32_t value = bits >= 8 ? channel << (bits - 8) : channel >> (8 - bits);
    return (value << shift) & mask;
}

} // namespace

// True when surface pixels can be copied unchanged: 32 bits, blue in the lowest byte, then green
// and red, least significant byte first. PackRows then uses memcpy instead of converting each
// pixel.
bool IGraphicsX11::PixelFormat::SameAsSurface() const {
    return bitsPerPixel == 32 && redMask == 0xff0000u && greenMask == 0xff00u &&
           blueMask == 0xffu && !msbFirst;
}

// Rows are rounded up to the server's scanline pad, which is given in bits. Three 24-bit pixels
// make 72 bits; with a pad of 32 they take 96 bits, or 12 bytes. Every buffer sent to the server
// has to use this row length.
int IGraphicsX11::PixelFormat::RowBytes(int pixels) const {
    const int bits = pixels * bitsPerPixel;
    const int pad = scanlinePad > 0 ? scanlinePad : 32;
    return (bits + pad - 1) / pad * pad / 8;
}

IGraphicsX11::IGraphicsX11(IPlugBase* plugin, int width, int height, int framesPerSecond,
                           const IResourceModule* module)
    : IGraphics(plugin, width, height, framesPerSecond), mModule(module) {}

IGraphicsX11::~IGraphicsX11() {
    CloseWindow();
}

// --- Window ---

void* IGraphicsX11::OpenWindow(void* parent) {
    // Reopening starts over with a new connection, since ids made on the old one end with it.
    if (mConnection != nullptr) {
        CloseWindow();
    }
    // The pointer is a 32-bit window id in disguise and is never dereferenced; 0 names no window.
    const uint32_t parentId = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(parent));
    if (parentId == 0) {
        return nullptr;
    }
    int screenNumber = 0;
    // xcb_connect returns an object even when it fails, and that object must still be
    // disconnected, so the failure path goes through CloseWindow as well.
    mConnection = xcb_connect(nullptr, &screenNumber);
    if (xcb_connection_has_error(mConnection) != 0 || !CreateWindow(parentId)) {
        CloseWindow();
        return nullptr;
    }
    MarkAllDirty();
    // With no loop no tick will come to paint, so the picture is put in place before the window is
    // mapped.
    if (mLoop == nullptr) {
        UseBackgroundPicture();
    }
    xcb_map_window(mConnection, mWindow);
    RegisterWithLoop();
    // One round trip, so that the window exists on the server before the host goes on.
    std::free(xcb_get_input_focus_reply(mConnection, xcb_get_input_focus(mConnection), nullptr));
    // Events read in during the round trip would not make the descriptor readable again.
    if (mLoop != nullptr) {
        DispatchEvents();
    }
    // Dispatching may have closed the window again; the result is null in that case.
    return NativeWindow();
}

// Fails at whatever step goes wrong and leaves the clearing up to CloseWindow, which OpenWindow
// then calls. The order is fixed: format and scale come first, because the window's size, the
// scratch rows and the shared picture all depend on them.
bool IGraphicsX11::CreateWindow(uint32_t parentId) {
    xcb_get_geometry_reply_t* geometry =
        xcb_get_geometry_reply(mConnection, xcb_get_geometry(mConnection, parentId), nullptr);
    if (geometry == nullptr) {
        return false; // no such window
    }
    const xcb_window_t root = geometry->root;
    // Replies are allocated by xcb and belong to the caller, who releases them with free; the root
    // id is copied out beforehand.
    std::free(geometry);

    const xcb_setup_t* setup = xcb_get_setup(mConnection);
    const xcb_screen_t* screen = nullptr;
    // A display can have several screens; the parent's root window tells which one it is on, and
    // depth, visual and colormap must all come from that screen.
    for (xcb_screen_iterator_t it = xcb_setup_roots_iterator(setup); it.rem > 0;
         xcb_screen_next(&it)) {
        if (it.data->root == root) {
            screen = it.data;
        }
    }
    if (screen == nullptr || !ReadPixelFormat(setup, screen)) {
        return false;
    }
    mParent = parentId;
    mDepth = screen->root_depth;
    mWindowGone = false;
    // Before the window is made: the system's scale decides its size.
    ReadResourceDatabase(root);

    // The screen's own visual and colormap rather than the parent's, which may have an alpha
    // channel: the surface's pixels then need no conversion on the usual displays.
    mWindow = xcb_generate_id(mConnection);
    // The values must follow the mask bits from lowest to highest: background, border, events,
    // colormap. The border pixel is given because a window whose depth differs from its parent's
    // cannot inherit the border, and the server would refuse to create it.
    const uint32_t mask =
        XCB_CW_BACK_PIXMAP | XCB_CW_BORDER_PIXEL | XCB_CW_EVENT_MASK | XCB_CW_COLORMAP;
    const uint32_t values[] = {XCB_BACK_PIXMAP_NONE, 0, mLoop != nullptr ? kEventMask : 0u,
                               screen->default_colormap};
    xcb_void_cookie_t made = xcb_create_window_checked(
        mConnection, mDepth, mWindow, parentId, 0, 0, static_cast<uint16_t>(DeviceWidth()),
        static_cast<uint16_t>(DeviceHeight()), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
        screen->root_visual, mask, values);
    // The check waits for the server's answer. After an error the id names nothing, so mWindow is
    // cleared and CloseWindow will not try to destroy it.
    if (xcb_generic_error_t* error = xcb_request_check(mConnection, made)) {
        std::free(error);
        mWindow = 0;
        return false;
    }
    mGc = xcb_generate_id(mConnection);
    const uint32_t noExposures[] = {0};
    xcb_create_gc(mConnection, mGc, mWindow, XCB_GC_GRAPHICS_EXPOSURES, noExposures);

    // XEmbed: version 0, flags 0 (not mapped yet): hosts that embed by that protocol look for it.
    const uint32_t xembedInfo[] = {0, 0};
    const uint32_t xembedInfoAtom = InternAtom("_XEMBED_INFO");
    if (xembedInfoAtom != 0) {
        xcb_change_property(mConnection, XCB_PROP_MODE_REPLACE, mWindow, xembedInfoAtom,
                            xembedInfoAtom, 32, 2, xembedInfo);
    }

    WriteSizeHints();

    // The server's limit comes in units of four bytes; PutImagePlain reckons in bytes.
    mMaxRequestBytes = static_cast<size_t>(xcb_get_maximum_request_length(mConnection)) * 4;
    // Room for a whole window of packed rows, so any clipped rectangle fits. It must come before
    // SetUpSharedMemory, which takes the segment's size from it.
    mScratch.assign(static_cast<size_t>(mFormat.RowBytes(DeviceWidth())) * DeviceHeight(), 0);
    SetUpSharedMemory();
    LoadKeyboardMapping();
    mWmStateAtom = InternAtom("WM_STATE");
    return true;
}

// Waits for the server, which creates the atom if it does not exist yet. A failed request gives 0,
// the value that stands for no atom.
uint32_t IGraphicsX11::InternAtom(const char* name) {
    xcb_intern_atom_reply_t* atom = xcb_intern_atom_reply(
        mConnection,
        xcb_intern_atom(mConnection, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr);
    const uint32_t id = atom != nullptr ? atom->atom : 0;
    std::free(atom);
    return id;
}

// Joins two tables: the root visual supplies the channel masks, and the pixmap format for the root
// depth supplies bits per pixel and padding. mFormat is written only after both were found and
// accepted.
bool IGraphicsX11::ReadPixelFormat(const void* setupData, const void* screenData) {
    const auto* setup = static_cast<const xcb_setup_t*>(setupData);
    const auto* screen = static_cast<const xcb_screen_t*>(screenData);
    const xcb_visualtype_t* visual = nullptr;
    for (xcb_depth_iterator_t d = xcb_screen_allowed_depths_iterator(screen); d.rem > 0;
         xcb_depth_next(&d)) {
        for (xcb_visualtype_iterator_t v = xcb_depth_visuals_iterator(d.data); v.rem > 0;
             xcb_visualtype_next(&v)) {
            if (v.data->visual_id == screen->root_visual) {
                visual = v.data;
            }
        }
    }
    if (visual == nullptr || (visual->_class != XCB_VISUAL_CLASS_TRUE_COLOR &&
                              visual->_class != XCB_VISUAL_CLASS_DIRECT_COLOR)) {
        return false; // palette displays are not supported
    }
    // Depth is not storage size: 24-bit colour is usually stored in 32 bits per pixel, so the
    // format list has to be searched by depth.
    const xcb_format_t* format = nullptr;
    for (xcb_format_iterator_t f = xcb_setup_pixmap_formats_iterator(setup); f.rem > 0;
         xcb_format_next(&f)) {
        if (f.data->depth == screen->root_depth) {
            format = f.data;
        }
    }
    if (format == nullptr || (format->bits_per_pixel != 32 && format->bits_per_pixel != 24 &&
                              format->bits_per_pixel != 16)) {
        return false;
    }
    mFormat.bitsPerPixel = format->bits_per_pixel;
    mFormat.scanlinePad = format->scanline_pad;
    mFormat.redMask = visual->red_mask;
    mFormat.greenMask = visual->green_mask;
    mFormat.blueMask = visual->blue_mask;
    mFormat.msbFirst = setup->image_byte_order == XCB_IMAGE_ORDER_MSB_FIRST;
    return true;
}

// A failure at any step is not an error for the editor: without a segment PresentRect sends the
// pixels through the connection instead.
void IGraphicsX11::SetUpSharedMemory() {
    const xcb_query_extension_reply_t* shm = xcb_get_extension_data(mConnection, &xcb_shm_id);
    if (shm == nullptr || shm->present == 0) {
        return;
    }
    const size_t bytes = mScratch.size();
    mShmId = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
    if (mShmId < 0) {
        return;
    }
    void* pixels = shmat(mShmId, nullptr, 0);
    // shmat reports failure as -1, not as null. The segment has to be removed explicitly here, as
    // it would otherwise outlive the process.
    if (pixels == reinterpret_cast<void*>(-1)) {
        shmctl(mShmId, IPC_RMID, nullptr);
        mShmId = -1;
        return;
    }
    mShmPixels = static_cast<uint8_t*>(pixels);
    mShmSegment = xcb_generate_id(mConnection);
    // The final 1 attaches it read-only for the server, which only copies from it. The request is
    // checked because a server that cannot reach this memory refuses only at this point.
    xcb_void_cookie_t attached = xcb_shm_attach_checked(mConnection, mShmSegment, mShmId, 1);
    xcb_generic_error_t* error = xcb_request_check(mConnection, attached);
    // Removed now: the segment lives on while the server and this process have it attached,
    // and goes away by itself if either ends abruptly.
    shmctl(mShmId, IPC_RMID, nullptr);
    if (error != nullptr) {
        std::free(error); // a display on another machine
        shmdt(mShmPixels);
        mShmPixels = nullptr;
        mShmSegment = 0;
        mShmId = -1;
        return;
    }
    // The server assigns event codes to extensions at run time, so the completion event's number
    // is the extension's first code plus its offset.
    mShmCompletionType = static_cast<uint8_t>(shm->first_event + XCB_SHM_COMPLETION);
    mShmBusy = false;
}

// Lets go on both sides. The segment was already marked for removal when it was attached, so it
// vanishes once server and process have detached. It does nothing when there is no segment.
void IGraphicsX11::ReleaseSharedMemory() {
    if (mShmSegment != 0 && mConnection != nullptr) {
        xcb_shm_detach(mConnection, mShmSegment);
    }
    if (mShmPixels != nullptr) {
        shmdt(mShmPixels);
    }
    mShmSegment = 0;
    mShmPixels = nullptr;
    mShmId = -1;
    mShmBusy = false;
}

void IGraphicsX11::ReadResourceDatabase(uint32_t root) {
    // The display's resource database ("*multiClickTime: 300", "Xft.dpi: 192"), as toolkits
    // read it.
    mDoubleClickMs = kDoubleClickDefaultMs;
    xcb_get_property_reply_t* reply = xcb_get_property_reply(
        mConnection,
        xcb_get_property(mConnection, 0, root, kResourceManagerAtom, XCB_ATOM_STRING, 0, 16384),
        nullptr);
    // Without a reply only the toolkit's scale is left to choose from, and the default
    // double-click time stays.
    if (reply == nullptr) {
        SetSystemScale(ChooseDisplayScale(0.0, 0.0, ToolkitScale()));
        return;
    }
    // The property's bytes carry no terminating null, so the string is built from the reported
    // length.
    const std::string text(static_cast<const char*>(xcb_get_property_value(reply)),
                           static_cast<size_t>(xcb_get_property_value_length(reply)));
    std::free(reply);
    // A missing "Xft.dpi" comes back as 0, the same value the branch above passes when nothing
    // could be read.
    SetSystemScale(ChooseDisplayScale(0.0, ResourceNumber(text, "Xft.dpi"), ToolkitScale()));
    static const char kKey[] = "multiClickTime:";
    // Found anywhere in the text, so a prefix such as "*" does not matter.
    const size_t at = text.find(kKey);
    if (at != std::string::npos) {
        // sizeof counts the terminating null, hence the -1 to land just behind the colon. atoi
        // skips blanks and gives 0 for text that is no number; anything outside 1..5000 leaves the
        // default in place.
        const int ms = std::atoi(text.c_str() + at + sizeof(kKey) - 1);
        if (ms > 0 && ms <= 5000) {
            mDoubleClickMs = ms;
        }
    }
}

// Fetches the whole table in one round trip: a row of mKeysymsPerKeycode symbols for each keycode
// from mMinKeycode up. It is emptied first, so after a failed request KeysymOf returns 0 for any
// key.
void IGraphicsX11::LoadKeyboardMapping() {
    const xcb_setup_t* setup = xcb_get_setup(mConnection);
    mMinKeycode = setup->min_keycode;
    // X keycodes lie within 8..255, so this is at most 248 and fits the request's 8-bit count.
    const int count = setup->max_keycode - setup->min_keycode + 1;
    mKeysyms.clear();
    mKeysymsPerKeycode = 0;
    xcb_get_keyboard_mapping_reply_t* reply = xcb_get_keyboard_mapping_reply(
        mConnection,
        xcb_get_keyboard_mapping(mConnection, setup->min_keycode, static_cast<uint8_t>(count)),
        nullptr);
    if (reply == nullptr) {
        return;
    }
    const xcb_keysym_t* keysyms = xcb_get_keyboard_mapping_keysyms(reply);
    const int n = xcb_get_keyboard_mapping_keysyms_length(reply);
    mKeysyms.assign(keysyms, keysyms + n);
    mKeysymsPerKeycode = reply->keysyms_per_keycode;
    std::free(reply);
}

// Returns the first symbol of the keycode's row, the one without modifiers. With a lowest keycode
// of 8 and 7 symbols per row, keycode 38 is at (38 - 8) * 7 = 210. Keycodes outside the table,
// also below the lowest, give 0.
uint32_t IGraphicsX11::KeysymOf(uint8_t keycode) const {
    const long at = static_cast<long>(keycode - mMinKeycode) * mKeysymsPerKeycode;
    if (mKeysymsPerKeycode <= 0 || at < 0 || at >= static_cast<long>(mKeysyms.size())) {
        return 0;
    }
    return mKeysyms[static_cast<size_t>(at)];
}

// Serves also after a failed OpenWindow and after a lost connection, so each resource is tested
// before it is released. The members end cleared, which makes a second call return at once and
// lets the editor be opened again.
void IGraphicsX11::CloseWindow() {
    if (mConnection == nullptr) {
        return;
    }
    // A gesture cut off by the close still ends, so the host's begin and end stay paired.
    if (mCaptured && CaptureIndex() >= 0) {
        OnMouseUp(ToDevice(LastMouseX()), ToDevice(LastMouseY()), IMouseState());
    }
    mCaptured = false;
    mLastPressButton = 0;
    // The loop must let go of the descriptor before xcb_disconnect closes it, and the shared
    // memory needs the connection to detach from the server.
    UnregisterFromLoop();
    ReleaseSharedMemory();
    if (mWindow != 0 && !mWindowGone) {
        xcb_destroy_window(mConnection, mWindow);
    }
    if (mBackground != 0) {
        xcb_free_pixmap(mConnection, mBackground);
    }
    if (mGc != 0) {
        xcb_free_gc(mConnection, mGc);
    }
    xcb_flush(mConnection);
    xcb_disconnect(mConnection);
    mConnection = nullptr;
    mWindow = 0;
    mParent = 0;
    mGc = 0;
    mBackground = 0;
    mExposed = IBounds();
    mScratch.clear();
    mScratch.shrink_to_fit();
}

// The id travels as a pointer-sized number, the same way OpenWindow receives the parent's.
void* IGraphicsX11::NativeWindow() {
    if (mConnection == nullptr || mWindow == 0) {
        return nullptr;
    }
    return reinterpret_cast<void*>(static_cast<uintptr_t>(mWindow));
}

// --- Event loop ---

void IGraphicsX11::SetEventLoop(IEditorEventLoop* loop) {
    if (loop == mLoop) {
        return;
    }
    // This works on the old loop, so it must run before mLoop is replaced.
    UnregisterFromLoop();
    mLoop = loop;
    if (mConnection == nullptr) {
        return;
    }
    // The event mask depends on mLoop, so it is sent again after the change.
    SelectEvents();
    // Losing the loop leaves one last painting in the background picture. A new loop is followed
    // by a dispatch at once, for events that were already read from the connection.
    if (mLoop == nullptr) {
        UseBackgroundPicture();
    } else {
        RegisterWithLoop();
        DispatchEvents();
    }
}

// A notice about a loop that is no longer in use is ignored, so it cannot detach the current one.
void IGraphicsX11::ForgetEventLoop(IEditorEventLoop* loop) {
    if (loop != nullptr && loop == mLoop) {
        SetEventLoop(nullptr);
    }
}

// Each registration has its own flag, which holds the loop's answer: a part that was refused is
// tried again at the next call, one that succeeded is not repeated.
void IGraphicsX11::RegisterWithLoop() {
    if (mLoop == nullptr || mConnection == nullptr) {
        return;
    }
    if (!mTimerRegistered) {
        const int fps = FramesPerSecond() > 0 ? FramesPerSecond() : 25;
        // The interval is in whole milliseconds: 25 frames a second give 40, 60 give 16.
        mTimerRegistered = mLoop->RegisterTimer(this, 1000 / fps);
    }
    if (!mFdRegistered) {
        mFdRegistered = mLoop->RegisterFd(this, xcb_get_file_descriptor(mConnection));
    }
}

void IGraphicsX11::UnregisterFromLoop() {
    if (mLoop == nullptr) {
        return;
    }
    // The flag is cleared before the call, so a loop that calls back during it finds the timer
    // already given up.
    if (mTimerRegistered) {
        mTimerRegistered = false;
        mLoop->UnregisterTimer(this);
    }
    if (mFdRegistered) {
        mFdRegistered = false;
        mLoop->UnregisterFd(this);
    }
}

void IGraphicsX11::SelectEvents() {
    if (mConnection == nullptr || mWindow == 0) {
        return;
    }
    const uint32_t mask[] = {mLoop != nullptr ? kEventMask : 0u};
    xcb_change_window_attributes(mConnection, mWindow, XCB_CW_EVENT_MASK, mask);
    xcb_flush(mConnection);
}

// Once mBackground is set, PresentRect draws into the pixmap, and the server can repaint the
// window from it without any event reaching the editor. An existing picture is kept, so a new size
// needs mBackground cleared first, as OnScaleChanged does.
void IGraphicsX11::UseBackgroundPicture() {
    if (mConnection == nullptr || mWindow == 0 || mBackground != 0) {
        return;
    }
    mBackground = xcb_generate_id(mConnection);
    xcb_create_pixmap(mConnection, mDepth, mBackground, mWindow,
                      static_cast<uint16_t>(DeviceWidth()), static_cast<uint16_t>(DeviceHeight()));
    const uint32_t background[] = {mBackground};
    xcb_change_window_attributes(mConnection, mWindow, XCB_CW_BACK_PIXMAP, background);
    // Values handed over since the last tick are shown too; nothing would show them later.
    ApplyPendingParams();
    Paint(IBounds(0, 0, DeviceWidth(), DeviceHeight()));
}

// Brings everything that has the device size into line with it. Without a live window nothing is
// done, as CreateWindow reads the size itself.
void IGraphicsX11::OnScaleChanged() {
    if (mConnection == nullptr || mWindow == 0 || mWindowGone) {
        return;
    }
    const uint32_t size[] = {static_cast<uint32_t>(DeviceWidth()),
                             static_cast<uint32_t>(DeviceHeight())};
    xcb_configure_window(mConnection, mWindow, XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT,
                         size);
    WriteSizeHints();
    // The shared picture and the scratch rows have the window's size.
    ReleaseSharedMemory();
    // Sized between releasing the old segment and making the new one, because SetUpSharedMemory
    // takes its size from mScratch.
    mScratch.assign(static_cast<size_t>(mFormat.RowBytes(DeviceWidth())) * DeviceHeight(), 0);
    SetUpSharedMemory();
    if (mBackground != 0) {
        xcb_free_pixmap(mConnection, mBackground);
        mBackground = 0;
        UseBackgroundPicture();
    }
    xcb_flush(mConnection);
}

void IGraphicsX11::WriteSizeHints() {
    // WM_SIZE_HINTS: flags, x, y, width, height, minimum, maximum, increments, aspects, base
    // size, gravity; only the base size is given.
    constexpr uint32_t kBaseSizeFlag = 1u << 8;
    uint32_t hints[18] = {};
    hints[0] = kBaseSizeFlag;
    // Given in the host's units: a device width of 800 with a HostPixel() of 2 is written as 400.
    hints[15] = static_cast<uint32_t>(DeviceWidth() / HostPixel());
    hints[16] = static_cast<uint32_t>(DeviceHeight() / HostPixel());
    xcb_change_property(mConnection, XCB_PROP_MODE_REPLACE, mWindow, XCB_ATOM_WM_NORMAL_HINTS,
                        XCB_ATOM_WM_SIZE_HINTS, 32, 18, hints);
}

// Sets the window back to the device size after something else has resized it. That request brings
// another notification, whose size then matches and ends the exchange. With a HostPixel() of 1 the
// size is left as it was given.
void IGraphicsX11::KeepSize(const xcb_configure_notify_event_t& e) {
    if (e.window != mWindow || HostPixel() == 1 ||
        (e.width == DeviceWidth() && e.height == DeviceHeight())) {
        return;
    }
    const uint32_t size[] = {static_cast<uint32_t>(DeviceWidth()),
                             static_cast<uint32_t>(DeviceHeight())};
    xcb_configure_window(mConnection, mWindow, XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT,
                         size);
    xcb_flush(mConnection);
}

void IGraphicsX11::OnEditorTimer() {
    Tick();
}

void IGraphicsX11::OnEditorFdReadable(int /*fd*/) {
    DispatchEvents();
}

// Events come first, so that changes they cause are painted in the same tick.
void IGraphicsX11::Tick() {
    DispatchEvents();
    // Handling the events may have closed the window and its connection.
    if (mConnection == nullptr) {
        return;
    }
    IBounds dirty;
    if (CollectDirtyRect(dirty)) {
        Paint(dirty);
    }
}

// Drains the queue without blocking. The connection is tested anew on each round, because a
// handled event may close the editor. Each event belongs to this loop, which frees it after
// handling.
void IGraphicsX11::DispatchEvents() {
    while (mConnection != nullptr) {
        if (xcb_connection_has_error(mConnection) != 0) {
            CloseWindow(); // the display went away
            return;
        }
        xcb_generic_event_t* event = xcb_poll_for_event(mConnection);
        if (event == nullptr) {
            return;
        }
        HandleEvent(event);
        std::free(event);
    }
}

// --- Painting ---

void IGraphicsX11::PackRows(const IBounds& rect, uint8_t* out, int outRowBytes, int outLeft) const {
    // rect must lie inside the surface, as PresentRect ensures. out points at the row that
    // receives rect's first line, and outLeft shifts each row by that many pixels, so the same
    // code fills tightly packed bands and the window-sized shared picture.
    const IPixelImage* surface = Surface();
    const int bytesPerPixel = mFormat.bitsPerPixel / 8;
    for (int y = rect.top; y < rect.bottom; ++y) {
        const uint32_t* src = surface->Row(y) + rect.left;
        uint8_t* dst = out + static_cast<long>(y - rect.top) * outRowBytes +
                       static_cast<long>(outLeft) * bytesPerPixel;
        const int n = rect.right - rect.left;
        if (mFormat.SameAsSurface()) {
            std::memcpy(dst, src, static_cast<size_t>(n) * 4);
            continue;
        }
        for (int x = 0; x < n; ++x) {
            const uint32_t p = src[x];
            const uint32_t v = IntoMask(static_cast<uint32_t>(RedOf(p)), mFormat.redMask) |
                               IntoMask(static_cast<uint32_t>(GreenOf(p)), mFormat.greenMask) |
                               IntoMask(static_cast<uint32_t>(BlueOf(p)), mFormat.blueMask);
            for (int b = 0; b < bytesPerPixel; ++b) {
                // A 24-bit value of 0x112233 is written as 33, 22, 11 when the least significant
                // byte goes first, and as 11, 22, 33 otherwise.
                const int shift = mFormat.msbFirst ? 8 * (bytesPerPixel - 1 - b) : 8 * b;
                dst[x * bytesPerPixel + b] = static_cast<uint8_t>(v >> shift);
            }
        }
    }
}

void IGraphicsX11::PutImagePlain(uint32_t drawable, const IBounds& rect) {
    const int rowBytes = mFormat.RowBytes(rect.Width());
    // Bands of whole rows that fit one request (its header takes 24 bytes).
    const size_t room = mMaxRequestBytes > 24 ? mMaxRequestBytes - 24 : 0;
    // With 262116 bytes of room and 3200 bytes a row, a band has 81 rows.
    int rowsPerBand = rowBytes > 0 ? static_cast<int>(room / static_cast<size_t>(rowBytes)) : 0;
    // Not even one row fits a request; a step of zero would keep the loop below from ending.
    if (rowsPerBand < 1) {
        return;
    }
    for (int top = rect.top; top < rect.bottom; top += rowsPerBand) {
        const int bottom = top + rowsPerBand < rect.bottom ? top + rowsPerBand : rect.bottom;
        const IBounds band(rect.left, top, rect.right, bottom);
        // The scratch rows can be filled again for the next band, because xcb has copied or
        // written out the data by the time xcb_put_image returns.
        PackRows(band, mScratch.data(), rowBytes, 0);
        xcb_put_image(mConnection, XCB_IMAGE_FORMAT_Z_PIXMAP, drawable, mGc,
                      static_cast<uint16_t>(band.Width()), static_cast<uint16_t>(band.Height()),
                      static_cast<int16_t>(band.left), static_cast<int16_t>(band.top), 0, mDepth,
                      static_cast<uint32_t>(rowBytes) * static_cast<uint32_t>(band.Height()),
                      mScratch.data());
    }
}

bool IGraphicsX11::PresentRect(const IBounds& requested) {
    if (mConnection == nullptr || mWindowGone || Surface() == nullptr) {
        return true;
    }
    const int width = DeviceWidth();
    const int height = DeviceHeight();
    // Limited to the smaller of surface and window, so neither the reading nor the writing side is
    // overrun when the two differ.
    const IBounds whole(0, 0, Surface()->Width() < width ? Surface()->Width() : width,
                        Surface()->Height() < height ? Surface()->Height() : height);
    const IBounds rect = IBounds::Intersection(requested, whole);
    if (rect.right <= rect.left || rect.bottom <= rect.top) {
        return true;
    }
    // With a background picture the drawing goes there, and the window is refreshed from it at the
    // end.
    const xcb_drawable_t target = mBackground != 0 ? mBackground : mWindow;
    if (mShmSegment != 0 && !mShmBusy) {
        // The shared picture has the window's layout; only the rectangle's rows are written.
        const int rowBytes = mFormat.RowBytes(width);
        // Row and column stay where they are in the window: a rectangle at (10, 30) is written
        // from row 30, column 10 of the segment. The request below can therefore use one position
        // for source and target.
        PackRows(rect, mShmPixels + static_cast<long>(rect.top) * rowBytes, rowBytes, rect.left);
        // The 1 before the segment asks the server for an event once it has finished copying.
        xcb_shm_put_image(mConnection, target, mGc, static_cast<uint16_t>(DeviceWidth()),
                          static_cast<uint16_t>(DeviceHeight()), static_cast<uint16_t>(rect.left),
                          static_cast<uint16_t>(rect.top), static_cast<uint16_t>(rect.Width()),
                          static_cast<uint16_t>(rect.Height()), static_cast<int16_t>(rect.left),
                          static_cast<int16_t>(rect.top), mDepth, XCB_IMAGE_FORMAT_Z_PIXMAP, 1,
                          mShmSegment, 0);
        // Until the server reports the copy done, the next one goes the plain way rather than
        // waiting or overwriting pixels the server may still be reading.
        mShmBusy = true;
    } else {
        PutImagePlain(target, rect);
    }
    if (mBackground != 0) {
        // Clearing an area fills it from the background pixmap, which brings the new pixels onto
        // the screen; the 0 suppresses exposure events.
        xcb_clear_area(mConnection, 0, mWindow, static_cast<int16_t>(rect.left),
                       static_cast<int16_t>(rect.top), static_cast<uint16_t>(rect.Width()),
                       static_cast<uint16_t>(rect.Height()));
    }
    xcb_flush(mConnection);
    return true;
}

// --- Services ---

int IGraphicsX11::ShowMessageBox(const char* /*text*/, const char* /*caption*/, int /*type*/) {
    return 0;
}

IChoiceMenu* IGraphicsX11::ShowChoiceMenu(IChoiceMenu& /*menu*/, const IBounds& /*area*/) {
    // No menu opens, yet the gesture that asked for one is still reset; null tells the caller that
    // nothing was chosen.
    ResetGesture();
    return nullptr;
}

void IGraphicsX11::ShowTextEntry(IControl* /*control*/, const ITextStyle& /*style*/,
                                 const IBounds& /*area*/, const char* /*text*/,
                                 IParamRecord* /*param*/) {}

void IGraphicsX11::HostFolder(IHeapText& folder) {
    char path[4096];
    // The link names the running program, so this is the host's folder. readlink adds no
    // terminating null, so its count bounds the string; a failure gives an empty folder.
    const ssize_t n = readlink("/proc/self/exe", path, sizeof(path) - 1);
    folder.Set(n > 0 ? FolderOf(std::string(path, static_cast<size_t>(n))).c_str() : "");
}

void IGraphicsX11::ModuleFolder(IHeapText& folder) {
    Dl_info info{};
    // dladdr names the file whose code holds the given function, where HostFolder asks for the
    // running program.
    const bool found = dladdr(reinterpret_cast<void*>(&X11KeysymToKeyCode), &info) != 0 &&
                       info.dli_fname != nullptr;
    folder.Set(found ? FolderOf(info.dli_fname).c_str() : "");
}

void IGraphicsX11::DesktopFolder(IHeapText& folder) {
    const std::string home = HomeFolder();
    folder.Set(home.empty() ? "" : (home + "/Desktop/").c_str());
}

void IGraphicsX11::AppDataFolder(IHeapText& folder, bool allUsers) {
    if (allUsers) {
        folder.Set("/etc/xdg/");
        return;
    }
    const char* config = std::getenv("XDG_CONFIG_HOME");
    // The XDG rules call for an absolute path here; a relative one is ignored and the folder below
    // HOME used instead.
    if (config != nullptr && config[0] == '/') {
        folder.Set((std::string(config) + "/").c_str());
        return;
    }
    const std::string home = HomeFolder();
    folder.Set(home.empty() ? "" : (home + "/.config/").c_str());
}

void IGraphicsX11::PromptForFile(IHeapText& file, int /*action*/, IHeapText& /*folder*/,
                                 const char* /*extensions*/) {
    // Cleared, so that a name from an earlier call is not taken for a choice.
    file.Set("");
}

bool IGraphicsX11::PromptForColour(IColorARGB& /*colour*/, const char* /*prompt*/) {
    return false;
}

bool IGraphicsX11::OpenUrl(const char* /*address*/, const char* /*windowTitle*/,
                           const char* /*confirmation*/, const char* /*errorText*/) {
    return false;
}

bool IGraphicsX11::ReadClipboardText(IHeapText& text) {
    // Emptied as well, so that a caller who looks only at the text finds nothing old in it.
    text.Set("");
    return false;
}

IPixelImage* IGraphicsX11::LoadPlatformBitmap(int resourceId, const char* name) {
    return LoadPngResource(mModule, resourceId, name);
}

} // namespace tidewell
