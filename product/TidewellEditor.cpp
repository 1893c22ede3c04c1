/*
 * Lays out the effect's editor: a background, one row of eight controls, the tuning display under
 * it and a value readout. Each image goes through LoadStrip, which supplies a fallback size when
 * no pixels came back, and the resulting strip is handed to the control that draws it. Controls
 * are bound to parameters by their TidewellParam index, so a control's place on screen is
 * independent of the parameter order.
 */
#include "product/TidewellEditor.h"

#include "editor/IBitmapControl.h"
#include "editor/IGraphics.h"
#include "editor/IKnobControl.h"
#include "editor/IValueReadout.h"
#include "product/TidewellParams.h"
#include "product/TuningDisplay.h"

#include <new>

namespace tidewell {

namespace {

// Each id stands for one image file. The knobs share one id and the pitch and time selectors
// another, which is what lets repeated loads hit the cache; a new image needs an id of its own.
enum TidewellImage {
    kKnobImageId = 101,
    kSelectorImageId = 103,
    kBackgroundImageId = 106,
    kStereoImageId = 107,
    kGlyphImageId = 108,
    kTuningScreenImageId = 109,
    kTuningBarImageId = 110,
    kTuningLampImageId = 111,
};

constexpr int kKnobFrames = 101;
// One frame for each value of the selector parameters, which run from 0 to 4. The stereo strip
// likewise has two, for off and on.
constexpr int kSelectorFrames = 5;
constexpr int kStereoFrames = 2;
constexpr int kControlTop = 20;
constexpr double kKnobGearing = 4.0;

const char* const kKnobName = "resources/img/vol.png";
const char* const kSelectorName = "resources/img/pitch.png";

// A strip that failed to load keeps its intended size, so the layout and the mouse targets stay
// as designed; it simply draws nothing.
IBitmapInfo LoadStrip(IGraphics& graphics, int id, const char* name, int frames, int width,
                      int height) {
    IBitmapInfo strip = graphics.LoadImageStrip(id, name, frames);
    // width and height describe the whole strip, not one frame: a knob strip of 101 frames, each
    // 64 pixels high, is 6464 high.
    if (strip.pixels == nullptr) {
        strip.width = width;
        strip.height = height;
    }
    return strip;
}

} // namespace

void BuildTidewellEditor(IGraphics& graphics, IPlugBase& plug, TuningSource* tuning,
                         const IEditorClock* clock) {
    IPlugBase* p = &plug;
    const IBitmapInfo background =
        LoadStrip(graphics, kBackgroundImageId, "resources/img/background.png", 1, 927, 475);
    // The index -1 binds the background to no parameter.
    graphics.InsertBackground(new (std::nothrow)
                                  IBitmapControl(p, 0, 0, -1, background, kBlendOpaque));

    // Loaded in the order the strips are first used; repeats are cache hits.
    const IBitmapInfo mixKnob = LoadStrip(graphics, kKnobImageId, kKnobName, kKnobFrames, 64, 6464);
    const IBitmapInfo masterKnob =
        LoadStrip(graphics, kKnobImageId, kKnobName, kKnobFrames, 64, 6464);
    const IBitmapInfo volumeKnob =
        LoadStrip(graphics, kKnobImageId, kKnobName, kKnobFrames, 64, 6464);
    const IBitmapInfo depthKnob =
        LoadStrip(graphics, kKnobImageId, kKnobName, kKnobFrames, 64, 6464);
    // Five frames of 64 pixels make the height of 320, so the selectors fall back to the same 64
    // by 64 cell as the knobs.
    const IBitmapInfo pitchSelector =
        LoadStrip(graphics, kSelectorImageId, kSelectorName, kSelectorFrames, 64, 320);
    const IBitmapInfo stereoSelector =
        LoadStrip(graphics, kStereoImageId, "resources/img/mono.png", kStereoFrames, 64, 128);
    const IBitmapInfo widthKnob =
        LoadStrip(graphics, kKnobImageId, kKnobName, kKnobFrames, 64, 6464);
    const IBitmapInfo timeSelector =
        LoadStrip(graphics, kSelectorImageId, kSelectorName, kSelectorFrames, 64, 320);

    // The controls stand 80 pixels apart from x = 20 to x = 580, each 64 wide, which leaves gaps
    // of 16. From left to right they are stereo switch, width, reverb volume, depth, pitch, time,
    // mix and master volume. The last one ends at 644, inside the editor's width of 665.
    const int y = kControlTop;
    graphics.AddControl(new (std::nothrow) IKnobMultiControl(p, 500, y, kMix, mixKnob,
                                                             kKnobVertical, kKnobGearing));
    graphics.AddControl(new (std::nothrow) IKnobMultiControl(p, 580, y, kMasterVolume, masterKnob,
                                                             kKnobVertical, kKnobGearing));
    graphics.AddControl(new (std::nothrow) IKnobMultiControl(p, 180, y, kReverbVolume, volumeKnob,
                                                             kKnobVertical, kKnobGearing));
    graphics.AddControl(new (std::nothrow) IKnobMultiControl(p, 260, y, kReverbDepth, depthKnob,
                                                             kKnobVertical, kKnobGearing));
    graphics.AddControl(new (std::nothrow) ISwitchControl(p, 340, y, kReverbPitch, pitchSelector));
    graphics.AddControl(new (std::nothrow) ISwitchControl(p, 20, y, kStereoSwitch, stereoSelector));
    graphics.AddControl(new (std::nothrow) IKnobMultiControl(p, 100, y, kStereoWidth, widthKnob,
                                                             kKnobVertical, kKnobGearing));
    graphics.AddControl(new (std::nothrow) ISwitchControl(p, 420, y, kReverbTime, timeSelector));

    // The fallback sizes come from the display's own constants, so they follow its geometry: three
    // screen frames of 108 rows give 324.
    const IBitmapInfo tuningScreen =
        LoadStrip(graphics, kTuningScreenImageId, "resources/img/tuning.png", 3,
                  TuningDisplay::kWidth, 3 * TuningDisplay::kHeight);
    // A bar frame has one pixel row per bar step, because the display uses the bar level directly
    // as a height in pixels.
    const IBitmapInfo tuningBars =
        LoadStrip(graphics, kTuningBarImageId, "resources/img/tuningbar.png", 2,
                  TuningDisplay::kBarWidth, 2 * TuningPicture::kBarSteps);
    const IBitmapInfo tuningLamps =
        LoadStrip(graphics, kTuningLampImageId, "resources/img/tuninglamp.png", 2,
                  TuningDisplay::kSegmentWidth, 2 * TuningDisplay::kLampHeight);
    // The display spans x from 20 to 644, flush with both ends of the control row, and y from 128
    // to 236, within the editor's height of 260.
    graphics.AddControl(new (std::nothrow)
                            TuningDisplay(p, kTidewellTuningDisplayX, kTidewellTuningDisplayY,
                                          tuning, tuningScreen, tuningBars, tuningLamps));

    // The name and value of the control in use, above the row (7 x 16 cells).
    const IBitmapInfo glyphs =
        LoadStrip(graphics, kGlyphImageId, "resources/img/glyphs.png", IValueReadout::kGlyphFrames,
                  7, 16 * IValueReadout::kGlyphFrames);
    // The readout gets the full editor width, so graphics must already have its final size here.
    graphics.SetValueReadout(new (std::nothrow) IValueReadout(p, glyphs, graphics.Width(), clock));
}

} // namespace tidewell
