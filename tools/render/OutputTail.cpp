/*
 * Decides which rendered frames go to the file and when the render is over. Until SetInputEnd is
 * called every pushed frame passes straight through; afterwards Push counts frames against the
 * tail's limits and Ended reports when one is reached.
 */
#include "tools/render/OutputTail.h"

#include <algorithm>
#include <cmath>

#include "tools/render/RenderOptions.h"

#include "pluginterfaces/vst/ivstaudioprocessor.h"

namespace tidewell {

std::int64_t ReportedTailCap(std::uint32_t tailSamples, double sampleRate) {
    const auto longest = static_cast<std::int64_t>(std::llround(kMaxTailSeconds * sampleRate));
    if (tailSamples == Steinberg::Vst::kNoTail) {
        return 0;
    }
    if (tailSamples == Steinberg::Vst::kInfiniteTail) {
        return static_cast<std::int64_t>(std::llround(kInfiniteTailCapSeconds * sampleRate));
    }
    return std::min<std::int64_t>(tailSamples, longest);
}

OutputTail::OutputTail(int channelCount, double limit)
    : channels(channelCount), silenceLimit(limit) {}

void OutputTail::SetInputEnd(std::int64_t frames, TailLength tailLength) {
    inputFrames = frames;
    length = tailLength;
}

bool OutputTail::Ended() const {
    if (inputFrames < 0 || pushed < inputFrames) {
        return false;
    }
    // The silent run also counts silence at the end of the input, so a long enough quiet ending
    // can end the render without any tail.
    return pushed >= inputFrames + length.maxFrames ||
           (length.silentFramesToEnd > 0 && silentRun >= length.silentFramesToEnd);
}

bool OutputTail::IsSilent(const double* frame) const {
    for (int ch = 0; ch < channels; ++ch) {
        // The negated comparison makes NaN count as sound.
        if (!(std::fabs(frame[ch]) <= silenceLimit)) {
            return false;
        }
    }
    return true;
}

std::int64_t OutputTail::Push(const double* interleaved, std::int64_t frames) {
    ready.clear();
    // The end is tested before each frame, so a tail can stop in the middle of a block.
    for (std::int64_t j = 0; j < frames && !Ended(); ++j) {
        const double* frame = interleaved + j * channels;
        const bool silent = IsSilent(frame);
        silentRun = silent ? silentRun + 1 : 0;
        const bool inTail = inputFrames >= 0 && pushed >= inputFrames;
        ++pushed;
        if (inTail && length.silentFramesToEnd > 0 && silent) {
            held.insert(held.end(), frame, frame + channels);
            continue;
        }
        // Sound has returned, so the held silence goes out first to keep the order. Frames still
        // held at the end are never written.
        ready.insert(ready.end(), held.begin(), held.end());
        held.clear();
        ready.insert(ready.end(), frame, frame + channels);
    }
    return static_cast<std::int64_t>(ready.size()) / channels;
}

} // namespace tidewell
