/*
 * Shows the newest tuning as a picture made of strip frames. On a timer tick OnTimerTick takes a
 * snapshot from the source, reduces it to a TuningPicture and marks the control dirty if that
 * differs from the one held. Draw works from the held picture alone, so it can run again at any
 * time without consuming a snapshot. Pixel positions come from the constants in the class, and the
 * images pass through DrawFrame.
 */
#include "product/TuningDisplay.h"

#include "editor/IGraphics.h"
#include "editor/ImageFrames.h"

namespace tidewell {

namespace {

// These values are frame positions, counted from 0, in the bar and lamp strips, so they must match
// the order of the artwork.
enum BarFrame { kBarUp = 0, kBarDown = 1 };
enum LampFrame { kFirstBankLamp = 0, kSecondBankLamp = 1 };

} // namespace

TuningDisplay::TuningDisplay(IPlugBase* plugin, int x, int y, TuningSource* source,
                             const IBitmapInfo& screen, const IBitmapInfo& bars,
                             const IBitmapInfo& lamps)
    : IControl(plugin, IBounds(x, y, x + kWidth, y + kHeight), -1, IBlend(kBlendOpaque, 1.0f)),
      mSource(source), mScreen(screen), mBars(bars), mLamps(lamps) {}

void TuningDisplay::OnTimerTick() {
    // Without a new snapshot the last picture stays up; it is not reset to rest.
    if (mSource == nullptr || !mSource->TakeNewestTuning(mTaken)) {
        return;
    }
    const TuningPicture picture = PictureOf(mTaken);
    // Comparing pictures rather than snapshots avoids a redraw when the tuning moved by less than
    // the picture can show.
    if (picture != mPicture) {
        mPicture = picture;
        MarkDirty(false);
    }
}

void TuningDisplay::DrawFrame(IGraphics& graphics, const IBitmapInfo& strip, int frame,
                              const IBounds& dest, int skipTop, float weight) {
    const IBlend blend(kBlendSourceAlpha, weight);
    // FrameOffset counts frames from 1, hence the + 1. Adding skipTop starts the copy that many
    // rows further down within the frame.
    graphics.DrawImage(strip, dest, 0, FrameOffset(strip, frame + 1) + skipTop, &blend);
}

bool TuningDisplay::Draw(IGraphics& graphics) {
    // The screen value doubles as the frame number, so its enumerators must keep the order of the
    // frames in the strip.
    DrawFrame(graphics, mScreen, mPicture.screen, mRect, 0, 1.0f);
    const int channels = mPicture.screen == TuningPicture::kStereo ? 2 : 1;
    for (int ch = 0; ch < channels; ++ch) {
        for (int c = 0; c < 12; ++c) {
            // For c = 0 the centre is 48 + 24 = 72, which puts the bar at 60 and the lamps at 56.
            // For c = 11 it is 600, and the lamps end at 616, inside the width of 624.
            const int centre = mRect.left + kLabelWidth + kColumnWidth * c + kColumnWidth / 2;
            const int barLeft = centre - kBarWidth / 2;
            const int lampLeft = centre - kLampWidth / 2;
            const int bar = mPicture.bar[ch][c];
            if (bar > 0) {
                // The bar's part next to the names: its base when it grows up, its top when down.
                if (ch == 0) {
                    // The bottom edge stays fixed and the top rows of the frame are skipped: a bar
                    // of 10 covers rows 18 to 28 and shows the last 10 rows of its frame.
                    const int bottom = mRect.top + kUpperBarBottom;
                    DrawFrame(graphics, mBars, kBarUp,
                              IBounds(barLeft, bottom - bar, barLeft + kBarWidth, bottom),
                              TuningPicture::kBarSteps - bar, 1.0f);
                } else {
                    // Here the top edge is fixed, so a bar of 10 covers rows 80 to 90 and needs no
                    // skip.
                    const int top = mRect.top + kLowerBarTop;
                    DrawFrame(graphics, mBars, kBarDown,
                              IBounds(barLeft, top, barLeft + kBarWidth, top + bar), 0, 1.0f);
                }
            }
            const int lamps[2] = {mPicture.firstLamp[ch][c], mPicture.secondLamp[ch][c]};
            const int rows[2][2] = {{kUpperFirstLamp, kUpperSecondLamp},
                                    {kLowerFirstLamp, kLowerSecondLamp}};
            for (int bank = 0; bank < 2; ++bank) {
                const int top = mRect.top + rows[ch][bank];
                // Segment k lights for the k-th line at the class, a share of a line in part.
                for (int k = 0; k < ChannelTuning::kLinesPerBank; ++k) {
                    // A lamp level counts kLampSteps for each whole line. At one and a half times
                    // kLampSteps, segment 0 is drawn at full weight, segment 1 at 0.5, and segment
                    // 2 ends the loop, since later shares can only be smaller.
                    const int share = lamps[bank] - k * TuningPicture::kLampSteps;
                    if (share <= 0) {
                        break;
                    }
                    const int left = lampLeft + k * (kSegmentWidth + kSegmentGap);
                    const float weight =
                        share >= TuningPicture::kLampSteps
                            ? 1.0f
                            : static_cast<float>(share) / TuningPicture::kLampSteps;
                    DrawFrame(graphics, mLamps, bank == 0 ? kFirstBankLamp : kSecondBankLamp,
                              IBounds(left, top, left + kSegmentWidth, top + kLampHeight), 0,
                              weight);
                }
            }
        }
    }
    return true;
}

} // namespace tidewell
