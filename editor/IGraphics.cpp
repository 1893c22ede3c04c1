#include "editor/IGraphics.h"

#include "editor/IFontCache.h"
#include "editor/IImageCache.h"
#include "editor/IPixelBlit.h"
#include "plugin/IPlugBase.h"

#include <cstring>
#include <new>

namespace tidewell {

IGraphics::IGraphics(IPlugBase* plugin, int width, int height, int framesPerSecond)
    : mPlugin(plugin), mWidth(width), mHeight(height), mFramesPerSecond(framesPerSecond) {
    const int nParams = plugin != nullptr ? plugin->NParams() : 0;
    if (nParams > 0) {
        mPending = new (std::nothrow) PendingParam[nParams];
        mNPending = mPending != nullptr ? nParams : 0;
    }
}

IGraphics::~IGraphics() {
    delete mKeyCatcher;
    mKeyCatcher = nullptr;
    mControls.Clear();
    DeleteSurface();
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
    const int width = (length * font->size * 6 + 9) / 10;
    bounds.right = bounds.left + width;
    bounds.bottom = bounds.top + font->size;
    return true;
}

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

void IGraphics::SetControlsFromPlugin(int paramIndex, double normalized) {
    ApplyToControls(paramIndex, normalized);
}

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
    pending.raised.store(true, std::memory_order_release);
}

void IGraphics::ApplyPendingParams() {
    for (int i = 0; i < mNPending; ++i) {
        PendingParam& pending = mPending[i];
        if (pending.raised.exchange(false, std::memory_order_acquire)) {
            ApplyToControls(i, pending.value.load(std::memory_order_relaxed));
        }
    }
}

void IGraphics::ApplyToControls(int paramIndex, double normalized) {
    for (int i = 0; i < mControls.GetSize(); ++i) {
        IControl* control = mControls.Get(i);
        if (control->ParamIndex() == paramIndex) {
            control->SetValueFromPlugin(normalized);
        }
        for (int j = 0; j < control->NLinkedParams(); ++j) {
            if (control->GetLinkedParam(j)->paramIndex == paramIndex) {
                control->SetLinkedValueFromPlugin(j, normalized);
                break;
            }
        }
    }
}

void IGraphics::PrepareSurface() {
    DeleteSurface();
    mSurface = IPixelImage::Create(mWidth, mHeight);
}

void IGraphics::DeleteSurface() {
    delete mSurface;
    mSurface = nullptr;
}

void IGraphics::AddControl(IControl* control) {
    if (control != nullptr && !mControls.Add(control)) {
        delete control;
    }
}

void IGraphics::InsertBackground(IControl* control) {
    if (control != nullptr && !mControls.Insert(0, control)) {
        delete control;
    }
}

void IGraphics::SetKeyCatcher(IControl* control) {
    delete mKeyCatcher;
    mKeyCatcher = control;
}

void IGraphics::MarkAllDirty() {
    for (int i = 0; i < mControls.GetSize(); ++i) {
        mControls.Get(i)->MarkDirty(false);
    }
}

void IGraphics::SetDrawingFlags(bool handleMouseOver, bool strictDrawing, bool enableTooltips) {
    mHandleMouseOver = handleMouseOver;
    mStrictDrawing = strictDrawing;
    mEnableTooltips = enableTooltips;
}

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
    return info;
}

bool IGraphics::DrawImage(const IBitmapInfo& image, const IBounds& dest, int sourceX, int sourceY,
                          const IBlend* blend) {
    if (dest.IsEmpty() || mDrawArea.IsEmpty() || !IBounds::Intersects(dest, mDrawArea)) {
        return true;
    }
    const IBounds clipped = IBounds::Intersection(dest, mDrawArea);
    const int sx = sourceX + (clipped.left - dest.left);
    const int sy = sourceY + (clipped.top - dest.top);
    const IBlend used = blend != nullptr ? *blend : IBlend();
    BlitImage(mSurface, image.pixels, clipped.left, clipped.top, sx, sy, sx + clipped.Width(),
              sy + clipped.Height(), used.weight, used.method);
    return true;
}

bool IGraphics::Paint(const IBounds& area) {
    const int count = mControls.GetSize();
    if (mStrictDrawing) {
        mDrawArea = area;
        for (int i = 0; i < count; ++i) {
            IControl* control = mControls.Get(i);
            if (!control->IsHidden() && !area.IsEmpty() && !control->Rect().IsEmpty() &&
                IBounds::Intersects(area, control->Rect())) {
                control->Draw(*this);
            }
        }
        for (int i = 0; i < count; ++i) {
            mControls.Get(i)->MarkClean();
        }
        return PresentRect(area);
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
    return PresentRect(area);
}

bool IGraphics::CollectDirtyRect(IBounds& out) {
    if (mPlugin != nullptr) {
        mPlugin->OnEditorTick();
    }
    ApplyPendingParams();
    out = IBounds();
    bool any = false;
    for (int i = 0; i < mControls.GetSize(); ++i) {
        IControl* control = mControls.Get(i);
        if (control->IsDirty()) {
            out.Accumulate(control->Rect());
            any = true;
        }
    }
    return any;
}

} // namespace tidewell
