// Mouse and key routing of IGraphics.
#include "editor/IGraphics.h"

#include "plugin/IPlugBase.h"

namespace tidewell {

namespace {

constexpr int kApiVst3 = 1;

} // namespace

int IGraphics::FindHit(int x, int y) {
    for (int i = mControls.GetSize() - 1; i >= 0; --i) {
        IControl* control = mControls.Get(i);
        if (!control->IsHidden() && !control->IsGrayed() && control->HitTest(x, y)) {
            return i;
        }
    }
    return -1;
}

void IGraphics::ResetGesture() {
    mLastMouseX = -1;
    mLastMouseY = -1;
    mCaptureIndex = -1;
    // The release of a gesture cut short never comes; the host still hears its end.
    EndHostGesture();
}

void IGraphics::BeginHostGesture(int paramIndex) {
    EndHostGesture();
    if (mPlugin != nullptr && paramIndex >= 0) {
        mGestureParam = paramIndex;
        mPlugin->BeginParamGesture(paramIndex);
        if (mGestureListener != nullptr) {
            mGestureListener->OnEditorGestureBegan(paramIndex);
        }
    }
}

void IGraphics::EndHostGesture() {
    if (mGestureParam < 0) {
        return;
    }
    const int paramIndex = mGestureParam;
    mGestureParam = -1;
    mPlugin->EndParamGesture(paramIndex);
    if (mGestureListener != nullptr) {
        mGestureListener->OnEditorGestureEnded(paramIndex);
    }
}

void IGraphics::OnMouseDown(int windowX, int windowY, const IMouseState& state) {
    const int x = ToLayout(windowX);
    const int y = ToLayout(windowY);
    // Host values handed over since the last tick go first, so that a user change starts
    // from them and is not undone when the tick applies them later.
    ApplyPendingParams();
    ResetGesture();
    const int hit = FindHit(x, y);
    if (hit < 0) {
        return;
    }
    mCaptureIndex = hit;
    mLastMouseX = x;
    mLastMouseY = y;
    IControl* control = mControls.Get(hit);
    const int param = control->ParamIndex();
    if (mPlugin != nullptr && mPlugin->ApiKind() == kApiVst3 && state.right) {
        if (param >= 0) {
            // The host's own menu for the parameter replaces the press.
            ResetGesture();
            mPlugin->ShowHostParamMenu(param, windowX, windowY);
            return;
        }
    } else {
        BeginHostGesture(param);
        if (mReadout != nullptr) {
            mReadout->GestureBegan(control);
        }
    }
    control->OnMouseDown(x, y, state);
}

void IGraphics::OnMouseUp(int windowX, int windowY, const IMouseState& state) {
    const int x = ToLayout(windowX);
    const int y = ToLayout(windowY);
    // Host values handed over since the last tick go first, so that a user change starts
    // from them and is not undone when the tick applies them later.
    ApplyPendingParams();
    const int target = mCaptureIndex >= 0 ? mCaptureIndex : FindHit(x, y);
    IControl* control = mControls.Get(target);
    if (control != nullptr) {
        control->OnMouseUp(x, y, state);
    }
    // Ends the gesture the press began, if it began one (a press that asked for the host's
    // menu did not).
    ResetGesture();
    if (mReadout != nullptr) {
        mReadout->GestureEnded(mControls.Get(FindHit(x, y)));
    }
}

void IGraphics::OnMouseDrag(int windowX, int windowY, const IMouseState& state) {
    const int x = ToLayout(windowX);
    const int y = ToLayout(windowY);
    // Host values handed over since the last tick go first, so that a user change starts
    // from them and is not undone when the tick applies them later.
    ApplyPendingParams();
    IControl* control = mControls.Get(mCaptureIndex);
    if (mCaptureIndex < 0 || control == nullptr) {
        return;
    }
    const int dX = x - mLastMouseX;
    const int dY = y - mLastMouseY;
    if (dX == 0 && dY == 0) {
        return;
    }
    mLastMouseX = x;
    mLastMouseY = y;
    control->OnMouseDrag(x, y, dX, dY, state);
}

bool IGraphics::OnMouseDblClick(int windowX, int windowY, const IMouseState& state) {
    const int x = ToLayout(windowX);
    const int y = ToLayout(windowY);
    // Host values handed over since the last tick go first, so that a user change starts
    // from them and is not undone when the tick applies them later.
    ApplyPendingParams();
    ResetGesture();
    const int hit = FindHit(x, y);
    if (hit < 0) {
        return false;
    }
    IControl* control = mControls.Get(hit);
    if (control->DblClickAsClick()) {
        // A press: its gesture lasts until the release.
        mCaptureIndex = hit;
        mLastMouseX = x;
        mLastMouseY = y;
        BeginHostGesture(control->ParamIndex());
        control->OnMouseDown(x, y, state);
        return true;
    }
    // A gesture of its own (a knob's reset is one edit); the release that follows has none
    // to end.
    BeginHostGesture(control->ParamIndex());
    control->OnMouseDblClick(x, y, state);
    EndHostGesture();
    return false;
}

void IGraphics::OnMouseWheel(int windowX, int windowY, const IMouseState& state, int notches) {
    const int x = ToLayout(windowX);
    const int y = ToLayout(windowY);
    // Host values handed over since the last tick go first, so that a user change starts
    // from them and is not undone when the tick applies them later.
    ApplyPendingParams();
    const int target = mCaptureIndex >= 0 ? mCaptureIndex : FindHit(x, y);
    IControl* control = mControls.Get(target);
    if (control == nullptr) {
        return;
    }
    // Inside a drag's gesture the notches belong to it; otherwise they are one of their own.
    const bool ownGesture = mGestureParam < 0;
    if (ownGesture) {
        BeginHostGesture(control->ParamIndex());
    }
    control->OnMouseWheel(x, y, state, notches);
    if (ownGesture) {
        EndHostGesture();
    }
    if (mReadout != nullptr) {
        mReadout->Wheeled(control);
    }
}

bool IGraphics::OnMouseOver(int windowX, int windowY, const IMouseState& state) {
    const int x = ToLayout(windowX);
    const int y = ToLayout(windowY);
    if (mReadout != nullptr && mCaptureIndex < 0) {
        mReadout->PointerOver(mControls.Get(FindHit(x, y)));
    }
    // The readout needs to hear when the pointer leaves, hover tracking or not.
    if (!mHandleMouseOver) {
        return mReadout != nullptr;
    }
    int target = mCaptureIndex;
    if (target < 0) {
        for (int i = mControls.GetSize() - 1; i >= 0; --i) {
            IControl* control = mControls.Get(i);
            if (!control->IsHidden() && control->HitTest(x, y) &&
                (!control->IsGrayed() || control->MouseOverWhenGrayed())) {
                target = i;
                break;
            }
        }
    }
    IControl* control = mControls.Get(target);
    if (control == nullptr) {
        return true;
    }
    mLastMouseX = x;
    mLastMouseY = y;
    control->OnMouseOver(x, y, state);
    if (mMouseOverIndex >= 0 && mMouseOverIndex != target) {
        IControl* previous = mControls.Get(mMouseOverIndex);
        if (previous != nullptr) {
            previous->OnMouseOut();
        }
    }
    mMouseOverIndex = target;
    return true;
}

void IGraphics::OnMouseOut() {
    if (mReadout != nullptr) {
        mReadout->PointerLeft();
    }
    for (int i = 0; i < mControls.GetSize(); ++i) {
        mControls.Get(i)->OnMouseOut();
    }
    mMouseOverIndex = -1;
}

bool IGraphics::OnKeyDown(int windowX, int windowY, IKeyCode key) {
    const int x = ToLayout(windowX);
    const int y = ToLayout(windowY);
    // Host values handed over since the last tick go first, so that a user change starts
    // from them and is not undone when the tick applies them later.
    ApplyPendingParams();
    const int target = mCaptureIndex >= 0 ? mCaptureIndex : FindHit(x, y);
    IControl* control = mControls.Get(target);
    // The background never takes keys.
    if (target > 0 && control != nullptr) {
        return control->OnKeyDown(x, y, key);
    }
    return mKeyCatcher != nullptr && mKeyCatcher->OnKeyDown(x, y, key);
}

} // namespace tidewell
