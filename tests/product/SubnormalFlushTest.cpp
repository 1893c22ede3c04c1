// The processing call through VST3 flushes subnormal numbers for its duration only: a tail that
// would decay into subnormal numbers reaches exact silence, and the caller's floating-point mode
// is what it was.
#include <cmath>
#include <cstdint>
#include <memory>

#include <gtest/gtest.h>

#include "product/Tidewell.h"
#include "tools/vst3host/ProcessBuffers.h"

#if defined(__SSE2__)
#include <xmmintrin.h>

namespace tidewell {

namespace {

using namespace Steinberg;
using namespace Steinberg::Vst;

std::unique_ptr<Tidewell> Started(ProcessBuffers& buffers) {
    auto effect = std::make_unique<Tidewell>();
    EXPECT_TRUE(effect->SelectPreset(0));
    SpeakerArrangement stereo = SpeakerArr::kStereo;
    effect->setBusArrangements(&stereo, 1, &stereo, 1);
    ProcessSetup setup = MakeProcessSetup(48000.0, buffers.MaxFrames(), kSample64);
    EXPECT_EQ(effect->setupProcessing(setup), kResultOk);
    effect->setActive(true);
    return effect;
}

TEST(SubnormalFlush, DecayingTailReachesExactSilenceWithoutSubnormals) {
    ProcessBuffers buffers(2, 2, 512, kSample64);
    auto effect = Started(buffers);
    std::uint32_t seed = 5;
    long subnormals = 0;
    double last = 1.0;
    for (int block = 0; block < 48000 * 9 / 512; ++block) {
        const bool loud = block < 48000 / 512;
        for (int ch = 0; ch < 2; ++ch) {
            for (int j = 0; j < 512; ++j) {
                seed = seed * 1664525u + 1013904223u;
                buffers.Input64(ch)[j] = loud ? ((seed >> 8) / double(1u << 24) - 0.5) : 0.0;
            }
        }
        effect->process(buffers.Prepare(512));
        for (int ch = 0; ch < 2; ++ch) {
            for (int j = 0; j < 512; ++j) {
                subnormals += std::fpclassify(buffers.Output64(ch)[j]) == FP_SUBNORMAL ? 1 : 0;
            }
        }
        last = std::fabs(buffers.Output64(0)[511]) + std::fabs(buffers.Output64(1)[511]);
    }
    EXPECT_EQ(subnormals, 0);
    EXPECT_EQ(last, 0.0); // without the flush the tail rings on in subnormal numbers
}

TEST(SubnormalFlush, CallersModeIsRestoredWhateverItWas) {
    ProcessBuffers buffers(2, 2, 64, kSample64);
    auto effect = Started(buffers);
    const unsigned original = _mm_getcsr();
    for (unsigned mode :
         {original & ~0x8040u, original | 0x8040u, (original & ~0x8040u) | 0x6000u}) {
        _mm_setcsr(mode);
        effect->process(buffers.Prepare(64));
        const unsigned after = _mm_getcsr();
        _mm_setcsr(original);
        EXPECT_EQ(after & ~0x3fu, mode & ~0x3fu); // the exception flags may be raised
    }
}

} // namespace

} // namespace tidewell
#endif
