#pragma once

#include "editor/IBitmapInfo.h"
#include "editor/IChoiceMenu.h"
#include "editor/IControl.h"
#include "editor/IGraphicsTypes.h"
#include "editor/IPixelImage.h"
#include "editor/IScaledImages.h"
#include "editor/IValueReadout.h"
#include "plugin/DisplayScale.h"
#include "plugin/IHeapText.h"
#include "plugin/IPlugEditor.h"
#include "plugin/IPtrList.h"

#include <atomic>

namespace tidewell {

class IParamRecord;
class IPlugBase;

// The platform-neutral editor: owns the controls and the offscreen surface, routes mouse and
// key events from the window host to the control under the mouse, turns control changes into
// parameter changes and repaints exactly the controls whose state changed. A window host
// derives from it and supplies the window, the timer, the screen copy and image resources.
//
// Threads: the window host calls the event entry points, CollectDirtyRect and Paint on the
// user-interface thread; the layout code and AttachEditor run on the constructing thread.
// SetParamFromPlugin may come from the audio thread (plug-in lock held) and never touches a
// control; see the hand-off below.
class IGraphics : public IPlugEditor {
public:
    IGraphics(IPlugBase* plugin, int width, int height, int framesPerSecond);

    IGraphics(const IGraphics&) = delete;
    IGraphics& operator=(const IGraphics&) = delete;

    // --- Virtual interface, in slot order ---

    // UI thread. Copies the rectangle of the surface to the window.
    virtual bool PresentRect(const IBounds& rect) = 0;
    // UI thread. Width and height of the text in the style's cached font, written into bounds
    // from its top left corner.
    virtual bool MeasureText(const ITextStyle& style, const char* text, IBounds& bounds);
    // UI thread.
    virtual void CancelValueEntry() = 0;
    // UI thread. Deletes every control and remakes the surface; the caller adds controls again.
    virtual void Resize(int width, int height);
    // UI thread.
    virtual bool IsWindowOpen() { return NativeWindow() != nullptr; }
    virtual const char* DrawingApiName() { return ""; }
    // UI thread. The window services, supplied by the window host.
    virtual int ShowMessageBox(const char* text, const char* caption, int type) = 0;
    // The menu holding the chosen item, or null when nothing was chosen.
    virtual IChoiceMenu* ShowChoiceMenu(IChoiceMenu& menu, const IBounds& area) = 0;
    virtual void ShowTextEntry(IControl* control, const ITextStyle& style, const IBounds& area,
                               const char* text, IParamRecord* param) = 0;
    virtual void HostFolder(IHeapText& folder) = 0;
    virtual void ModuleFolder(IHeapText& folder) = 0;
    virtual void DesktopFolder(IHeapText& folder) = 0;
    virtual void AppDataFolder(IHeapText& folder, bool allUsers) = 0;
    virtual void UserAppDataFolder(IHeapText& folder) { AppDataFolder(folder, false); }
    // action 1 saves, anything else opens; extensions are separated by spaces.
    virtual void PromptForFile(IHeapText& file, int action, IHeapText& folder,
                               const char* extensions) = 0;
    virtual bool PromptForColour(IColorARGB& colour, const char* prompt) = 0;
    virtual bool OpenUrl(const char* address, const char* windowTitle, const char* confirmation,
                         const char* errorText) = 0;
    // Kept so that the slots after them stay in place; never called.
    virtual void* ReservedSlot17() { return nullptr; }
    // UI thread. Opens the editor window in the native parent; returns the native window.
    void* OpenWindow(void* parent) override = 0;
    virtual void ReservedSlot19() {}
    virtual void ReservedSlot20() {}
    // UI thread. Controls, values and surface survive a close.
    void CloseWindow() override = 0;
    virtual void* NativeWindow() = 0;
    virtual bool ReadClipboardText(IHeapText& text) = 0;
    // Deletes the key catcher, every control (last first) and the surface.
    ~IGraphics() override;
    virtual void HideMouseCursor() {}
    virtual void RestoreMouseCursor() {}
    virtual void ReservedSlot27() {}
    // UI or constructing thread. Decodes the PNG resource id; the caller owns the image. Null
    // when the name's extension is not "png", the resource is missing or does not decode.
    virtual IPixelImage* LoadPlatformBitmap(int resourceId, const char* name) = 0;

    // --- What the plug-in core calls ---

