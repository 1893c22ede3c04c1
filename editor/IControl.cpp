/*
 * Keeps a control's value in step with its plug-in parameter and tracks when the control needs
 * drawing. Values arrive from the plug-in or from the user, and both ways end in MarkDirty, which
 * clamps, marks and, for user changes, sends the value on and refreshes the linked display
 * controls. Painting answers with MarkClean, which may leave the control dirty for one more round.
 */
#include "editor/IControl.h"

#include "editor/IGraphics.h"
#include "plugin/IPlugBase.h"
#include "plugin/SafeConvert.h"

#include <cstdio>
#include <cstring>

namespace tidewell {

IControl::IControl(IPlugBase* plugin, const IBounds& rect, int paramIndex, const IBlend& blend)
    : mPlugin(plugin), mRect(rect), mTargetRect(rect), mParamIndex(paramIndex), mLinkedParams(256),
      mBlend(blend), mTooltip("") {}

void IControl::OnMouseDown(int /*x*/, int /*y*/, const IMouseState& state) {
    if (state.right) {
        PromptValueEntry();
    }
}

void IControl::OnMouseDblClick(int /*x*/, int /*y*/, const IMouseState& /*state*/) {
    // The default starts at -1.0, so a negative one means that the plug-in has not sent a value
    // yet.
    if (mDefaultValue >= 0.0) {
        mValue = mDefaultValue;
        MarkDirty(true);
    }
}

void IControl::SetValueFromPlugin(double value) {
    // The first value becomes both default and current value. The comparison below then finds them
    // equal and does not mark the control, which is dirty from construction.
    if (mDefaultValue < 0.0) {
        mDefaultValue = value;
        mValue = value;
    }
    if (mValue != value) {
        mValue = value;
        // Not informing the plug-in keeps its own value from being sent back to it.
        MarkDirty(false);
        mRedrawAgain = true;
    }
}

void IControl::SetValueFromUser(double value) {
    // The comparison comes before the clamp: 1.2 on a control at 1.0 still informs the plug-in,
    // with 1.0.
    if (mValue != value) {
        mValue = value;
        MarkDirty(true);
        mRedrawAgain = true;
    }
}

void IControl::Hide(bool hide) {
    mHidden = hide;
    mRedrawAgain = true;
    MarkDirty(false);
}

void IControl::SetGrayed(bool grayed) {
    mGrayed = grayed;
    mBlend.weight = grayed ? 0.25f : 1.0f;
    MarkDirty(false);
}

// The right and bottom edges are outside, so a point on the border of two adjoining targets hits
// one of them.
bool IControl::HitTest(int x, int y) {
    if (mTargetRect.IsEmpty()) {
        return false;
    }
    return x >= mTargetRect.left && x < mTargetRect.right && y >= mTargetRect.top &&
           y < mTargetRect.bottom;
}

void IControl::MarkDirty(bool informPlugin) {
    if (mClampLow > mValue) {
        mValue = mClampLow;
    } else {
        // Written as min(high, value) so that a NaN becomes the upper limit.
        mValue = mValue < mClampHigh ? mValue : mClampHigh;
    }
    mDirty = true;
    if (informPlugin && mPlugin != nullptr && mParamIndex >= 0) {
        mPlugin->SetParamFromEditor(mParamIndex, mValue);
        // The displays read the parameter record, so they are refreshed after the value has been
        // sent.
        UpdateDisplays();
    }
}

void IControl::MarkClean() {
    // A requested second redraw becomes the new dirty state: the first call leaves the control
    // dirty, the next one clears it.
    mDirty = mRedrawAgain;
    mRedrawAgain = false;
}

void IControl::SetLinkedValueFromPlugin(int position, double value) {
    if (position < 0 || position >= NLinkedParams()) {
        return;
    }
    ILinkedParam& entry = LinkedEntries()[position];
    if (entry.value != value) {
        entry.value = value;
        MarkDirty(false);
        mRedrawAgain = true;
    }
}

void IControl::PromptValueEntry() {
    if (mParamIndex < 0 || mPromptDisabled || mPlugin == nullptr) {
        return;
    }
    IParamRecord* param = mPlugin->GetParam(mParamIndex);
    IGraphics* graphics = dynamic_cast<IGraphics*>(mPlugin->GetEditor());
    if (param == nullptr || graphics == nullptr) {
        return;
    }
    IBounds area = mRect;
    // A parameter without display texts gets a 40 by 16 box in the middle of the control: one
    // spanning 100 to 160 across has its centre at 130 and the box from 110 to 150. Otherwise the
    // whole rectangle is used.
    if (param->NDisplayTexts() == 0) {
        const int cx = static_cast<int>(static_cast<float>(mRect.left + mRect.right) * 0.5f);
        const int cy = static_cast<int>(static_cast<float>(mRect.top + mRect.bottom) * 0.5f);
        area = IBounds(cx - 20, cy - 8, cx + 20, cy + 8);
    }
    graphics->PromptParamValue(this, param, area);
    mRedrawAgain = true;
}

bool IControl::AddLinkedParam(int paramIndex, double value) {
    const int count = NLinkedParams();
    mLinkedParams.SetUsedSize((count + 1) * static_cast<int>(sizeof(ILinkedParam)));
    // The size is read back to learn whether the buffer grew; if not, nothing is written.
    if (NLinkedParams() != count + 1) {
        return false;
    }
    LinkedEntries()[count] = {value, paramIndex};
    return true;
}

int IControl::NLinkedParams() const {
    return mLinkedParams.Size() / static_cast<int>(sizeof(ILinkedParam));
}

const ILinkedParam* IControl::GetLinkedParam(int position) const {
    if (position < 0 || position >= NLinkedParams()) {
        return nullptr;
    }
    return static_cast<const ILinkedParam*>(mLinkedParams.Data()) + position;
}

ILinkedParam* IControl::LinkedEntries() {
    return static_cast<ILinkedParam*>(mLinkedParams.Data());
}

void IControl::SetDisplayText(const char* text) {
    const char* t = text != nullptr ? text : "";
    // The comparison covers the 63 characters the buffer can hold beside its NUL, so a difference
    // further on does not cause a redraw.
    if (std::strncmp(mDisplayText, t, sizeof(mDisplayText) - 1) != 0) {
        std::snprintf(mDisplayText, sizeof(mDisplayText), "%s", t);
        MarkDirty(false);
    }
}

void FormatValueWithUnit(const IParamRecord& param, char* out, int size) {
    char current[kParamTextSize];
    param.FormatCurrent(current);
    // An empty display text means that the value is shown as a number and needs its unit.
    const bool hasDisplayText = param.FindDisplayText(TruncToInt(param.Value()))[0] != '\0';
    if (hasDisplayText) {
        std::snprintf(out, static_cast<size_t>(size), "%s", current);
    } else {
        std::snprintf(out, static_cast<size_t>(size), "%s %s", current, param.Label());
    }
}

// Needs a plug-in; MarkDirty tests for one before calling.
void IControl::UpdateDisplays() {
    const IParamRecord* param = mPlugin->GetParam(mParamIndex);
    if (param == nullptr) {
        return;
    }
    if (mValueDisplay != nullptr) {
        char text[kDisplayTextSize];
        FormatValueWithUnit(*param, text, sizeof(text));
        mValueDisplay->SetDisplayText(text);
    }
    if (mNameDisplay != nullptr) {
        mNameDisplay->SetDisplayText(param->Name());
    }
}

} // namespace tidewell
