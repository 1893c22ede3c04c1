/*
 * Paints the product's editor offscreen and returns its pixels, as the expected picture for tests.
 * A bare plug-in core takes the normalized values and is then given the editor. The editor is
 * scaled, opened, ticked and painted in that order before its pixels are read row by row.
 */
#include "tests/windows/ReferenceEditor.h"

#include "editor/IGraphicsOffscreen.h"
#include "plugin/IParamRecord.h"
#include "plugin/IPlugBase.h"
#include "product/TidewellEditor.h"
#include "tests/support/TestParams.h"

namespace tidewell {

ReferencePlug::ReferencePlug()
    : IPlugBase(8, "1-1 2-2", 1, "Tidewell", "", "Quenmark", 0x300, 0x54647765, 0x516e6d6b, 1,
                false, false) {
    DefineEffectParamsForTest(*this);
}

std::vector<uint32_t> ReferenceEditorPixels(const std::vector<double>& normalized, double scale,
                                            TuningSource* tuning) {
    ReferencePlug plug;
    // Stops at the shorter of the two: surplus values are ignored, and parameters without a value
    // keep their defaults.
    for (int i = 0; i < plug.NParams() && i < static_cast<int>(normalized.size()); ++i) {
        plug.GetParam(i)->SetFromNormalized(normalized[static_cast<size_t>(i)]);
    }
    auto* graphics = new IGraphicsOffscreen(&plug, kTidewellEditorWidth, kTidewellEditorHeight,
                                            kTidewellEditorFramesPerSecond);
    BuildTidewellEditor(*graphics, plug, tuning);
    plug.AttachEditor(graphics);
    graphics->SetContentScale(scale);
    graphics->OpenWindow(nullptr);
    graphics->Tick(); // the tuning display takes its tuning
    graphics->PaintAll();
    std::vector<uint32_t> pixels;
    const IPixelImage* screen = graphics->Screen();
    // Without a screen image the result is empty.
    if (screen == nullptr) {
        return pixels;
    }
    for (int y = 0; y < screen->Height(); ++y) {
        for (int x = 0; x < screen->Width(); ++x) {
            pixels.push_back(screen->Pixel(x, y) & 0x00FFFFFFu);
        }
    }
    return pixels;
}

} // namespace tidewell
