/*
 * Maps a control's normalized value to one frame of an image strip, draws that frame, and steps
 * the value on clicks. Drawing runs from Draw through DrawStripFrame to the graphics object, while
 * a click changes mValue and leaves it to MarkDirty to clamp it and inform the plug-in.
 */
#include "editor/IBitmapControl.h"

#include "editor/IGraphics.h"
#include "editor/ImageFrames.h"

namespace tidewell {

IBounds FrameRect(int x, int y, const IBitmapInfo& image) {
    return IBounds(x, y, x + FrameWidth(image), y + FrameHeight(image));
}

bool DrawStripFrame(IGraphics& graphics, const IBitmapInfo& image, const IBounds& rect,
                    double value, const IBlend& blend) {
    const int offset = FrameOffset(image, FrameForValue(value, image.frameCount));
    const int sourceX = image.framesHorizontal ? offset : 0;
    const int sourceY = image.framesHorizontal ? 0 : offset;
    return graphics.DrawImage(image, rect, sourceX, sourceY, &blend);
}

IBitmapControl::IBitmapControl(IPlugBase* plugin, int x, int y, int paramIndex,
                               const IBitmapInfo& image, int blendMethod)
    : IControl(plugin, FrameRect(x, y, image), paramIndex, IBlend(blendMethod, 1.0f)),
      mImage(image) {}

bool IBitmapControl::Draw(IGraphics& graphics) {
    return DrawStripFrame(graphics, mImage, mRect, mValue, mBlend);
}

ISwitchControl::ISwitchControl(IPlugBase* plugin, int x, int y, int paramIndex,
                               const IBitmapInfo& image)
    : IBitmapControl(plugin, x, y, paramIndex, image, kBlendSourceAlpha) {}

void ISwitchControl::OnMouseDown(int /*x*/, int /*y*/, const IMouseState& /*state*/) {
    const int frames = mImage.frameCount;
    // With 3 frames the step is 0.5, so clicks give 0.5, 1.0, and then 1.5, which wraps to 0. A
    // strip of one frame takes 1.0 to avoid dividing by zero.
    const double step = frames > 1 ? 1.0 / (frames - 1) : 1.0;
    mValue += step;
    // Above 1.001 rather than 1.0, so that rounding in the sum still reaches the last frame.
    if (mValue > 1.001) {
        mValue = 0.0;
    }
    // MarkDirty clamps, so a sum such as 1.0005 is stored as the upper limit.
    MarkDirty(true);
}

void ISwitchControl::OnMouseDblClick(int x, int y, const IMouseState& state) {
    OnMouseDown(x, y, state);
}

} // namespace tidewell
