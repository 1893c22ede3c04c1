// setState on arbitrary streams: short, long, and failing at any read. Whatever arrives, the
// instance afterwards holds a whole state (finite values inside their ranges, a bypass flag of
// 0 or 1) and processes finite audio.
//
// Input: one byte choosing the stream's failure, one byte for where it fails, one byte for the
// interface the state goes through; the rest is the stream's contents.

#include "tests/fuzz/FuzzInput.h"
#include "tests/stress/InProcessEffect.h"

#include "tools/vst3host/MemoryStream.h"
#include "tools/vst3host/ProcessBuffers.h"

#include <cmath>
#include <vector>

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace tidewell {

namespace {

constexpr int kParamCount = 8;
constexpr std::size_t kStateBytes = kParamCount * 8 + 4;
constexpr int32 kBlock = 64;

struct Target {
    InProcessEffect effect;
    ProcessBuffers buffers{2, 2, kBlock, kSample32};
    std::vector<std::uint8_t> defaults;

    Target() {
        effect.Start(2, kSample32, kBlock);
        MemoryStream stream;
        effect.Controller()->getState(&stream);
        defaults = stream.Bytes();
    }
};

Target& Shared() {
    static Target* target = new Target(); // lives until the process ends
    return *target;
}

void CheckWholeState(Target& target) {
    MemoryStream stream;
    FUZZ_CHECK(target.effect.Controller()->getState(&stream) == kResultOk);
    const std::vector<std::uint8_t>& bytes = stream.Bytes();
    FUZZ_CHECK(bytes.size() == kStateBytes);
    for (int i = 0; i < kParamCount; ++i) {
        FuzzInput value(bytes.data() + 8 * i, 8);
        const double plain = value.Double();
        const IParamRecord* record = target.effect.Effect().GetParam(i);
        FUZZ_CHECK(std::isfinite(plain));
        FUZZ_CHECK(plain >= record->Min() && plain <= record->Max());
    }
    FuzzInput flag(bytes.data() + 8 * kParamCount, 4);
    const std::uint32_t bypass = flag.Word();
    FUZZ_CHECK(bypass == 0 || bypass == 1);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Target& target = Shared();
    // Every input starts from the defaults, so that a finding replays alone.
    {
        MemoryStream reset(target.defaults);
        target.effect.Controller()->setState(&reset);
    }

    FuzzInput input(data, size);
    const std::uint8_t failure = input.Byte();
    const std::uint8_t where = input.Byte();
    const std::uint8_t route = input.Byte();
    MemoryStream stream(std::vector<std::uint8_t>(input.Rest(), input.Rest() + input.RestSize()));
    switch (failure % 4) {
    case 1:
        stream.FailReadsAfter(where);
        break;
    case 2:
        stream.FailReadCall(1 + where % 3);
        break;
    case 3:
        stream.FailReadsAfter(where);
        stream.FailReadCall(1 + where % 3);
        break;
    default:
        break;
    }
    switch (route % 3) {
    case 0:
        target.effect.Controller()->setState(&stream);
        break;
    case 1:
        target.effect.Component()->setState(&stream);
        break;
    default:
        target.effect.Controller()->setComponentState(&stream);
        break;
    }

    CheckWholeState(target);
    for (int c = 0; c < 2; ++c) {
        for (int32 j = 0; j < kBlock; ++j) {
            target.buffers.Input32(c)[j] = static_cast<float>(0.5 * std::sin(0.05 * j + c));
        }
    }
    FUZZ_CHECK(target.effect.Processor()->process(target.buffers.Prepare(kBlock)) == kResultOk);
    for (int c = 0; c < 2; ++c) {
        for (int32 j = 0; j < kBlock; ++j) {
            FUZZ_CHECK(std::isfinite(target.buffers.Output32(c)[j]));
        }
    }
    return 0;
}

} // namespace tidewell
