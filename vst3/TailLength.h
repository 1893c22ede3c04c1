#pragma once

namespace tidewell {

// How long the reverb can ring after its input goes silent. At the longest settings (comb
// feedback 0.91 in the lowest row, the second bank, full volumes) a full-scale chord rings
// above -120 dBFS for almost 6 s; after 8 s of silence the effect is at rest and its output is
// exactly zero. Hosts that stop processing silent plug-ins must not cut the ringing off, so the
// tail reported is those 8 s.
constexpr double kReverbTailSeconds = 8.0;

} // namespace tidewell
