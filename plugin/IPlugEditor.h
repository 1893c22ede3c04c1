#pragma once

namespace tidewell {

class IEditorEventLoop;

// Hears the start and the end of each edit the user makes in the editor, besides the plug-in's
// own adapter (an LV2 UI tells its host through ui:touch). UI thread, from inside the editor's
// event handling; every start has exactly one end.
class IEditorGestureListener {
public:
    virtual void OnEditorGestureBegan(int paramIndex) = 0;
    virtual void OnEditorGestureEnded(int paramIndex) = 0;

protected:
    ~IEditorGestureListener() = default;
};

// What the plug-in core needs of its editor. The editor implements it; the core owns the
// editor object and deletes it through this interface.
class IPlugEditor {
public:
    virtual ~IPlugEditor() = default;
    // Attaching: sets every control bound to paramIndex, and the first linked entry for
    // paramIndex, to the normalized value, without telling the plug-in back.
    virtual void SetControlsFromPlugin(int paramIndex, double normalized) = 0;
    // A value changed by the host, a state or a preset; value is plain unless normalized.
    virtual void SetParamFromPlugin(int paramIndex, double value, bool normalized) = 0;
    // Creates the offscreen surface the editor draws into.
    virtual void PrepareSurface() = 0;

    // What a host view needs (UI thread): the size in window pixels (at the display scale),
    // and the window embedded into a native parent window. Closing when no window is open does
    // nothing.
    virtual int EditorWidth() const { return 0; }
    virtual int EditorHeight() const { return 0; }
    virtual void* OpenWindow(void* /*parent*/) { return nullptr; }
    // UI thread. The host's display scale for the editor (1 means the layout's own pixels); the
    // size above follows it. False when the factor is not one the editor draws at.
    virtual bool SetContentScale(double /*factor*/) { return false; }
    virtual void CloseWindow() {}
    // UI thread, before OpenWindow. The whole-number scale the desktop's toolkit gives
    // applications (GDK_SCALE; 0: none), taken where the display's Xft.dpi says 96 or nothing
    // and the host gave no factor.
    virtual void SetToolkitScale(int /*scale*/) {}
    // UI thread. What the host's sizes are measured in, in window pixels: the toolkit scale
    // when it decided the editor's scale (such a host multiplies the sizes it is told by it),
    // else 1. EditorWidth and EditorHeight divide by it exactly.
    virtual int HostPixel() const { return 1; }
    // UI thread. The listener (borrowed; null: none) of the user's edits.
    virtual void SetGestureListener(IEditorGestureListener* /*listener*/) {}
    // UI thread. The host's event loop for the window's timer and display events, borrowed
    // until it is replaced or forgotten (null: the host offers none). Given before OpenWindow;
    // an open window moves its registrations to the new loop.
    virtual void SetEventLoop(IEditorEventLoop* /*loop*/) {}
    // UI thread. Withdraws every registration with loop and stops using it, if it is the loop
    // in use; the window, if open, stays open without one.
    virtual void ForgetEventLoop(IEditorEventLoop* /*loop*/) {}
};

} // namespace tidewell
