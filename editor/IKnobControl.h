#pragma once

#include "editor/IBitmapInfo.h"
#include "editor/IControl.h"

namespace tidewell {

enum IKnobDirection : int { kKnobVertical = 0, kKnobHorizontal = 1 };

// Turns mouse drags (vertical, or horizontal for any direction but 0) and the wheel into value
// changes. gearing: how many control heights (or widths) of travel sweep the whole range. The
// value a drag or the wheel lands on is one the bound parameter displays exactly (45.63 %, not
// 45.625 %); a drag keeps its own unrounded position, so that fine drags still add up.
class IKnobControl : public IControl {
public:
    IKnobControl(IPlugBase* plugin, const IBounds& rect, int paramIndex,
                 int direction = kKnobVertical, double gearing = 4.0);

    // Ctrl or shift gears down ten times.
    void OnMouseDrag(int x, int y, int dX, int dY, const IMouseState& state) override;
    // 0.01 per notch, 0.001 with ctrl or shift; at least one displayed step.
    void OnMouseWheel(int x, int y, const IMouseState& state, int notches) override;

    int Direction() const { return mDirection; }
    double Gearing() const { return mGearing; }

protected:
    // The value shown for normalized, as the bound parameter displays it (unchanged unbound).
    double AsShown(double normalized) const;

    int mDirection;
    double mGearing;

private:
    double Clamped(double normalized) const;

    // The drag's unrounded position, and the value it last set: a value changed since (by
    // the host, a reset) starts the next drag step from there.
    double mDragPosition = 0.0;
    double mDragValue = -1.0;
};

// A knob drawn as the frame of an image strip that its value selects.
class IKnobMultiControl : public IKnobControl {
public:
    IKnobMultiControl(IPlugBase* plugin, int x, int y, int paramIndex, const IBitmapInfo& image,
                      int direction = kKnobVertical, double gearing = 4.0);

    bool Draw(IGraphics& graphics) override;

    const IBitmapInfo& Image() const { return mImage; }

private:
    IBitmapInfo mImage;
};

} // namespace tidewell