    // Constructing thread, plug-in lock held (AttachEditor). Sets the bound controls at once;
    // the first value a control receives becomes its default.
    void SetControlsFromPlugin(int paramIndex, double normalized) override;
    // Any thread, the audio thread with the plug-in lock held. Hands the value to the next
    // timer tick; value is plain unless normalized.
    void SetParamFromPlugin(int paramIndex, double value, bool normalized) override;
    // Constructing or UI thread. Makes the width x height surface.
    void PrepareSurface() override;

    // --- Building (constructing or UI thread) ---

    // Appends the control; the editor owns it from now on. Its index is the old control count.
    void AddControl(IControl* control);
    // Puts the control at index 0, under all others.
    void InsertBackground(IControl* control);
    // The value readout, drawn over every control; the editor owns it from now on.
    void SetValueReadout(IValueReadout* readout);
    const IValueReadout* ValueReadout() const { return mReadout; }
    // A strip of stacked frames from the module-wide image cache; pixels null when the image
    // could not be loaded.
    IBitmapInfo LoadImageStrip(int resourceId, const char* name, int frameCount);

    // --- Drawing (UI thread) ---

    // Draws the image's pixels from (sourceX, sourceY) into dest, clipped to the paint in
    // progress. No blend means source alpha at weight 1.
    bool DrawImage(const IBitmapInfo& image, const IBounds& dest, int sourceX, int sourceY,
                   const IBlend* blend = nullptr);
    // UI thread, when the window must be painted; area is in window pixels.
    bool Paint(const IBounds& area);
    // UI thread, every timer tick. Lets the plug-in do its tick's work, applies the values
    // handed over since the last tick, ticks every control, then gives the union of the dirty
    // controls' rectangles in window pixels; false when none is dirty.
    bool CollectDirtyRect(IBounds& out);
    // UI thread. The first half of CollectDirtyRect.
    void ApplyPendingParams();

    // --- Display scale (UI thread) ---
    //
    // The layout, hit testing and gestures stay in the editor's own width x height pixels; the
    // window, the surface, painting and pointer positions are in window pixels, the layout's
    // times the scale. Strips are drawn from their 2x set where the scale is above 1 and the
    // module has one, resampled unless the scale is exactly that set's.

    static constexpr double kMinScale = 1.0;
    static constexpr double kMaxScale = 4.0;

    double Scale() const { return mScale; }
    // The host's factor; false (and nothing changes) outside kMinScale..kMaxScale. From then on
    // the system's scale is no longer followed.
    bool SetContentScale(double factor) override;
    // The system's scale, which a window host reads when its window opens; taken, limited to
    // kMinScale..kMaxScale, only while the host has given none.
    void SetSystemScale(double factor);
    void SetSystemScale(const DisplayScaleChoice& choice);
    // What the host's sizes are measured in, in window pixels (see DisplayScaleChoice).
    int HostPixel() const override { return mHostPixel; }
    void SetToolkitScale(int scale) override { mToolkitScale = scale; }
    int ToolkitScale() const { return mToolkitScale; }
    void SetGestureListener(IEditorGestureListener* listener) override {
        mGestureListener = listener;
    }
    // Window pixels of a layout length, position or rectangle (edges rounded, so that
    // neighbouring rectangles stay neighbours).
    int ToDevice(int layout) const;
    IBounds DeviceRect(const IBounds& layout) const;
    // The layout position of a window pixel, and the layout rectangle covering a window area.
    int ToLayout(int device) const;
    IBounds LayoutArea(const IBounds& device) const;
    int DeviceWidth() const { return ToDevice(mWidth); }
    int DeviceHeight() const { return ToDevice(mHeight); }

    // --- Events (UI thread; x and y in window pixels) ---

    void OnMouseDown(int x, int y, const IMouseState& state);
    void OnMouseUp(int x, int y, const IMouseState& state);
    void OnMouseDrag(int x, int y, const IMouseState& state);
    // True when the host must capture the mouse.
    bool OnMouseDblClick(int x, int y, const IMouseState& state);
    void OnMouseWheel(int x, int y, const IMouseState& state, int notches);
    bool OnMouseOver(int x, int y, const IMouseState& state);
    void OnMouseOut();
    // False tells the host to pass the key on.
    bool OnKeyDown(int x, int y, IKeyCode key);

    // --- Value entry (UI thread) ---

    void PromptParamValue(IControl* control, IParamRecord* param, const IBounds& area);
    // What a window host does with a committed entry field's text.
    void ApplyEnteredText(IControl* control, IParamRecord* param, const char* text);

