/*
 * Runs TidewellProcessor blocks at four combinations of rate, stereo and time mode, changing pitch
 * and depth between blocks, and checks that no memory is allocated or freed meanwhile.
 */
#include "engine/TidewellProcessor.h"

#include <cmath>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "support/AllocationCounter.h"

namespace tidewell {

namespace {

TEST(ProcessorRealtime, BlocksAllocateNothingIncludingTheAnalyses) {
    const struct {
        double rate;
        bool stereo;
        int timeMode;
    } cases[] = {{48000, true, 0}, {44100, false, 4}, {96000, true, 4}, {192000, true, 2}};
    for (const auto& c : cases) {
        auto p = std::make_unique<TidewellProcessor>(c.rate);
        p->SetMix(0.5);
        p->SetStereo(c.stereo);
        p->SetReverbTime(c.timeMode);
        std::vector<double> left(4096), right(4096);
        for (size_t n = 0; n < left.size(); ++n) {
            left[n] = std::sin(n * 0.05);
            right[n] = std::sin(n * 0.031);
        }
        // Inputs and outputs share the same buffers, so each block works on what the last one left
        // there.
        const double* inputs[2] = {left.data(), right.data()};
        double* outputs[2] = {left.data(), right.data()};

        // Built after the processor and the vectors, whose own allocations would otherwise enter
        // the counts.
        AllocationCounter counter;
        for (int block = 0; block < 40; ++block) { // several analyses at every rate
            p->ProcessBlock(inputs, outputs, 4096, false);
            p->SetReverbPitch(block % 5);
            p->SetReverbDepth(0.1 + 0.02 * block);
        }
        EXPECT_EQ(counter.Allocations(), 0u) << c.rate;
        EXPECT_EQ(counter.Frees(), 0u) << c.rate;
    }
}

} // namespace

} // namespace tidewell
