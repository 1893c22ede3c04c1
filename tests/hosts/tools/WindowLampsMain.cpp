// What a host shows of the editor: finds the X11 window a host opened for the plug-in (the
// largest window under the top-level window of the given title), and counts the pixels of its
// tuning display that show a lit first-bank lamp.
//   tidewell-host-window TITLE SCALE   prints "size WxH lamps N"; exit 1 when no such window
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// The display's rectangle in the editor's pixels, and its lit lamp's colour.
constexpr int kDisplayLeft = 20, kDisplayTop = 128, kDisplayWidth = 624, kDisplayHeight = 108;
constexpr int kLampRed = 38, kLampGreen = 206, kLampBlue = 196, kLampTolerance = 24;

Window FindTitled(Display* display, Window window, const char* title) {
    char* name = nullptr;
    if (XFetchName(display, window, &name) != 0 && name != nullptr) {
        const bool match = std::strcmp(name, title) == 0;
        XFree(name);
        if (match) {
            return window;
        }
    }
    Window root, parent, *children = nullptr;
    unsigned count = 0;
    Window found = 0;
    if (XQueryTree(display, window, &root, &parent, &children, &count) != 0) {
        for (unsigned i = 0; i < count && found == 0; ++i) {
            found = FindTitled(display, children[i], title);
        }
        XFree(children);
    }
    return found;
}

// The largest mapped window below window (the plug-in's editor fills its socket).
void FindLargest(Display* display, Window window, Window& best, long& bestArea) {
    Window root, parent, *children = nullptr;
    unsigned count = 0;
    if (XQueryTree(display, window, &root, &parent, &children, &count) == 0) {
        return;
    }
    for (unsigned i = 0; i < count; ++i) {
        XWindowAttributes a;
        if (XGetWindowAttributes(display, children[i], &a) != 0 && a.map_state == IsViewable) {
            const long area = static_cast<long>(a.width) * a.height;
            if (area > bestArea) {
                best = children[i];
                bestArea = area;
            }
        }
        FindLargest(display, children[i], best, bestArea);
    }
    XFree(children);
}

bool IsLitLamp(unsigned long pixel, const XImage* image) {
    auto channel = [pixel](unsigned long mask) {
        int shift = 0;
        while (mask != 0 && (mask & 1) == 0) {
            mask >>= 1;
            ++shift;
        }
        return static_cast<int>((pixel >> shift) & mask);
    };
    return std::abs(channel(image->red_mask) - kLampRed) <= kLampTolerance &&
           std::abs(channel(image->green_mask) - kLampGreen) <= kLampTolerance &&
           std::abs(channel(image->blue_mask) - kLampBlue) <= kLampTolerance;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s TITLE SCALE\n", argv[0]);
        return 2;
    }
    const int scale = std::atoi(argv[2]);
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr || scale < 1) {
        std::fprintf(stderr, "no X display, or a bad scale\n");
        return 1;
    }
    const Window top = FindTitled(display, DefaultRootWindow(display), argv[1]);
    Window editor = 0;
    long area = 0;
    if (top != 0) {
        FindLargest(display, top, editor, area);
    }
    XWindowAttributes a;
    if (editor == 0 || XGetWindowAttributes(display, editor, &a) == 0) {
        std::fprintf(stderr, "no window titled \"%s\" with a window inside\n", argv[1]);
        return 1;
    }
    long lamps = 0;
    XImage* image = XGetImage(display, editor, 0, 0, a.width, a.height, AllPlanes, ZPixmap);
    if (image != nullptr) {
        for (int y = kDisplayTop * scale; y < (kDisplayTop + kDisplayHeight) * scale; ++y) {
            for (int x = kDisplayLeft * scale; x < (kDisplayLeft + kDisplayWidth) * scale; ++x) {
                if (x < a.width && y < a.height && IsLitLamp(XGetPixel(image, x, y), image)) {
                    ++lamps;
                }
            }
        }
        XDestroyImage(image);
    }
    std::printf("size %dx%d lamps %ld\n", a.width, a.height, lamps);
    XCloseDisplay(display);
    return image != nullptr ? 0 : 1;
}
