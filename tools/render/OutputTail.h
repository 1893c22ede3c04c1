#pragma once

#include <cstdint>
#include <vector>

namespace tidewell {

// How long a render goes on after its input ends.
struct TailLength {
    std::int64_t maxFrames = 0; // frames after the input, at most
    // When above 0, the render ends once the output has been silent for this many frames, and
    // the output ends at its last sound; otherwise it is maxFrames longer than the input.
    std::int64_t silentFramesToEnd = 0;
};

// How long the output stays silent before a render that runs until silence ends: longer than
// the quiet moments inside a decaying tail (combs beating against each other, the echo of a
// long delay).
constexpr double kSilenceToEndSeconds = 1.0;

// The default tail's longest run for a plug-in that reports an infinite tail.
constexpr double kInfiniteTailCapSeconds = 30.0;

// The frames a default tail runs at most for what IAudioProcessor::getTailSamples reports:
// none for kNoTail (the plug-in's output ends with its input, as a host takes it),
// kInfiniteTailCapSeconds for kInfiniteTail, otherwise the reported samples, at most
// kMaxTailSeconds (the longest --tail).
std::int64_t ReportedTailCap(std::uint32_t tailSamples, double sampleRate);

// The render's output on its way to the file, frame by frame in order. The frames the input
// covers all go through; after them comes the tail (TailLength). A tail that runs until
// silence holds its silent frames back until sound follows them, so that the silence it ends
// on is not written.
class OutputTail {
public:
    // silenceLimit: the largest magnitude the output file stores as 0
    // (AudioFileWriter::SilenceLimit); a frame is silent when every sample is within it.
    OutputTail(int channels, double silenceLimit);

    // Once the input has ended, before a frame after it comes: the frames it covers and the
    // tail that follows them.
    void SetInputEnd(std::int64_t inputFrames, TailLength length);

    // Takes the next output frames (interleaved) and returns how many are to be written now,
    // from ReadyFrames(). Frames after the end are dropped.
    std::int64_t Push(const double* interleaved, std::int64_t frames);
    const double* ReadyFrames() const { return ready.data(); }

    // True once the output is complete: nothing pushed from now on is written.
    bool Ended() const;

private:
    bool IsSilent(const double* frame) const;

    int channels;
    TailLength length;
    double silenceLimit;
    std::int64_t inputFrames = -1; // unknown until the input ends
    std::int64_t pushed = 0;
    std::int64_t silentRun = 0; // silent frames up to the last one pushed
    std::vector<double> ready;
    std::vector<double> held; // silent tail frames since the last sound
};

} // namespace tidewell
