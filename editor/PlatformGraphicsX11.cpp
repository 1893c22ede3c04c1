#include "editor/PlatformGraphics.h"

#include <new>

#include "editor/IGraphicsX11.h"

namespace tidewell {

// Linux hosts embed the editor into an X11 window; the display is opened only when they do.
IGraphics* CreatePlatformGraphics(IPlugBase& plug, int width, int height, int framesPerSecond) {
    return new (std::nothrow) IGraphicsX11(&plug, width, height, framesPerSecond);
}

} // namespace tidewell
