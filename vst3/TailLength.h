#pragma once

namespace tidewell {

// How long the reverb can ring after its input goes silent. With the comb feedback at most
// 0.91 and the longest comb delay about 31 ms, the ringing falls below -120 dB in about 4.5 s;
// the second bank's longest delay comes on top. Hosts that stop processing silent plug-ins
// must not cut this off, so the tail is reported, rounded up to whole seconds.
constexpr double kReverbTailSeconds = 5.0;

} // namespace tidewell
