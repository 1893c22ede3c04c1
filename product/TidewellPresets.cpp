#include "product/TidewellPresets.h"

namespace tidewell {

// Mix, Master Volume, Reverb Volume, Reverb Depth, Reverb Pitch, Stereo Switch, Stereo Width,
// Reverb Time.
const TidewellPreset kTidewellFactoryPresets[kTidewellFactoryPresetCount] = {
    // The lowest row rings long and dark under bass and low voices.
    {"Deep Low Ring", {45.0, 100.0, 110.0, 85.0, 0.0, 1.0, 30.0, 0.0}},
    // The highest row: a bright, airy shimmer above the source.
    {"Bright High Row", {35.0, 100.0, 95.0, 60.0, 4.0, 1.0, 40.0, 0.0}},
    // The second bank at its longest, for pads and slow chords.
    {"Long Second Bank", {40.0, 100.0, 100.0, 70.0, 2.0, 1.0, 35.0, 4.0}},
    // Wet only and at full width, for an effect bus fed by sends.
    {"Wide Wet Send", {100.0, 100.0, 120.0, 75.0, 2.0, 1.0, 50.0, 2.0}},
    // A light touch of pitched room behind a lead.
    {"Subtle Room", {18.0, 105.0, 70.0, 25.0, 2.0, 1.0, 20.0, 0.0}},
    // Both channels from one network, for a centred, focused halo.
    {"Mono Halo", {30.0, 105.0, 90.0, 50.0, 3.0, 0.0, 0.0, 1.0}},
    // Deepest feedback in a low row with the second bank: a drone that follows the harmony.
    {"Dark Drone", {60.0, 90.0, 90.0, 91.0, 1.0, 1.0, 45.0, 3.0}},
    // Short and high, for percussive parts.
    {"Tight Ambience", {22.0, 108.0, 80.0, 15.0, 3.0, 1.0, 25.0, 1.0}},
};

} // namespace tidewell
