#pragma once

namespace tidewell {

class IGraphics;
class IPlugBase;

// Creates the editor's window host for this platform, or null when it cannot be made. The
// plug-in owns the result once it is attached.
IGraphics* CreatePlatformGraphics(IPlugBase& plug, int width, int height, int framesPerSecond);

} // namespace tidewell
