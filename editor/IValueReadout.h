#pragma once

#include "editor/IBitmapInfo.h"
#include "editor/IGraphicsTypes.h"
#include "plugin/IEditorClock.h"

namespace tidewell {

class IControl;
class IGraphics;
class IPlugBase;

// The label that shows a control's parameter name and value, as the host shows it with its
// unit ("Reverb Depth 70.00 %"), just above the control while the user drags or wheels it, and
// after a short hover. It goes when the pointer leaves the control, or shortly after a gesture
// that ended elsewhere. Drawn from a glyph strip of cells of one size: the label's rounded left
// and right ends, then the printable ASCII characters from space to tilde (anything else shows
// as '?'). The delays are kept on a monotonic clock and checked on each timer tick, so a label is
// due at the first tick after its time whatever the host's tick rate. The editor owns it and
// calls it on the user-interface thread only.
class IValueReadout {
public:
    static constexpr int kHoverDelayMs = 500;
    static constexpr int kLingerMs = 1000;
    static constexpr int kFirstGlyph = 32;
    static constexpr int kLastGlyph = 126;
    // The strip's frames: the two ends and the glyphs.
    static constexpr int kGlyphFrames = 2 + kLastGlyph - kFirstGlyph + 1;
    static constexpr int kTextSize = 96;

    // editorWidth bounds the label; the clock (borrowed; null: the steady clock) times the
    // delays.
    IValueReadout(IPlugBase* plugin, const IBitmapInfo& glyphs, int editorWidth,
                  const IEditorClock* clock = nullptr);

    // --- What the editor reports ---

    // The control under the pointer (null: none) while no button is held.
    void PointerOver(const IControl* control);
    void PointerLeft();
    void GestureBegan(const IControl* control);
    // under: the control under the pointer at the release (null: none).
    void GestureEnded(const IControl* under);
    void Wheeled(const IControl* control);
    // Every timer tick: the delays, and the value text of the parameter shown.
    void Tick();

    // --- Drawing (layout pixels) ---

    // The area to paint again: where the label is and where it was since the last paint.
    bool IsDirty() const { return !mDirtyArea.IsEmpty(); }
    const IBounds& DirtyArea() const { return mDirtyArea; }
    void Draw(IGraphics& graphics) const;
    void MarkClean() { mDirtyArea = IBounds(); }

    bool IsShown() const { return mShownParam >= 0; }
    int ShownParam() const { return mShownParam; }
    const char* Text() const { return mText; }
    const IBounds& Bounds() const { return mBounds; }

private:
    void Show(int paramIndex, const IBounds& anchor);
    void Hide();
    void HideAfter(int milliseconds);
    // The text and place of the label for the parameter shown; marks what changed.
    void Refresh();

    IPlugBase* mPlugin;
    IBitmapInfo mGlyphs;
    int mEditorWidth;
    const IEditorClock& mClock;

    int mShownParam = -1;
    IBounds mAnchor;
    int mHoverParam = -1;
    IBounds mHoverAnchor;
    bool mShowDue = false; // a hover's label, at mShowAtMs
    bool mHideDue = false; // the label's end, at mHideAtMs
    int64_t mShowAtMs = 0;
    int64_t mHideAtMs = 0;
    bool mInGesture = false;

    char mText[kTextSize] = {};
    IBounds mBounds;
    IBounds mDirtyArea;
};

} // namespace tidewell