    // --- Fields ---

    IPlugBase* Plugin() const { return mPlugin; }
    int Width() const { return mWidth; }
    int Height() const { return mHeight; }
    int EditorWidth() const override { return DeviceWidth(); }
    int EditorHeight() const override { return DeviceHeight(); }
    int FramesPerSecond() const { return mFramesPerSecond; }
    int NControls() const { return mControls.GetSize(); }
    IControl* GetControl(int index) const { return mControls.Get(index); }
    const IPixelImage* Surface() const { return mSurface; }
    IPixelImage* Surface() { return mSurface; }
    const IBounds& DrawArea() const { return mDrawArea; }
    int CaptureIndex() const { return mCaptureIndex; }
    int MouseOverIndex() const { return mMouseOverIndex; }
    int LastMouseX() const { return mLastMouseX; }
    int LastMouseY() const { return mLastMouseY; }
    bool StrictDrawing() const { return mStrictDrawing; }
    bool HandleMouseOver() const { return mHandleMouseOver; }
    bool TooltipsEnabled() const { return mEnableTooltips; }
    // Owned; gets the keys no control took.
    void SetKeyCatcher(IControl* control);
    // MarkDirty(false) on every control: the next tick repaints the whole editor.
    void MarkAllDirty();

protected:
    // Index of the topmost control that is neither hidden nor grayed and is hit; -1 for none.
    int FindHit(int x, int y);
    void ApplyToControls(int paramIndex, double normalized);
    // Forgets the capture and ends the host gesture still open, if any.
    void ResetGesture();
    // The host hears the start of an edit of the parameter (none for a negative index); an
    // edit still open ends first, so that every start has exactly one end.
    void BeginHostGesture(int paramIndex);
    void EndHostGesture();
    // The set-up flags; nothing in this editor changes them after construction.
    void SetDrawingFlags(bool handleMouseOver, bool strictDrawing, bool enableTooltips);
    void DeleteSurface();
    // UI thread. The scale changed and the surface was made again; a window host resizes its
    // window to DeviceWidth x DeviceHeight.
    virtual void OnScaleChanged() {}

    IPtrList<IControl> mControls;
    IPlugBase* mPlugin;
    IBounds mDrawArea;
    bool mCursorHidden = false;
    int mHiddenCursorX = -1;
    int mHiddenCursorY = -1;
    IPixelImage* mSurface = nullptr;
    int mWidth;
    int mHeight;
    int mFramesPerSecond;
    int mCaptureIndex = -1;
    // The parameter whose edit the host was told the start of and not yet the end; -1: none.
    int mGestureParam = -1;
    int mMouseOverIndex = -1;
    int mLastMouseX = 0;
    int mLastMouseY = 0;
    bool mHandleMouseOver = false;
    bool mStrictDrawing = true;
    bool mEnableTooltips = false;
    IControl* mKeyCatcher = nullptr;

private:
    void ApplyScale(double factor);
    // Draws the value readout over the controls, clipped to area (layout pixels).
    void DrawReadout(const IBounds& area);
    void DrawScaledImage(const IBitmapInfo& image, const IBounds& dest, int sourceX, int sourceY,
                         const IBlend& blend);
    // The strip's 2x set from the module, or null when it has none of exactly twice the size.
    const IPixelImage* HighResolutionPixels(const IBitmapInfo& image);

    double mScale = 1.0;
    bool mScaleFromHost = false;
    int mToolkitScale = 0;
    int mHostPixel = 1;
    IEditorGestureListener* mGestureListener = nullptr;
    IScaledImages mScaledImages;
    IValueReadout* mReadout = nullptr;

    // Hand-off from the audio thread. SetParamFromPlugin only stores the normalized value of
    // the parameter and then raises its flag (release); it never touches a control, locks or
    // allocates. The UI thread's tick (ApplyPendingParams) clears each raised flag (acquire),
    // reads the value and applies it to the bound controls as a plug-in value, so controls are
    // read and written by the UI thread alone. A value written again before the tick replaces
    // the earlier one; the latest value is the one shown.
    struct PendingParam {
        std::atomic<double> value{0.0};
        std::atomic<bool> raised{false};
    };
    static_assert(std::atomic<double>::is_always_lock_free, "the hand-off must not lock");

    PendingParam* mPending = nullptr;
    int mNPending = 0;
};

} // namespace tidewell
