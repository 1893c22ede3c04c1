#pragma once

#include "engine/TuningSnapshot.h"

#include <cstdint>

namespace tidewell {

// What the tuning display draws of a snapshot, reduced to the steps it can show: which screen
// (both channels, channel 0 alone, or at rest), each pitch class's level bar in pixels and, for
// each bank, how many of its lines ring at the class, in eighths of a line. Two snapshots that draw
// the same give equal pictures, so the display repaints only when this changes.
struct TuningPicture {
    enum Screen : uint8_t { kStereo = 0, kMono = 1, kAtRest = 2 };
    static constexpr int kBarSteps = 26; // the bars' full height in layout pixels
    static constexpr int kLampSteps = 8; // a lamp's full strength
    // A profile peak below this counts as this, so that a fading input lowers the bars instead
    // of showing the noise of near silence at full height.
    static constexpr double kLevelFloor = 1e-3;

    Screen screen = kAtRest;
    uint8_t bar[TuningSnapshot::kChannels][12] = {};
    uint8_t firstLamp[TuningSnapshot::kChannels][12] = {};
    uint8_t secondLamp[TuningSnapshot::kChannels][12] = {};

    bool operator==(const TuningPicture& other) const;
    bool operator!=(const TuningPicture& other) const { return !(*this == other); }
};

// The picture of a snapshot. Levels are the profile's values above the channel's average (the
// classes the lines may move to) against the larger of the shown channels' peak and kLevelFloor.
// A steady line counts fully at its class; during a crossfade it counts at the class it fades to
// by its fade-in and at the class it leaves by the rest. The second bank's lamps show only while it
// runs, channel 1 only while it runs, and nothing at rest.
TuningPicture PictureOf(const TuningSnapshot& snapshot);

} // namespace tidewell
