#include "editor/PlatformGraphics.h"

#include "editor/IGraphicsWin.h"

#include <new>

namespace tidewell {

// Windows editors open a real child window in the host's HWND; images and the window class
// come from the plug-in DLL that holds this code.
IGraphics* CreatePlatformGraphics(IPlugBase& plug, int width, int height, int framesPerSecond) {
    return new (std::nothrow) IGraphicsWin(&plug, width, height, framesPerSecond);
}

} // namespace tidewell
