/*
 * Adds pointer travel and wheel notches to a control's value and draws that value as a frame of an
 * image strip. Both handlers change mValue in place and then call MarkDirty(true), while Draw only
 * reads it. The strip knob gets its rectangle from FrameRect, and drags are scaled by that
 * rectangle's size.
 */
#include "editor/IKnobControl.h"

#include "editor/IBitmapControl.h"

namespace tidewell {

IKnobControl::IKnobControl(IPlugBase* plugin, const IBounds& rect, int paramIndex, int direction,
                           double gearing)
    : IControl(plugin, rect, paramIndex, IBlend(kBlendSourceAlpha, 1.0f)), mDirection(direction),
      mGearing(gearing) {}

// On a control 40 high at gearing 4, dragging up by 16 adds -16 / -40 / 4 = 0.1; with shift the
// gearing is 40 and the step 0.01.
void IKnobControl::OnMouseDrag(int /*x*/, int /*y*/, int dX, int dY, const IMouseState& state) {
    double gearing = mGearing;
    if (state.ctrl || state.shift) {
        gearing *= 10.0;
    }
    if (mDirection == kKnobVertical) {
        // Divided by the negative height: moving up raises the value.
        mValue += static_cast<double>(dY) / (mRect.top - mRect.bottom) / gearing;
    } else {
        mValue += static_cast<double>(dX) / (mRect.right - mRect.left) / gearing;
    }
    MarkDirty(true);
}

void IKnobControl::OnMouseWheel(int /*x*/, int /*y*/, const IMouseState& state, int notches) {
    mValue += notches * (state.ctrl || state.shift ? 0.001 : 0.01);
    MarkDirty(true);
}

IKnobMultiControl::IKnobMultiControl(IPlugBase* plugin, int x, int y, int paramIndex,
                                     const IBitmapInfo& image, int direction, double gearing)
    : IKnobControl(plugin, FrameRect(x, y, image), paramIndex, direction, gearing), mImage(image) {}

bool IKnobMultiControl::Draw(IGraphics& graphics) {
    return DrawStripFrame(graphics, mImage, mRect, mValue, mBlend);
}

} // namespace tidewell
