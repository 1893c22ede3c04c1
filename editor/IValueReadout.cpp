/*
 * Decides when the parameter label appears and keeps its text, place and repaint area current.
 * Pointer, gesture and wheel reports either show or hide the label directly or set a deadline that
 * Tick compares with the clock. Showing and ticking both go through Refresh, which formats the
 * parameter, fits the text to the editor and records the area to repaint. Draw only reads that
 * state. While a gesture runs, hover and wheel reports leave the label alone.
 */
#include "editor/IValueReadout.h"

#include "editor/IControl.h"
#include "editor/IGraphics.h"
#include "editor/ImageFrames.h"
#include "plugin/IPlugBase.h"

#include <cstdio>
#include <cstring>

namespace tidewell {

namespace {

constexpr int kLeftEndFrame = 0;
constexpr int kRightEndFrame = 1;
constexpr int kGap = 2; // between the label and the control

int ParamOf(const IControl* control) {
    return control != nullptr ? control->ParamIndex() : -1;
}

} // namespace

// mClock is a reference, so a clock passed in must outlive this object.
IValueReadout::IValueReadout(IPlugBase* plugin, const IBitmapInfo& glyphs, int editorWidth,
                             const IEditorClock* clock)
    : mPlugin(plugin), mGlyphs(glyphs), mEditorWidth(editorWidth),
      mClock(clock != nullptr ? *clock : SteadyEditorClock()) {}

void IValueReadout::PointerOver(const IControl* control) {
    const int param = ParamOf(control);
    // Movement within one control ends here, so it does not restart a hover delay already running.
    if (param == mHoverParam) {
        return;
    }
    mHoverParam = param;
    mHoverAnchor = control != nullptr ? control->Rect() : IBounds();
    if (mInGesture) {
        return;
    }
    mShowDue = false;
    if (param >= 0 && param == mShownParam) {
        mHideDue = false; // back over the control shown: it stays
        return;
    }
    // Moving to another control drops the old label at once, and with it any pending linger.
    Hide();
    if (param >= 0) {
        mShowDue = true;
        mShowAtMs = mClock.NowMs() + kHoverDelayMs;
    }
}

void IValueReadout::PointerLeft() {
    mHoverParam = -1;
    mShowDue = false;
    if (!mInGesture) {
        Hide();
    }
}

void IValueReadout::GestureBegan(const IControl* control) {
    const int param = ParamOf(control);
    // Without a bound parameter no gesture starts here, and the matching GestureEnded then does
    // nothing.
    if (param < 0) {
        return;
    }
    mInGesture = true;
    mShowDue = false;
    mHideDue = false;
    Show(param, control->Rect());
}

void IValueReadout::GestureEnded(const IControl* under) {
    if (!mInGesture) {
        return;
    }
    mInGesture = false;
    mHoverParam = ParamOf(under);
    mHoverAnchor = under != nullptr ? under->Rect() : IBounds();
    // Released over the control: the label stays as a hover's would.
    if (mHoverParam != mShownParam) {
        HideAfter(kLingerMs);
    }
}

void IValueReadout::Wheeled(const IControl* control) {
    const int param = ParamOf(control);
    if (param < 0 || mInGesture) {
        return;
    }
    mShowDue = false;
    Show(param, control->Rect());
    // Cancels a linger left by an earlier notch. Off the hovered control it is set again below, so
    // each notch restarts the full delay.
    mHideDue = false;
    if (param != mHoverParam) {
        HideAfter(kLingerMs);
    }
}

void IValueReadout::Tick() {
    const int64_t now = mClock.NowMs();
    if (mShowDue && now >= mShowAtMs) {
        mShowDue = false;
        if (mHoverParam >= 0) {
            Show(mHoverParam, mHoverAnchor);
        }
    }
    if (mHideDue && now >= mHideAtMs) {
        Hide();
    }
    // Refreshing on each tick lets the label follow value changes that did not come from the
    // pointer, such as automation.
    if (IsShown()) {
        Refresh();
    }
}

void IValueReadout::Show(int paramIndex, const IBounds& anchor) {
    mShownParam = paramIndex;
    mAnchor = anchor;
    Refresh();
}

void IValueReadout::HideAfter(int milliseconds) {
    mHideDue = true;
    mHideAtMs = mClock.NowMs() + milliseconds;
}

void IValueReadout::Hide() {
    mHideDue = false;
    if (!IsShown()) {
        return;
    }
    // The old bounds must be recorded before they are cleared, or the label's last pixels would
    // never be marked for repainting.
    mDirtyArea.Accumulate(mBounds);
    mShownParam = -1;
    mText[0] = '\0';
    mBounds = IBounds();
}

void IValueReadout::Refresh() {
    const IParamRecord* param = mPlugin != nullptr ? mPlugin->GetParam(mShownParam) : nullptr;
    if (param == nullptr) {
        Hide();
        return;
    }
    char value[kDisplayTextSize];
    FormatValueWithUnit(*param, value, sizeof(value));
    char text[kTextSize];
    std::snprintf(text, sizeof(text), "%s %s", param->Name(), value);
    int length = static_cast<int>(std::strlen(text));
    while (length > 0 && text[length - 1] == ' ') {
        --length; // a parameter without a unit
    }

    const int cellWidth = FrameWidth(mGlyphs);
    const int cellHeight = FrameHeight(mGlyphs);
    // As many characters as the editor's width holds, between the two ends.
    const int room = cellWidth > 0 ? mEditorWidth / cellWidth - 2 : 0;
    length = length < room ? length : (room > 0 ? room : 0);
    text[length] = '\0';

    const int width = (length + 2) * cellWidth;
    // Centred over the anchor: for 100 to 140 and five characters in cells 8 wide, the width is 56
    // and left is 92. The left edge is clamped last, so it wins when the label is wider than the
    // editor.
    int left = (mAnchor.left + mAnchor.right - width) / 2;
    left = left + width > mEditorWidth ? mEditorWidth - width : left;
    left = left < 0 ? 0 : left;
    int top = mAnchor.top - kGap - cellHeight;
    top = top < 0 ? 0 : top;
    const IBounds bounds(left, top, left + width, top + cellHeight);
    // Tick comes here repeatedly, so an unchanged label must not mark anything dirty. On a change
    // both areas count, since a shorter label uncovers pixels of the longer one.
    if (bounds != mBounds || std::strcmp(text, mText) != 0) {
        mDirtyArea.Accumulate(mBounds);
        mDirtyArea.Accumulate(bounds);
        mBounds = bounds;
        std::snprintf(mText, sizeof(mText), "%s", text);
    }
}

void IValueReadout::Draw(IGraphics& graphics) const {
    if (!IsShown()) {
        return;
    }
    const int cellWidth = FrameWidth(mGlyphs);
    const int cellHeight = FrameHeight(mGlyphs);
    const int length = static_cast<int>(std::strlen(mText));
    const IBlend blend(kBlendSourceAlpha, 1.0f);
    for (int i = 0; i < length + 2; ++i) {
        int frame = kRightEndFrame;
        if (i == 0) {
            frame = kLeftEndFrame;
        } else if (i <= length) {
            // Without the unsigned cast, bytes above 127 could turn negative. Each byte is one
            // cell, so a multi-byte character shows as several question marks.
            const int c = static_cast<unsigned char>(mText[i - 1]);
            // Glyph frames follow the two ends: 'A' (65) gives 2 + 65 - 32 = 35, counted from 0.
            // FrameOffset counts from 1, hence the frame + 1 below.
            frame = 2 + (c >= kFirstGlyph && c <= kLastGlyph ? c : '?') - kFirstGlyph;
        }
        const int x = mBounds.left + i * cellWidth;
        const IBounds cell(x, mBounds.top, x + cellWidth, mBounds.top + cellHeight);
        graphics.DrawImage(mGlyphs, cell, 0, FrameOffset(mGlyphs, frame + 1), &blend);
    }
}

} // namespace tidewell
