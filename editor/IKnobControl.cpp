/*
 * Turns drag distance and wheel notches into a normalized value, clamps it to the control's limits
 * and rounds it to what the bound parameter displays. A drag accumulates in a separate unrounded
 * position, while the wheel starts from the current value. The strip-drawn knob adds only its
 * painting.
 */
#include "editor/IKnobControl.h"

#include "editor/IBitmapControl.h"
#include "plugin/IPlugBase.h"

namespace tidewell {

IKnobControl::IKnobControl(IPlugBase* plugin, const IBounds& rect, int paramIndex, int direction,
                           double gearing)
    : IControl(plugin, rect, paramIndex, IBlend(kBlendSourceAlpha, 1.0f)), mDirection(direction),
      mGearing(gearing) {}

void IKnobControl::OnMouseDrag(int /*x*/, int /*y*/, int dX, int dY, const IMouseState& state) {
    double gearing = mGearing;
    if (state.ctrl || state.shift) {
        // With a gearing of 4, a control 100 pixels high needs 400 pixels of travel for the whole
        // range, or 4000 with ctrl or shift held.
        gearing *= 10.0;
    }
    if (mValue != mDragValue) {
        mDragPosition = mValue;
    }
    if (mDirection == kKnobVertical) {
        // Divided by the negative height: moving up raises the value.
        mDragPosition += static_cast<double>(dY) / (mRect.top - mRect.bottom) / gearing;
    } else {
        mDragPosition += static_cast<double>(dX) / (mRect.right - mRect.left) / gearing;
    }
    // The clamped position is what carries over, so travel past a limit is not stored up and
    // reversing the drag takes effect at once.
    mDragPosition = Clamped(mDragPosition);
    mValue = AsShown(mDragPosition);
    MarkDirty(true);
    mDragValue = mValue;
}

void IKnobControl::OnMouseWheel(int /*x*/, int /*y*/, const IMouseState& state, int notches) {
    const double before = mValue;
    mValue = AsShown(Clamped(mValue + notches * (state.ctrl || state.shift ? 0.001 : 0.01)));
    const IParamRecord* param = mPlugin != nullptr ? mPlugin->GetParam(mParamIndex) : nullptr;
    // Compared with the rounded old value, because the stored one may lie between two displayed
    // steps. This fallback moves one step however many notches arrived.
    if (param != nullptr && notches != 0 && mValue == AsShown(before)) {
        // Where a curve packs the displayed steps closer than a notch (near the bottom of a
        // squared range) the notch moves by one displayed step.
        const double shown = param->PlainFromNormalized(AsShown(before));
        const double step = notches > 0 ? param->ShownStep() : -param->ShownStep();
        mValue = Clamped(AsShown(param->ToNormalized(shown + step)));
    }
    MarkDirty(true);
}

double IKnobControl::AsShown(double normalized) const {
    const IParamRecord* param = mPlugin != nullptr ? mPlugin->GetParam(mParamIndex) : nullptr;
    return param != nullptr ? param->NormalizedAsShown(normalized) : normalized;
}

double IKnobControl::Clamped(double normalized) const {
    // NaN fails both comparisons and so comes out as mClampHigh.
    if (normalized < mClampLow) {
        return mClampLow;
    }
    return normalized < mClampHigh ? normalized : mClampHigh;
}

IKnobMultiControl::IKnobMultiControl(IPlugBase* plugin, int x, int y, int paramIndex,
                                     const IBitmapInfo& image, int direction, double gearing)
    : IKnobControl(plugin, FrameRect(x, y, image), paramIndex, direction, gearing), mImage(image) {}

bool IKnobMultiControl::Draw(IGraphics& graphics) {
    return DrawStripFrame(graphics, mImage, mRect, mValue, mBlend);
}

} // namespace tidewell
