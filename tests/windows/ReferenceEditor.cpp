#include "tests/windows/ReferenceEditor.h"

#include "editor/IGraphicsOffscreen.h"
#include "plugin/IParamRecord.h"
#include "plugin/IPlugBase.h"
#include "product/TidewellEditor.h"

namespace tidewell {

ReferencePlug::ReferencePlug()
    : IPlugBase(8, "1-1 2-2", 1, "Tidewell", "", "Quenmark", 0x300, 0x54647765, 0x516e6d6b, 1,
                false, false) {
    GetParam(0)->DefineDouble("Mix", 30, 0, 100, 0.01, "%", 1.0);
    GetParam(1)->DefineDouble("Master Volume", 110, 0, 310, 0.01, "%", 2.0);
    GetParam(2)->DefineDouble("Reverb Volume", 90, 0, 250, 0.01, "%", 2.0);
    GetParam(3)->DefineDouble("Reverb Depth", 30, 10, 91, 0.01, "%", 2.0);
    GetParam(4)->DefineInt("Reverb Pitch", 2, 0, 4, "");
    GetParam(5)->DefineBool("Stereo Switch", 1, "");
    GetParam(6)->DefineDouble("Stereo Width", 30, 0, 50, 0.01, "%", 1.0);
    GetParam(7)->DefineInt("Reverb Time", 0, 0, 4, "");
}

std::vector<uint32_t> ReferenceEditorPixels(const std::vector<double>& normalized, double scale,
                                            TuningSource* tuning) {
    ReferencePlug plug;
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
