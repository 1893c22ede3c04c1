#pragma once

#include "editor/IGraphicsOffscreen.h"
#include "editor/IPixelImage.h"
#include "editor/ModuleResources.h"
#include "plugin/IPlugBase.h"

#include <memory>
#include <vector>

namespace tidewell {

// What the editor asked of the plug-in, in order.
struct PlugEvent {
    enum Kind { kBegin, kSend, kEnd, kMenu };
    Kind kind;
    int paramIndex;
    double value; // the normalized value for kSend
    int x, y;     // the point for kMenu

    bool operator==(const PlugEvent& o) const {
        return kind == o.kind && paramIndex == o.paramIndex && value == o.value && x == o.x &&
               y == o.y;
    }
};

PlugEvent Begin(int param);
PlugEvent Send(int param, double value);
PlugEvent End(int param);
PlugEvent Menu(int param, int x, int y);

// A host adapter stand-in with the effect's eight parameters that records the editor's calls.
class RecordingPlug : public IPlugBase {
public:
    explicit RecordingPlug(int apiKind = 1);

    void BeginParamGesture(int paramIndex) override;
    void SendParamToHost(int paramIndex, double normalized) override;
    void EndParamGesture(int paramIndex) override;
    void ShowHostParamMenu(int paramIndex, int x, int y) override;
    void OnParamUpdated(int paramIndex) override;
    void ResizeEditorWindow(int width, int height) override;

    std::vector<PlugEvent> events;
    std::vector<int> updated;
    int resizedWidth = -1;
    int resizedHeight = -1;
};

// Pictures made in code for the tests, carried by a resource table of their own:
// 101 a 64 x 6464 knob strip, 103 a 64 x 320 five-frame strip, 107 a 64 x 128 two-frame strip
// (frame k of each is filled with FramePixel(k)), 106 a 927 x 475 picture whose pixel (x, y)
// is BackgroundPixel(x, y); and broken resources: 900 shorter than 8 bytes, 901 a wrong
// signature, 902 a truncated picture, 903 a picture with damaged image data, and 904 a valid
// picture stored under type "BMP"; 905 is the two-frame strip again, for the cache test alone.
// The 2x sets: 201 and 203 the knob and five-frame strips at twice the size, frame k filled
// with FramePixel2x(k), and 206 a 1854 x 950 background whose pixel (x, y) is
// Background2xPixel(x, y); the two-frame strip has none.
const IResourceModule* FixtureModule();
uint32_t FramePixel(int frame);
uint32_t BackgroundPixel(int x, int y);
uint32_t FramePixel2x(int frame);
uint32_t Background2xPixel(int x, int y);

// Encodes the image as an 8-bit RGBA PNG.
std::vector<unsigned char> EncodePng(const IPixelImage& image);

// An offscreen editor over the fixture pictures.
std::unique_ptr<IGraphicsOffscreen> MakeOffscreen(IPlugBase* plug, int width = 665,
                                                  int height = 140);

} // namespace tidewell
