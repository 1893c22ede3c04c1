// The X11 host's event translation: X events to the editor's paint, mouse and key entry points.

#include "editor/IGraphicsX11.h"

#include <cstdlib>
#include <cstring>

namespace tidewell {

namespace {

constexpr int kDoubleClickDistance = 4;
constexpr uint16_t kButtonMasks = XCB_BUTTON_MASK_1 | XCB_BUTTON_MASK_2 | XCB_BUTTON_MASK_3;

uint16_t ButtonMask(int button) {
    switch (button) {
    case 1:
        return XCB_BUTTON_MASK_1;
    case 2:
        return XCB_BUTTON_MASK_2;
    case 3:
        return XCB_BUTTON_MASK_3;
    default:
        return 0;
    }
}

// An X event's state is the one before the event: a press adds its button, a release takes it
// away, so that the editor sees the buttons as they are after it.
IMouseState MouseStateOf(uint16_t state) {
    IMouseState s;
    s.left = (state & XCB_BUTTON_MASK_1) != 0;
    s.right = (state & XCB_BUTTON_MASK_3) != 0;
    s.shift = (state & XCB_MOD_MASK_SHIFT) != 0;
    s.ctrl = (state & XCB_MOD_MASK_CONTROL) != 0;
    s.alt = (state & XCB_MOD_MASK_1) != 0;
    return s;
}

int Distance(int a, int b) {
    return a > b ? a - b : b - a;
}

} // namespace

bool X11KeysymToKeyCode(uint32_t keysym, IKeyCode& code) {
    constexpr uint32_t kSpace = 0x20, kLeft = 0xff51, kUp = 0xff52, kRight = 0xff53, kDown = 0xff54;
    int value = -1;
    if (keysym == kSpace) {
        value = kKeySpace;
    } else if (keysym == kUp) {
        value = kKeyUp;
    } else if (keysym == kDown) {
        value = kKeyDown;
    } else if (keysym == kLeft) {
        value = kKeyLeft;
    } else if (keysym == kRight) {
        value = kKeyRight;
    } else if (keysym >= '0' && keysym <= '9') {
        value = kKeyDigit0 + static_cast<int>(keysym - '0');
    } else if (keysym >= 'a' && keysym <= 'z') {
        value = kKeyLetterA + static_cast<int>(keysym - 'a');
    } else if (keysym >= 'A' && keysym <= 'Z') {
        value = kKeyLetterA + static_cast<int>(keysym - 'A');
    }
    if (value < 0) {
        return false;
    }
    code = static_cast<IKeyCode>(value);
    return true;
}

void IGraphicsX11::HandleEvent(const xcb_generic_event_t* event) {
    const uint8_t type = event->response_type & 0x7f;
    if (type == 0) {
        return; // a protocol error, such as a request on a window the host already destroyed
    }
    if (mShmCompletionType != 0 && type == mShmCompletionType) {
        mShmBusy = false;
        return;
    }
    switch (type) {
    case XCB_EXPOSE: {
        const auto& e = *reinterpret_cast<const xcb_expose_event_t*>(event);
        if (e.window != mWindow) {
            return;
        }
        mExposed.Accumulate(IBounds(e.x, e.y, e.x + e.width, e.y + e.height));
        // The last of a series: one paint for all of it.
        if (e.count == 0) {
            const IBounds area = mExposed;
            mExposed = IBounds();
            Paint(area);
        }
        return;
    }
    default:
        break;
    }
    switch (type) {
    case XCB_BUTTON_PRESS:
        HandleButtonPress(*reinterpret_cast<const xcb_button_press_event_t*>(event));
        return;
    case XCB_BUTTON_RELEASE:
        HandleButtonRelease(*reinterpret_cast<const xcb_button_release_event_t*>(event));
        return;
    case XCB_MOTION_NOTIFY: {
        const auto& e = *reinterpret_cast<const xcb_motion_notify_event_t*>(event);
        if (mCaptured && (e.state & kButtonMasks) != 0) {
            OnMouseDrag(e.event_x, e.event_y, MouseStateOf(e.state));
        } else if ((e.state & kButtonMasks) == 0) {
            OnMouseOver(e.event_x, e.event_y, MouseStateOf(e.state));
        }
        return;
    }
    case XCB_LEAVE_NOTIFY: {
        const auto& e = *reinterpret_cast<const xcb_leave_notify_event_t*>(event);
        if (e.event == mWindow && e.detail != XCB_NOTIFY_DETAIL_INFERIOR) {
            OnMouseOut();
        }
        return;
    }
    case XCB_CLIENT_MESSAGE: {
        // XEmbed's notices (embedded, focus in and out, window activation, modality) need no
        // answer: the window takes the keyboard focus when clicked and passes on the keys it
        // does not use, embedded or not. Other client messages are not for this window.
        return;
    }
    case XCB_KEY_PRESS:
        HandleKeyPress(*reinterpret_cast<const xcb_key_press_event_t*>(event));
        return;
    case XCB_KEY_RELEASE:
        ForwardKey(*reinterpret_cast<const xcb_key_release_event_t*>(event));
        return;
    case XCB_MAPPING_NOTIFY: {
        const auto& e = *reinterpret_cast<const xcb_mapping_notify_event_t*>(event);
        if (e.request == XCB_MAPPING_KEYBOARD) {
            LoadKeyboardMapping();
        }
        return;
    }
    case XCB_CONFIGURE_NOTIFY:
        KeepSize(*reinterpret_cast<const xcb_configure_notify_event_t*>(event));
        return;
    case XCB_DESTROY_NOTIFY: {
        const auto& e = *reinterpret_cast<const xcb_destroy_notify_event_t*>(event);
        if (e.window == mWindow) {
            mWindowGone = true; // with its parent; removed() follows
        }
        return;
    }
    default:
        return;
    }
}

void IGraphicsX11::HandleButtonPress(const xcb_button_press_event_t& e) {
    const int button = e.detail;
    const int x = e.event_x;
    const int y = e.event_y;
    if (button == 4 || button == 5) {
        // A wheel step: buttons 4 and 5 are pressed and released at once, one notch each.
        OnMouseWheel(x, y, MouseStateOf(e.state), button == 4 ? 1 : -1);
        return;
    }
    const uint16_t mask = ButtonMask(button);
    if (mask == 0) {
        return;
    }
    // Keys go to the window that was clicked, as in any other editor.
    xcb_set_input_focus(mConnection, XCB_INPUT_FOCUS_PARENT, mWindow, e.time);
    xcb_flush(mConnection);

    // X has no double click: a second left press soon enough and near enough is one. A third
    // press starts counting again.
    const bool isDouble =
        button == 1 && mLastPressButton == 1 && !mLastPressWasDouble &&
        static_cast<uint32_t>(e.time - mLastPressTime) <= static_cast<uint32_t>(mDoubleClickMs) &&
        Distance(x, mLastPressX) <= kDoubleClickDistance &&
        Distance(y, mLastPressY) <= kDoubleClickDistance;
    mLastPressButton = button;
    mLastPressTime = e.time;
    mLastPressX = x;
    mLastPressY = y;
    mLastPressWasDouble = isDouble;

    const IMouseState state = MouseStateOf(static_cast<uint16_t>(e.state | mask));
    // The server holds the pointer for this window until the last button is released (the
    // press's implicit grab): drags outside the window keep coming here.
    if (isDouble) {
        mCaptured = OnMouseDblClick(x, y, state);
    } else {
        mCaptured = true;
        OnMouseDown(x, y, state);
    }
}

void IGraphicsX11::HandleButtonRelease(const xcb_button_press_event_t& e) {
    const uint16_t mask = ButtonMask(e.detail);
    if (mask == 0) {
        return; // the wheel's releases
    }
    const uint16_t after = static_cast<uint16_t>(e.state & ~mask);
    if ((after & kButtonMasks) == 0) {
        mCaptured = false;
    }
    OnMouseUp(e.event_x, e.event_y, MouseStateOf(after));
}

void IGraphicsX11::HandleKeyPress(const xcb_key_press_event_t& e) {
    IKeyCode code;
    if (X11KeysymToKeyCode(KeysymOf(e.detail), code) && OnKeyDown(e.event_x, e.event_y, code)) {
        return;
    }
    ForwardKey(e);
}

uint32_t IGraphicsX11::HostTopLevelWindow() {
    // Up from the parent: the first window a window manager marked as a client's top-level
    // window, or else the last one below the root.
    xcb_window_t window = mParent;
    xcb_window_t belowRoot = mParent;
    for (int depth = 0; depth < 64 && window != XCB_NONE; ++depth) {
        if (mWmStateAtom != 0) {
            xcb_get_property_reply_t* state = xcb_get_property_reply(
                mConnection,
                xcb_get_property(mConnection, 0, window, mWmStateAtom, XCB_ATOM_ANY, 0, 0),
                nullptr);
            const bool isClient = state != nullptr && state->type != XCB_NONE;
            std::free(state);
            if (isClient) {
                return window;
            }
        }
        xcb_query_tree_reply_t* tree =
            xcb_query_tree_reply(mConnection, xcb_query_tree(mConnection, window), nullptr);
        if (tree == nullptr) {
            break;
        }
        const xcb_window_t parent = tree->parent;
        const xcb_window_t root = tree->root;
        std::free(tree);
        belowRoot = window;
        if (parent == root || parent == XCB_NONE) {
            break;
        }
        window = parent;
    }
    return belowRoot;
}

void IGraphicsX11::ForwardKey(const xcb_key_press_event_t& e) {
    if (mConnection == nullptr || mParent == 0) {
        return;
    }
    const xcb_window_t top = HostTopLevelWindow();
    if (top == XCB_NONE) {
        return;
    }
    xcb_key_press_event_t copy;
    std::memcpy(&copy, &e, sizeof(copy));
    copy.response_type = static_cast<uint8_t>(e.response_type & 0x7f);
    copy.event = top;
    copy.child = XCB_NONE;
    xcb_translate_coordinates_reply_t* at = xcb_translate_coordinates_reply(
        mConnection, xcb_translate_coordinates(mConnection, mWindow, top, e.event_x, e.event_y),
        nullptr);
    if (at != nullptr) {
        copy.event_x = at->dst_x;
        copy.event_y = at->dst_y;
        std::free(at);
    }
    const uint32_t mask =
        copy.response_type == XCB_KEY_PRESS ? XCB_EVENT_MASK_KEY_PRESS : XCB_EVENT_MASK_KEY_RELEASE;
    char bytes[32] = {};
    static_assert(sizeof(copy) <= sizeof(bytes), "a key event fits an event record");
    std::memcpy(bytes, &copy, sizeof(copy));
    xcb_send_event(mConnection, 0, top, mask, bytes);
    xcb_flush(mConnection);
}

} // namespace tidewell
