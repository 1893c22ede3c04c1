#pragma once

#include "editor/IBitmapInfo.h"
#include "editor/IControl.h"
#include "product/TuningPicture.h"
#include "product/TuningSource.h"

namespace tidewell {

// The tuning display: twelve columns C .. B, the left channel's half above the note names and
// the right channel's below, each with the analyser's level bars growing away from the names and
// lamps where the lines ring (the first bank next to the names, the second beyond; a lamp lights
// a segment for each line at its class). Drawn from three strips: the screen (frames: both
// channels, channel 0 alone, at rest), the bars (growing up, growing down) and the lamp segments
// (first bank, second bank). Every timer tick it takes the
// newest tuning from its source and is marked for drawing only when the picture changed. Not
// bound to a parameter; user-interface thread only.
class TuningDisplay : public IControl {
public:
    // Geometry in layout pixels from the display's top left corner; the strips are drawn to it.
    static constexpr int kWidth = 624;
    static constexpr int kHeight = 108;
    static constexpr int kLabelWidth = 48;
    static constexpr int kColumnWidth = 48;
    static constexpr int kBarWidth = 24;
    static constexpr int kUpperBarBottom = 28;
    static constexpr int kLowerBarTop = 80;
    static constexpr int kLampWidth = 32;
    static constexpr int kLampHeight = 6;
    static constexpr int kSegmentWidth = 7;
    static constexpr int kSegmentGap = 1;
    static constexpr int kUpperFirstLamp = 38;
    static constexpr int kUpperSecondLamp = 30;
    static constexpr int kLowerFirstLamp = 64;
    static constexpr int kLowerSecondLamp = 72;

    // source (borrowed; null: always at rest) gives the tuning.
    TuningDisplay(IPlugBase* plugin, int x, int y, TuningSource* source, const IBitmapInfo& screen,
                  const IBitmapInfo& bars, const IBitmapInfo& lamps);

    void OnTimerTick() override;
    bool Draw(IGraphics& graphics) override;

    const TuningPicture& Picture() const { return mPicture; }

private:
    // Frame (from 0) of the strip into dest, from skipTop rows into the frame, at weight.
    void DrawFrame(IGraphics& graphics, const IBitmapInfo& strip, int frame, const IBounds& dest,
                   int skipTop, float weight);

    TuningSource* mSource;
    IBitmapInfo mScreen;
    IBitmapInfo mBars;
    IBitmapInfo mLamps;
    TuningSnapshot mTaken;
    TuningPicture mPicture;
};

} // namespace tidewell
