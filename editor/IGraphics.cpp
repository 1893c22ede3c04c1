/*
 * Holds an editor's controls, draws them into an off-screen surface and passes the changed
 * rectangle on to the window. Parameter values wait in atomic slots until CollectDirtyRect, the
 * timer step, hands them to the controls and gathers the dirty rectangles; Paint then redraws and
 * presents. Controls, mDrawArea and the area given to Draw are in layout units, while the surface
 * and the window areas are in device pixels, and mScale converts between them. The controls' order
 * in the list is their drawing order, with the background at index 0.
 */
#include "editor/IGraphics.h"

#include "editor/IFontCache.h"
#include "editor/IImageCache.h"
#include "editor/IPixelBlit.h"
#include "plugin/IPlugBase.h"

#include <cmath>
#include <cstring>
#include <new>

namespace tidewell {

// One hand-off slot per parameter. When the allocation fails mNPending is 0, so SetParamFromPlugin
// drops every value instead of writing through null.
IGraphics::IGraphics(IPlugBase* plugin, int width, int height, int framesPerSecond)
    : mPlugin(plugin), mWidth(width), mHeight(height), mFramesPerSecond(framesPerSecond) {
    const int nParams = plugin != nullptr ? plugin->NParams() : 0;
    if (nParams > 0) {
        mPending = new (std::nothrow) PendingParam[nParams];
        mNPending = mPending != nullptr ? nParams : 0;
    }
}

// The key catcher and the readout are owned outside mControls, so each needs its own delete.
IGraphics::~IGraphics() {
    delete mKeyCatcher;
    mKeyCatcher = nullptr;
    mControls.Clear();
    DeleteSurface();
    delete mReadout;
    delete[] mPending;
}

bool IGraphics::MeasureText(const ITextStyle& style, const char* text, IBounds& bounds) {
    // Without a text renderer the cached font's metrics are estimated: glyphs are taken as
    // 0.6 of the size wide and the line as the size high.
    const IPlatformFont* font = IFontCache::Module().FontFor(style);
    if (font == nullptr || text == nullptr) {
        return false;
    }
    const int length = static_cast<int>(std::strlen(text));
    // Adding 9 before dividing by 10 rounds the width up: 3 characters at size 14 give 252 + 9 =
    // 261, so 26 rather than 25.
    const int width = (length * font->size * 6 + 9) / 10;
    bounds.right = bounds.left + width;
    bounds.bottom = bounds.top + font->size;
    return true;
}

// Empties the control list, so the caller has to add the controls again for the new size; the
// readout and the key catcher stay.
void IGraphics::Resize(int width, int height) {
    mWidth = width;
    mHeight = height;
    ResetGesture();
    mControls.Clear();
    DeleteSurface();
    PrepareSurface();
    if (mPlugin != nullptr) {
        mPlugin->ResizeEditorWindow(width, height);
    }
}

// Reaches the controls at once, without the slots, so it belongs on the user-interface thread.
// Values from other threads go through SetParamFromPlugin.
void IGraphics::SetControlsFromPlugin(int paramIndex, double normalized) {
    ApplyToControls(paramIndex, normalized);
}

// Touches no control: it leaves a normalized value for the next ApplyPendingParams. Several
// changes between two ticks collapse into the newest one. Indices without a slot are ignored.
void IGraphics::SetParamFromPlugin(int paramIndex, double value, bool normalized) {
    if (paramIndex < 0 || paramIndex >= mNPending) {
        return;
    }
    if (!normalized) {
        const IParamRecord* param = mPlugin->GetParam(paramIndex);
        if (param == nullptr) {
            return;
        }
        value = param->ToNormalized(value);
    }
    PendingParam& pending = mPending[paramIndex];
    pending.value.store(value, std::memory_order_relaxed);
    // The release store comes after the value, so a reader that sees the flag through its acquire
    // exchange also sees that value or a newer one.
    pending.raised.store(true, std::memory_order_release);
}

void IGraphics::ApplyPendingParams() {
    for (int i = 0; i < mNPending; ++i) {
        PendingParam& pending = mPending[i];
        // The flag is cleared before the value is read. A value written in between raises it again
        // and is applied on the next tick; clearing afterwards could lose that value.
        if (pending.raised.exchange(false, std::memory_order_acquire)) {
            ApplyToControls(i, pending.value.load(std::memory_order_relaxed));
        }
    }
}

// One parameter may drive several controls, and a control may follow it both as its main and as a
// linked parameter, so the whole list is walked.
void IGraphics::ApplyToControls(int paramIndex, double normalized) {
    for (int i = 0; i < mControls.GetSize(); ++i) {
        IControl* control = mControls.Get(i);
        if (control->ParamIndex() == paramIndex) {
            control->SetValueFromPlugin(normalized);
        }
        for (int j = 0; j < control->NLinkedParams(); ++j) {
            if (control->GetLinkedParam(j)->paramIndex == paramIndex) {
                control->SetLinkedValueFromPlugin(j, normalized);
                // Within one control only the first linked entry for the parameter is updated.
                break;
            }
        }
    }
}

// The old pixels are not carried over, so whatever was on the surface must be drawn again.
void IGraphics::PrepareSurface() {
    DeleteSurface();
    mSurface = IPixelImage::Create(DeviceWidth(), DeviceHeight());
}

// A scale from the host takes precedence: once one is accepted, even one equal to the current
// scale, both SetSystemScale overloads do nothing. A factor out of range is refused, not clamped.
bool IGraphics::SetContentScale(double factor) {
    // Written as a negated range test so that NaN, which fails every comparison, is refused too.
    if (!(factor >= kMinScale && factor <= kMaxScale)) {
        return false;
    }
    mScaleFromHost = true;
    mHostPixel = 1;
    ApplyScale(factor);
    return true;
}

void IGraphics::SetSystemScale(const DisplayScaleChoice& choice) {
    if (mScaleFromHost || !std::isfinite(choice.scale)) {
        return;
    }
    // Stored before the scale is applied, because ApplyScale returns early when the factor is
    // unchanged and the host pixel may still differ.
    mHostPixel = choice.hostPixel >= 1 ? choice.hostPixel : 1;
    SetSystemScale(choice.scale);
}

void IGraphics::SetSystemScale(double factor) {
    if (mScaleFromHost || !std::isfinite(factor)) {
        return;
    }
    // Unlike a host's factor, a finite system factor out of range is clamped to the nearest limit.
    ApplyScale(factor < kMinScale ? kMinScale : (factor > kMaxScale ? kMaxScale : factor));
}

void IGraphics::ApplyScale(double factor) {
    if (factor == mScale) {
        return;
    }
    // The new scale has to be in place before the steps below, since the coordinate conversions
    // read it. Scaled images made for the old factor are dropped, and a surface is rebuilt only if
    // there already was one.
    mScale = factor;
    mScaledImages.Clear();
    if (mSurface != nullptr) {
        PrepareSurface();
    }
    MarkAllDirty();
    OnScaleChanged();
    if (mPlugin != nullptr) {
        mPlugin->ResizeEditorWindow(DeviceWidth(), DeviceHeight());
    }
}

int IGraphics::ToDevice(int layout) const {
    // Rounds to the nearest pixel, halves upwards: 5 at scale 1.5 is 7.5 and becomes 8.
    return mScale == 1.0 ? layout : static_cast<int>(std::floor(layout * mScale + 0.5));
}

IBounds IGraphics::DeviceRect(const IBounds& layout) const {
    return IBounds(ToDevice(layout.left), ToDevice(layout.top), ToDevice(layout.right),
                   ToDevice(layout.bottom));
}

int IGraphics::ToLayout(int device) const {
    return mScale == 1.0 ? device : static_cast<int>(std::floor(device / mScale));
}

// Rounds outwards so that partly covered layout units are included: at 1.5, device 1..8 becomes
// layout 0..6.
IBounds IGraphics::LayoutArea(const IBounds& device) const {
    if (mScale == 1.0) {
        return device;
    }
    return IBounds(ToLayout(device.left), ToLayout(device.top),
                   static_cast<int>(std::ceil(device.right / mScale)),
                   static_cast<int>(std::ceil(device.bottom / mScale)));
}

void IGraphics::DeleteSurface() {
    delete mSurface;
    mSurface = nullptr;
}

// Takes ownership even on failure: a control that cannot be added is deleted, so the caller must
// not use its pointer without knowing it was added. Later controls draw over earlier ones.
void IGraphics::AddControl(IControl* control) {
    if (control != nullptr && !mControls.Add(control)) {
        delete control;
    }
}

// Index 0 matters beyond drawing order: without strict drawing, Paint redraws everything when the
// control there is dirty.
void IGraphics::InsertBackground(IControl* control) {
    if (control != nullptr && !mControls.Insert(0, control)) {
        delete control;
    }
}

void IGraphics::SetValueReadout(IValueReadout* readout) {
    delete mReadout;
    mReadout = readout;
}

void IGraphics::SetKeyCatcher(IControl* control) {
    delete mKeyCatcher;
    mKeyCatcher = control;
}

void IGraphics::MarkAllDirty() {
    for (int i = 0; i < mControls.GetSize(); ++i) {
        // False keeps a mere redraw from sending every value back to the plug-in.
        mControls.Get(i)->MarkDirty(false);
    }
}

void IGraphics::SetDrawingFlags(bool handleMouseOver, bool strictDrawing, bool enableTooltips) {
    mHandleMouseOver = handleMouseOver;
    mStrictDrawing = strictDrawing;
    mEnableTooltips = enableTooltips;
}

// Decodes a strip only when the cache lacks it. If loading fails the result has null pixels and
// zero size; otherwise width and height are those of the whole strip, not of one frame.
IBitmapInfo IGraphics::LoadImageStrip(int resourceId, const char* name, int frameCount) {
    IImageCache& cache = IImageCache::Module();
    const IPixelImage* image = cache.Find(resourceId);
    if (image == nullptr) {
        IPixelImage* loaded = LoadPlatformBitmap(resourceId, name);
        cache.Append(resourceId, loaded);
        image = loaded;
        if (loaded != nullptr) {
            // Another editor may have appended the same id first; its image is the one kept
            // for everyone, and the cache deletes ours at unload.
            image = cache.Find(resourceId);
        }
    }
    IBitmapInfo info;
    info.pixels = image;
    info.width = image != nullptr ? image->Width() : 0;
    info.height = image != nullptr ? image->Height() : 0;
    info.frameCount = frameCount;
    info.framesHorizontal = false;
    info.resourceId = resourceId;
    return info;
}

// Null means "use the normal strip". The larger picture counts only at exactly twice the size in
// both directions, since the caller doubles source coordinates: a 40 x 400 strip with id 30 needs
// 80 x 800 under id 130.
const IPixelImage* IGraphics::HighResolutionPixels(const IBitmapInfo& image) {
    if (image.pixels == nullptr || image.resourceId < 0) {
        return nullptr;
    }
    const int id = image.resourceId + kHighResolutionIdOffset;
    IImageCache& cache = IImageCache::Module();
    const IPixelImage* pixels = cache.Find(id);
    if (pixels == nullptr) {
        // Only the name's extension counts; the picture comes from the module by its id.
        IPixelImage* loaded = LoadPlatformBitmap(id, "resources/img/strip@2x.png");
        cache.Append(id, loaded);
        pixels = loaded != nullptr ? cache.Find(id) : nullptr;
    }
    const bool twice = pixels != nullptr && pixels->Width() == 2 * image.pixels->Width() &&
                       pixels->Height() == 2 * image.pixels->Height();
    return twice ? pixels : nullptr;
}

bool IGraphics::DrawImage(const IBitmapInfo& image, const IBounds& dest, int sourceX, int sourceY,
                          const IBlend* blend) {
    if (dest.IsEmpty() || mDrawArea.IsEmpty() || !IBounds::Intersects(dest, mDrawArea)) {
        return true;
    }
    const IBlend used = blend != nullptr ? *blend : IBlend();
    if (mScale != 1.0) {
        DrawScaledImage(image, dest, sourceX, sourceY, used);
        return true;
    }
    const IBounds clipped = IBounds::Intersection(dest, mDrawArea);
    // Clipping moves the source start by as much as the destination: dest at 10 clipped to 30
    // starts 20 pixels further into the picture.
    const int sx = sourceX + (clipped.left - dest.left);
    const int sy = sourceY + (clipped.top - dest.top);
    BlitImage(mSurface, image.pixels, clipped.left, clipped.top, sx, sy, sx + clipped.Width(),
              sy + clipped.Height(), used.weight, used.method);
    return true;
}

void IGraphics::DrawScaledImage(const IBitmapInfo& image, const IBounds& dest, int sourceX,
                                int sourceY, const IBlend& blend) {
    if (image.pixels == nullptr) {
        return;
    }
    // Only the part of the picture inside the editor can show (the background is larger).
    const IBounds shown = IBounds::Intersection(dest, IBounds(0, 0, mWidth, mHeight));
    const int left = sourceX + (shown.left - dest.left);
    const int top = sourceY + (shown.top - dest.top);
    int right = left + shown.Width();
    int bottom = top + shown.Height();
    // Trimmed to the picture's own size; the destination below is built from the trimmed size, so
    // a short picture is not stretched.
    right = right < image.pixels->Width() ? right : image.pixels->Width();
    bottom = bottom < image.pixels->Height() ? bottom : image.pixels->Height();
    if (left < 0 || top < 0 || right <= left || bottom <= top) {
        return;
    }
    const IBounds device = DeviceRect(
        IBounds(shown.left, shown.top, shown.left + (right - left), shown.top + (bottom - top)));
    // Clipping to the draw area waits until the device rectangle is known. The scaled image thus
    // depends on the shown part alone, and a partial repaint can use the same one as a full
    // repaint.
    const IBounds clipped = IBounds::Intersection(device, DeviceRect(mDrawArea));
    if (clipped.right <= clipped.left || clipped.bottom <= clipped.top) {
        return;
    }
    const IPixelImage* high = mScale > 1.0 ? HighResolutionPixels(image) : nullptr;
    const int factor = high != nullptr ? 2 : 1;
    const IPixelImage* from = high != nullptr ? high : image.pixels;
    const IBounds region(left * factor, top * factor, right * factor, bottom * factor);
    const IPixelImage* pixels = from;
    int originX = region.left;
    int originY = region.top;
    // Resamples only when sizes differ. At scale 2 a 40-wide frame from the double-size strip is
    // 80 on both sides and is copied directly; at 1.5 it must shrink from 80 to 60. The scaled
    // image starts at the region's corner, hence the zero origin.
    if (device.Width() != region.Width() || device.Height() != region.Height()) {
        pixels = mScaledImages.Get(from, region, device.Width(), device.Height());
        originX = 0;
        originY = 0;
    }
    const int sx = originX + (clipped.left - device.left);
    const int sy = originY + (clipped.top - device.top);
    BlitImage(mSurface, pixels, clipped.left, clipped.top, sx, sy, sx + clipped.Width(),
              sy + clipped.Height(), blend.weight, blend.method);
}

// Strict drawing redraws what meets the given area; otherwise the dirty flags decide what is
// redrawn, and the area serves only the readout and presenting.
bool IGraphics::Paint(const IBounds& windowArea) {
    const int count = mControls.GetSize();
    const IBounds area = LayoutArea(windowArea);
    if (mStrictDrawing) {
        mDrawArea = area;
        for (int i = 0; i < count; ++i) {
            IControl* control = mControls.Get(i);
            if (!control->IsHidden() && !area.IsEmpty() && !control->Rect().IsEmpty() &&
                IBounds::Intersects(area, control->Rect())) {
                control->Draw(*this);
            }
        }
        // Controls outside the area are marked clean too, so the area must cover what
        // CollectDirtyRect reported.
        for (int i = 0; i < count; ++i) {
            mControls.Get(i)->MarkClean();
        }
        DrawReadout(area);
        return PresentRect(windowArea);
    }

    IControl* background = mControls.Get(0);
    if (background != nullptr && background->IsDirty()) {
        mDrawArea = background->Rect();
        for (int i = 0; i < count; ++i) {
            IControl* control = mControls.Get(i);
            if (i == 0 || !control->IsHidden()) {
                control->Draw(*this);
                control->MarkClean();
            }
        }
    } else {
        for (int i = 1; i < count; ++i) {
            IControl* dirty = mControls.Get(i);
            if (!dirty->IsDirty()) {
                continue;
            }
            // Everything visible that meets the dirty rectangle is redrawn in list order, clipped
            // to it, so that what lies beneath and above is composed again. A control that was
            // just hidden is skipped below, and redrawing what lies under it erases it.
            mDrawArea = dirty->Rect();
            for (int j = 0; j < count; ++j) {
                IControl* control = mControls.Get(j);
                if (control->IsHidden()) {
                    continue;
                }
                if (j == i || (!control->Rect().IsEmpty() && !mDrawArea.IsEmpty() &&
                               IBounds::Intersects(control->Rect(), mDrawArea))) {
                    control->Draw(*this);
                }
            }
            dirty->MarkClean();
        }
    }
    DrawReadout(area);
    return PresentRect(windowArea);
}

void IGraphics::DrawReadout(const IBounds& area) {
    if (mReadout == nullptr) {
        return;
    }
    // The loops in Paint can leave mDrawArea at a single control's rectangle, so it is set again.
    // Drawing last keeps the readout on top.
    mDrawArea = area;
    mReadout->Draw(*this);
    mReadout->MarkClean();
}

// The order matters: the plug-in's tick, the waiting values and the controls' own ticks can each
// mark controls dirty, so they precede the collection and their changes show in the same pass.
bool IGraphics::CollectDirtyRect(IBounds& out) {
    if (mPlugin != nullptr) {
        mPlugin->OnEditorTick();
    }
    ApplyPendingParams();
    for (int i = 0; i < mControls.GetSize(); ++i) {
        mControls.Get(i)->OnTimerTick();
    }
    out = IBounds();
    bool any = false;
    if (mReadout != nullptr) {
        mReadout->Tick();
        if (mReadout->IsDirty()) {
            out.Accumulate(mReadout->DirtyArea());
            any = true;
        }
    }
    for (int i = 0; i < mControls.GetSize(); ++i) {
        IControl* control = mControls.Get(i);
        if (control->IsDirty()) {
            out.Accumulate(control->Rect());
            any = true;
        }
    }
    // The union is built in layout units and converted once, for use as a window area. False means
    // nothing is dirty.
    out = DeviceRect(out);
    return any;
}

} // namespace tidewell
