#pragma once

#include "engine/Lanes.h"
#include "engine/ResonatorNetwork.h"

namespace tidewell {

// The working buffers of one pass over at most kFrames host frames, handed from stage to
// stage. Each holds one thing; the stage that writes it and the ones that read it are named.
// Frames are host frames of the pass; samples are the wet path's samples of a stretch (one per
// frame at the host rate, one per rate factor frames when decimating).
struct PassBuffers {
    static constexpr int kChannelCount = 2;
    static constexpr int kFrames = 256;
    static constexpr int kLineCount = ResonatorNetwork::kLineCount;

    // Written by the input stage (or, decimating, by the decimation loop): each frame's input
    // as the channels take it, channel 0 in lane 0. Read by the analysers' input filter, the
    // decimation and the mix (the dry signal).
    Lanes taken[kFrames] = {};
    // The same per channel, where the host-rate wet path cannot read the host's buffers.
    double takenChannels[kChannelCount][kFrames] = {};
    // Where the host-rate first bank reads each channel's input: takenChannels, or the host's
    // buffers when nothing writes them before it has read them.
    const double* channelInputs[kChannelCount] = {};
    // Where the decimation loop takes each channel's input itself (null: from taken).
    const double* hostInputs[kChannelCount] = {};

    // The analysers' input filter: the last section's two newest intermediate values when the
    // pass began, its intermediate value per frame, and its output on the frames the
    // analysers take.
    Lanes analysisStart[2] = {};
    Lanes analysisInputs[kFrames] = {};
    Lanes analysisOutputs[kFrames] = {};

    // Per stretch: the decimated inputs of the first bank, each line's outputs (first bank,
    // then second bank), the saturated line sums, the second bank's inputs and the wet values
    // (after the high-pass or the second bank, then after the tone filter at the host rate).
    double decimated[kChannelCount][kFrames] = {};
    double lineOutputs[kChannelCount][kLineCount][kFrames] = {};
    Lanes lineSums[kFrames] = {};
    double bankInputs[kChannelCount][kFrames] = {};
    Lanes wetValues[kFrames] = {};
    // Decimating: the interpolated wet values of the pass's frames, read by the mix.
    Lanes hostWet[kFrames] = {};
};

} // namespace tidewell
