/*
 * Pulls audio from a reader block by block, passes it through a plug-in's process call and hands
 * the result to a writer, dropping the plug-in's latency at the start and running silence through
 * it after the input. Counts of frames read and frames processed decide when the loop stops and
 * what is dropped. Samples arrive interleaved, go through ProcessBuffers one channel at a time,
 * and are interleaved again for OutputTail, which says how many are ready to write. A separate
 * call delivers parameter changes without audio.
 */
#include "tools/render/RenderLoop.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "tools/render/AudioFile.h"
#include "tools/render/OutputTail.h"
#include "tools/render/ProgressBar.h"
#include "tools/vst3host/PluginInstance.h"
#include "tools/vst3host/ProcessBuffers.h"

#include "pluginterfaces/vst/ivstprocesscontext.h"

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace tidewell {

namespace {

// Sample j of channel ch sits at j * channels + ch, so in stereo the second channel of frame 3 is
// element 7. Values narrow to float when the buffers hold 32-bit samples.
void Deinterleave(const std::vector<double>& interleaved, int channels, int frames,
                  ProcessBuffers& buffers) {
    for (int ch = 0; ch < channels; ++ch) {
        if (buffers.SampleSize() == kSample64) {
            double* dest = buffers.Input64(ch);
            for (int j = 0; j < frames; ++j) {
                dest[j] = interleaved[static_cast<size_t>(j * channels + ch)];
            }
        } else {
            float* dest = buffers.Input32(ch);
            for (int j = 0; j < frames; ++j) {
                dest[j] = static_cast<float>(interleaved[static_cast<size_t>(j * channels + ch)]);
            }
        }
    }
}

void Interleave(ProcessBuffers& buffers, int channels, int frames,
                std::vector<double>& interleaved) {
    for (int ch = 0; ch < channels; ++ch) {
        for (int j = 0; j < frames; ++j) {
            interleaved[static_cast<size_t>(j * channels + ch)] =
                buffers.SampleSize() == kSample64 ? buffers.Output64(ch)[j]
                                                  : static_cast<double>(buffers.Output32(ch)[j]);
        }
    }
}

} // namespace

std::int64_t RenderThrough(PluginInstance& plugin, AudioFileReader& reader, AudioFileWriter& writer,
                           const RenderSettings& settings, IParameterChanges* firstBlockChanges,
                           ProgressBar& progress, std::string& error) {
    const int channels = reader.Channels();
    const int block = settings.blockSize;
    const std::int64_t latency = std::max<std::int64_t>(0, plugin.Processor()->getLatencySamples());
    const double rate = reader.SampleRate();
    TailLength tail; // a default tail's cap is read once the first block has been processed
    // A given tail is a fixed length: 1.5 s at 44100 Hz makes 66150 frames.
    if (settings.tailSeconds) {
        tail.maxFrames = static_cast<std::int64_t>(std::llround(*settings.tailSeconds * rate));
    } else {
        tail.silentFramesToEnd =
            static_cast<std::int64_t>(std::llround(kSilenceToEndSeconds * rate));
    }
    OutputTail output(channels, writer.SilenceLimit());
    double expectedTotal = 0.0;

    ProcessBuffers buffers(channels, channels, block, settings.use64Bit ? kSample64 : kSample32);
    std::vector<double> input(static_cast<size_t>(block * channels));
    std::vector<double> rendered(static_cast<size_t>(block * channels));
    ProcessContext context{};
    context.state = ProcessContext::kPlaying;
    context.sampleRate = reader.SampleRate();

    std::int64_t processed = 0;
    std::int64_t readTotal = 0;
    std::int64_t written = 0;
    bool inputEnded = false;
    bool inputEndGiven = false;
    bool first = true;
    while (true) {
        std::int64_t got = 0;
        if (!inputEnded) {
            got = reader.Read(input.data(), block, error);
            if (got < 0) {
                return -1;
            }
            readTotal += got;
            // Input whose length is a multiple of the block size shows its end only on the next
            // read, which returns 0.
            inputEnded = got < block;
        }
        std::int64_t frames = block;
        if (inputEnded) {
            // Stops once input, tail and latency have all gone through. With 1000 input frames,
            // blocks of 512, latency 100 and a tail of 0, the calls hold 512, 512 and 76 frames;
            // the 100 dropped leave 1000.
            frames =
                std::min<std::int64_t>(block, readTotal + tail.maxFrames + latency - processed);
            if (frames <= 0) {
                break;
            }
        }
        // Clears what the previous read left behind a short one; once the input has ended, got is
        // 0 and the whole block becomes silence.
        std::fill(input.begin() + got * channels, input.end(), 0.0);
        const int n = static_cast<int>(frames);
        Deinterleave(input, channels, n, buffers);
        buffers.ClearOutputs();

        context.projectTimeSamples = processed;
        ProcessData& data = buffers.Prepare(n, first ? firstBlockChanges : nullptr, &context);
        if (plugin.Processor()->process(data) != kResultOk) {
            error = "the plug-in's process call failed";
            return -1;
        }
        if (settings.afterEachBlock != nullptr &&
            !settings.afterEachBlock->AfterProcess(plugin, error)) {
            return -1;
        }
        if (first) {
            if (!settings.tailSeconds) {
                // The tail may depend on the rate and on the settings, which the first block
                // has brought.
                tail.maxFrames = ReportedTailCap(plugin.Processor()->getTailSamples(), rate);
            }
            expectedTotal = static_cast<double>(std::max<std::int64_t>(reader.Frames(), 0) +
                                                tail.maxFrames + latency);
            first = false;
        }
        if (inputEnded && !inputEndGiven) {
            // Comes after the first-block step above, so the tail's cap is known even when the
            // input ends within the first block, and before Push sees this block.
            output.SetInputEnd(readTotal, tail);
            inputEndGiven = true;
        }

        Interleave(buffers, channels, n, rendered);
        // With latency 700 and blocks of 512, the first block is dropped whole, the second loses
        // 188 frames and keeps 324, and later ones lose none.
        const std::int64_t skip = std::clamp<std::int64_t>(latency - processed, 0, frames);
        if (frames > skip) {
            const std::int64_t kept = output.Push(rendered.data() + skip * channels, frames - skip);
            if (kept > 0 && !writer.Write(output.ReadyFrames(), kept, error)) {
                return -1;
            }
            written += kept;
        }
        processed += frames;
        progress.Update(expectedTotal > 0 ? processed / expectedTotal : 1.0);
        if (output.Ended()) {
            break;
        }
    }
    // Silent output can end the loop before the expected total is reached, so the bar is filled
    // here.
    progress.Update(1.0);
    progress.Finish();
    return written;
}

bool FlushParameterChanges(PluginInstance& plugin, int channels, int blockSize, bool use64Bit,
                           IParameterChanges* changes, std::string& error) {
    ProcessBuffers buffers(channels, channels, blockSize, use64Bit ? kSample64 : kSample32);
    // The buffers are sized for a full block although the call holds 0 samples, and no process
    // context goes with it.
    ProcessData& data = buffers.Prepare(0, changes, nullptr);
    if (plugin.Processor()->process(data) != kResultOk) {
        error = "the plug-in's process call failed";
        return false;
    }
    return true;
}

} // namespace tidewell
