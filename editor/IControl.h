#pragma once

#include "editor/IGraphicsTypes.h"
#include "plugin/IHeapBuffer.h"
#include "plugin/IHeapText.h"

namespace tidewell {

class IGraphics;
class IPlugBase;

// A secondary parameter binding of a control.
struct ILinkedParam {
    double value;
    int paramIndex;
};

constexpr int kDisplayTextSize = 2 * 32;

class IParamRecord;

// The parameter's current value as the host shows it, then one space and its unit unless the
// value has a text of its own ("70.00 %", "on").
void FormatValueWithUnit(const IParamRecord& param, char* out, int size);

// One element of the editor: holds a normalized value (0..1), optionally bound to a plug-in
// parameter, draws itself and reacts to the mouse events the editor routes to it. Every
// operation runs on the user-interface thread (or the constructing thread while the editor is
// built); values from the audio thread reach controls only through the editor's hand-off.
class IControl {
public:
    // The blend of every control of this editor has weight 1.0.
    IControl(IPlugBase* plugin, const IBounds& rect, int paramIndex, const IBlend& blend);

    IControl(const IControl&) = delete;
    IControl& operator=(const IControl&) = delete;

    // --- Virtual interface, in slot order ---

    virtual ~IControl() = default;
    // Right button: value entry (off on every control of this editor).
    virtual void OnMouseDown(int x, int y, const IMouseState& state);
    virtual void OnMouseUp(int /*x*/, int /*y*/, const IMouseState& /*state*/) {}
    virtual void OnMouseDrag(int /*x*/, int /*y*/, int /*dX*/, int /*dY*/,
                             const IMouseState& /*state*/) {}
    // Back to the default value, when the plug-in ever gave one.
    virtual void OnMouseDblClick(int x, int y, const IMouseState& state);
    virtual void OnMouseWheel(int /*x*/, int /*y*/, const IMouseState& /*state*/, int /*notches*/) {
    }
    virtual bool OnKeyDown(int /*x*/, int /*y*/, IKeyCode /*key*/) { return false; }
    virtual void OnMouseOver(int /*x*/, int /*y*/, const IMouseState& /*state*/) {}
    virtual void OnMouseOut() {}
    virtual bool Draw(IGraphics& graphics) = 0;
    // A value from the plug-in; the first one also becomes the default. Stays dirty for one
    // more paint.
    virtual void SetValueFromPlugin(double value);
    // A value the user chose; informs the plug-in.
    virtual void SetValueFromUser(double value);
    virtual void TakeEnteredText(const char* /*text*/) {}
    virtual void Hide(bool hide);
    // Grayed controls are not hit and draw at weight 0.25.
    virtual void SetGrayed(bool grayed);
    virtual bool HitTest(int x, int y);
    // Clamps the value, marks the control for drawing and, when asked, sends the value to the
    // plug-in (which takes the plug-in lock).
    virtual void MarkDirty(bool informPlugin = true);
    virtual void MarkClean();
    virtual bool IsDirty() { return mDirty; }
    // Kept so that the slots after it stay in place; never called.
    virtual void ReservedSlot19() {}
    virtual void SetLinkedValueFromPlugin(int position, double value);
    // Every timer tick, before the editor collects the dirty controls: a control that shows
    // what no parameter carries takes it here, and marks itself dirty when it changed.
    virtual void OnTimerTick() {}

    // --- Value entry ---

    // Opens value entry for the bound parameter unless prompting is disabled.
    void PromptValueEntry();

    // --- Fields ---

    IPlugBase* Plugin() const { return mPlugin; }
    const IBounds& Rect() const { return mRect; }
    const IBounds& TargetRect() const { return mTargetRect; }
    void SetTargetRect(const IBounds& r) { mTargetRect = r; }
    int ParamIndex() const { return mParamIndex; }
    double Value() const { return mValue; }
    // Sets the value without marking or informing (for subclasses and tests).
    void SetValue(double value) { mValue = value; }
    double DefaultValue() const { return mDefaultValue; }
    void SetClamp(double low, double high) {
        mClampLow = low;
        mClampHigh = high;
    }
    bool IsHidden() const { return mHidden; }
    bool IsGrayed() const { return mGrayed; }
    bool RedrawAgain() const { return mRedrawAgain; }
    bool PromptDisabled() const { return mPromptDisabled; }
    void SetPromptDisabled(bool disabled) { mPromptDisabled = disabled; }
    bool DblClickAsClick() const { return mDblClickAsClick; }
    void SetDblClickAsClick(bool asClick) { mDblClickAsClick = asClick; }
    bool MouseOverWhenGrayed() const { return mMouseOverWhenGrayed; }
    void SetMouseOverWhenGrayed(bool when) { mMouseOverWhenGrayed = when; }
    const IBlend& Blend() const { return mBlend; }
    int EntryMaxChars() const { return mEntryMaxChars; }
    const ITextStyle& TextStyle() const { return mTextStyle; }
    ITextStyle& TextStyle() { return mTextStyle; }
    const char* Tooltip() const { return mTooltip.Get(); }
    bool SetTooltip(const char* text) { return mTooltip.Set(text); }

    // Linked parameters; false when out of memory.
    bool AddLinkedParam(int paramIndex, double value = 0.0);
    int NLinkedParams() const;
    const ILinkedParam* GetLinkedParam(int position) const;

    // Display controls showing the bound parameter's value text and name (borrowed).
    void SetValueDisplay(IControl* display) { mValueDisplay = display; }
    void SetNameDisplay(IControl* display) { mNameDisplay = display; }
    // A display control takes a text; a changed text marks it dirty.
    void SetDisplayText(const char* text);
    const char* DisplayText() const { return mDisplayText; }

protected:
    ILinkedParam* LinkedEntries();
    // Tells the display controls the bound parameter's current text and name.
    void UpdateDisplays();

    int mEntryMaxChars = 7;
    ITextStyle mTextStyle;
    IPlugBase* mPlugin;
    IBounds mRect;
    IBounds mTargetRect;
    int mParamIndex;
    IHeapBuffer mLinkedParams;
    double mValue = 0.0;
    double mDefaultValue = -1.0;
    double mClampLow = 0.0;
    double mClampHigh = 1.0;
    bool mDirty = true;
    bool mHidden = false;
    bool mGrayed = false;
    bool mRedrawAgain = false;
    bool mPromptDisabled = true;
    bool mDblClickAsClick = false;
    bool mMouseOverWhenGrayed = false;
    IBlend mBlend;
    IControl* mValueDisplay = nullptr;
    IControl* mNameDisplay = nullptr;
    IHeapText mTooltip;
    char mDisplayText[kDisplayTextSize] = {};
};

} // namespace tidewell
