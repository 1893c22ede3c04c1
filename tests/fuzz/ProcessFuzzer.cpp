// process with arbitrary parameter-change queues (any ids, point counts and values, values
// that are not numbers and infinities included), block sizes up to the largest and past it,
// bus configurations, missing buses and bypass. Each input gets a new instance. At a host rate
// a host really uses, every output sample is finite, as long as the host's finite values stay
// inside 0 to 1: one outside goes into the record unlimited below (a "Mix" of -1e300 is
// allowed to overflow the output), and is only checked for undefined behaviour.
//
// Input: the set-up (channels, sample size, rate, largest block), then blocks: frames, buses
// and channel counts, and the queues with their points.

#include "tests/fuzz/FuzzInput.h"
#include "tests/stress/InProcessEffect.h"

#include "tools/vst3host/ParameterChanges.h"
#include "tools/vst3host/ProcessBuffers.h"
#include "vst3/Vst3Ids.h"

#include <cmath>
#include <memory>

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace tidewell {

namespace {

constexpr int kMaxBlocks = 12;
constexpr int kMaxQueues = 12;
constexpr int kMaxPoints = 6;
const double kUsualRates[] = {44100, 48000, 88200, 96000, 176400, 192000, 22050, 32000, 8000};

ParamID PickId(FuzzInput& input) {
    const std::uint8_t pick = input.Byte();
    if (pick < 160) {
        return pick % 8;
    }
    if (pick < 200) {
        return kBypassParamId;
    }
    if (pick < 230) {
        return kPresetParamId;
    }
    return input.Word(); // any id
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzInput input(data, size);
    InProcessEffect effect;

    const int32 channels = 1 + input.Pick(2);
    const int32 sampleSize = input.Pick(2) == 0 ? kSample32 : kSample64;
    const std::uint8_t rateChoice = input.Byte();
    const bool usualRate = rateChoice < 240;
    const double rate = usualRate ? kUsualRates[rateChoice % 9] : input.Double();
    const int32 maxBlock = 1 + static_cast<int32>(input.Word() % 2048);
    // A refused set-up leaves the instance as it was; processing must cope with that too.
    effect.Start(channels, sampleSize, maxBlock, rate);

    // The host's buffers: up to three channels per bus, room for blocks past the promise.
    const int32 capacity = maxBlock * 2 + 7;
    std::unique_ptr<ProcessBuffers> buffers[4][4];
    ParameterChanges changes(kMaxQueues, kMaxPoints);

    bool wildValues = false;
    const int blocks = 1 + input.Pick(kMaxBlocks);
    for (int b = 0; b < blocks && input.RestSize() > 0; ++b) {
        const int32 in = input.Pick(4);
        const int32 out = input.Pick(4);
        const std::uint8_t frameChoice = input.Byte();
        const int32 frames = frameChoice < 200   ? static_cast<int32>(input.Word() % (maxBlock + 1))
                             : frameChoice < 230 ? maxBlock
                             : frameChoice < 250 ? capacity
                                                 : 0;
        std::unique_ptr<ProcessBuffers>& chosen = buffers[in][out];
        if (!chosen) {
            chosen = std::make_unique<ProcessBuffers>(in, out, capacity, sampleSize);
            for (int32 c = 0; c < in; ++c) {
                for (int32 j = 0; j < capacity; ++j) {
                    const double sample = 0.7 * std::sin(0.02 * j * (c + 1));
                    if (sampleSize == kSample64) {
                        chosen->Input64(c)[j] = sample;
                    } else {
                        chosen->Input32(c)[j] = static_cast<float>(sample);
                    }
                }
            }
        }

        changes.Clear();
        const int queues = input.Pick(kMaxQueues + 1);
        for (int q = 0; q < queues; ++q) {
            const ParamID id = PickId(input);
            int32 index = 0;
            IParamValueQueue* queue = changes.addParameterData(id, index);
            const int points = input.Pick(kMaxPoints + 1);
            for (int p = 0; queue != nullptr && p < points; ++p) {
                const int32 offset = static_cast<int32>(input.Word() % (maxBlock + 1));
                const double value = input.Byte() < 128 ? input.Byte() / 255.0 : input.Double();
                int32 pointIndex = 0;
                queue->addPoint(offset, value, pointIndex);
                wildValues = wildValues || (std::isfinite(value) && (value < 0.0 || value > 1.0));
            }
        }

        FUZZ_CHECK(effect.Processor()->process(chosen->Prepare(frames, &changes)) == kResultOk);
        for (int32 c = 0; usualRate && !wildValues && c < out; ++c) {
            for (int32 j = 0; j < frames; ++j) {
                const double sample =
                    sampleSize == kSample64 ? chosen->Output64(c)[j] : chosen->Output32(c)[j];
                FUZZ_CHECK(std::isfinite(sample));
            }
        }
    }
    return 0;
}

} // namespace tidewell
