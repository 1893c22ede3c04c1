#pragma once

namespace tidewell {

// The effect's parameters by index: host id, position in state and presets, editor binding.
enum TidewellParam {
    kMix = 0,
    kMasterVolume,
    kReverbVolume,
    kReverbDepth,
    kReverbPitch,
    kStereoSwitch,
    kStereoWidth,
    kReverbTime,
    kTidewellParamCount
};

} // namespace tidewell
