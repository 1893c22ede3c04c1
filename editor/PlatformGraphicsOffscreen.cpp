#include "editor/PlatformGraphics.h"

#include <new>

#include "editor/IGraphicsOffscreen.h"

namespace tidewell {

// Platforms without a native window host draw offscreen only: the editor still exists, keeps
// its controls and values and paints, but opens no window.
IGraphics* CreatePlatformGraphics(IPlugBase& plug, int width, int height, int framesPerSecond) {
    return new (std::nothrow) IGraphicsOffscreen(&plug, width, height, framesPerSecond);
}

} // namespace tidewell
