#pragma once

#include "plugin/IHeapBuffer.h"
#include "plugin/IHeapText.h"

namespace tidewell {

// Per-channel records between the host's buffers and the pointer arrays that ProcessBlock
// receives. The scratch buffer stands in for a channel the host does not supply, and holds the
// double-precision copy of a single-precision host buffer.
struct InputChannel {
    explicit InputChannel(double** slotInArray) : slot(slotInArray), scratch(4096) {}

    double* ScratchData() { return static_cast<double*>(scratch.Data()); }
    int ScratchFrames() const { return scratch.Size() / static_cast<int>(sizeof(double)); }

    bool connected = false;
    double** slot;
    IHeapBuffer scratch;
    IHeapText label;
};

struct OutputChannel {
    explicit OutputChannel(double** slotInArray) : slot(slotInArray), scratch(4096) {}

    double* ScratchData() { return static_cast<double*>(scratch.Data()); }
    int ScratchFrames() const { return scratch.Size() / static_cast<int>(sizeof(double)); }

    bool connected = false;
    double** slot;
    float* floatDest = nullptr;
    IHeapBuffer scratch;
    IHeapText label;
};

// Delay line used by bypass while the plug-in reports latency: one run of delay samples per
// input channel, the run of channel c starting at c * delay.
struct LatencyLine {
    LatencyLine(int nInChannels, int nOutChannels)
        : samples(4096), nIn(nInChannels), nOut(nOutChannels) {}

    // Sizes the line for a new delay and clears it; false when out of memory (the line then
    // has delay 0 and is not used).
    bool Reset(int delaySamples);
    // The sample that entered channel c delay frames ago; stores in in its place.
    double Exchange(int c, double in) {
        double* run = static_cast<double*>(samples.Data()) + c * delay;
        const double out = run[writePos];
        run[writePos] = in;
        return out;
    }
    void Advance() {
        if (++writePos >= delay) {
            writePos = 0;
        }
    }

    IHeapBuffer samples;
    int writePos = 0;
    int nIn;
    int nOut;
    int delay = 0;
};

} // namespace tidewell
