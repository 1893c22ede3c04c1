#pragma once

#include "editor/IBitmapInfo.h"
#include "editor/IControl.h"

namespace tidewell {

// Draws the frame of an image strip that its value selects; its rectangle is one frame at
// (x, y).
class IBitmapControl : public IControl {
public:
    IBitmapControl(IPlugBase* plugin, int x, int y, int paramIndex, const IBitmapInfo& image,
                   int blendMethod = kBlendSourceAlpha);

    bool Draw(IGraphics& graphics) override;

    const IBitmapInfo& Image() const { return mImage; }

protected:
    IBitmapInfo mImage;
};

// A multi-state switch: every click steps to the next frame, wrapping from the last to the
// first.
class ISwitchControl : public IBitmapControl {
public:
    ISwitchControl(IPlugBase* plugin, int x, int y, int paramIndex, const IBitmapInfo& image);

    void OnMouseDown(int x, int y, const IMouseState& state) override;
    // A double click advances one more step.
    void OnMouseDblClick(int x, int y, const IMouseState& state) override;
};

// The rectangle of one frame of the strip with its top left corner at (x, y).
IBounds FrameRect(int x, int y, const IBitmapInfo& image);

// Draws the frame of the strip that shows value into rect.
bool DrawStripFrame(IGraphics& graphics, const IBitmapInfo& image, const IBounds& rect,
                    double value, const IBlend& blend);

} // namespace tidewell
