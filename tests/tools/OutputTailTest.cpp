#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "tools/render/OutputTail.h"

#include "pluginterfaces/vst/ivstaudioprocessor.h"

namespace tidewell {

namespace {

constexpr double kLimit = 0.001; // the largest magnitude that counts as silence here

// A stereo stream of segments, each some frames of one level on the left (the right silent,
// which must not make a frame silent).
struct Segment {
    std::int64_t frames;
    double level;
};

std::vector<double> Stream(const std::vector<Segment>& segments) {
    std::vector<double> samples;
    for (const Segment& segment : segments) {
        for (std::int64_t j = 0; j < segment.frames; ++j) {
            samples.push_back(j % 2 == 0 ? segment.level : -segment.level);
            samples.push_back(0.0);
        }
    }
    return samples;
}

// Pushes the stream in blocks, as the render loop does (the input's length given once the
// input has ended), and returns the frames written, which must be the stream's first ones.
std::int64_t WrittenFrames(const std::vector<double>& stream, std::int64_t inputFrames,
                           TailLength length, std::int64_t block) {
    OutputTail tail(2, kLimit);
    std::vector<double> written;
    const auto total = static_cast<std::int64_t>(stream.size() / 2);
    bool inputEndGiven = false;
    for (std::int64_t at = 0; at < total && !tail.Ended(); at += block) {
        if (!inputEndGiven && at + block >= inputFrames) {
            tail.SetInputEnd(inputFrames, length);
            inputEndGiven = true;
        }
        const std::int64_t n = std::min(block, total - at);
        const std::int64_t ready = tail.Push(stream.data() + at * 2, n);
        written.insert(written.end(), tail.ReadyFrames(), tail.ReadyFrames() + ready * 2);
    }
    EXPECT_EQ(std::vector<double>(stream.begin(), stream.begin() + written.size()), written);
    return static_cast<std::int64_t>(written.size() / 2);
}

} // namespace

TEST(OutputTail, EndsAtTheLastSoundOnceSilentForLongEnoughAtMostAtTheCap) {
    struct Case {
        const char* name;
        std::vector<Segment> stream; // the input's 100 frames first
        TailLength length;
        std::int64_t expected;
    };
    const TailLength untilSilent{1000, 50}; // cap 1000 frames, 50 silent frames end it
    const Case cases[] = {
        {"ringing that stops before the cap",
         {{100, 0.5}, {230, 0.01}, {2000, 0.0}},
         untilSilent,
         330},
        {"a sample at the limit is silent",
         {{100, 0.5}, {230, 0.01}, {2000, kLimit}},
         untilSilent,
         330},
        {"a quiet moment shorter than the silence that ends it is kept",
         {{100, 0.5}, {20, 0.01}, {49, 0.0}, {10, 0.01}, {2000, 0.0}},
         untilSilent,
         179},
        {"ringing that goes on is cut at the cap", {{100, 0.5}, {2000, 0.01}}, untilSilent, 1100},
        {"up to the last sound before the cap",
         {{100, 0.5}, {990, 0.01}, {2000, 0.0}},
         untilSilent,
         1090},
        {"an input that ends in sound, then silence: nothing added",
         {{100, 0.5}, {2000, 0.0}},
         untilSilent,
         100},
        {"an input that ends in silence is kept whole",
         {{60, 0.5}, {40, 0.0}, {2000, 0.0}},
         untilSilent,
         100},
        {"an input already silent long enough: no tail",
         {{40, 0.5}, {60, 0.0}, {5, 0.01}, {2000, 0.0}},
         untilSilent,
         100},
        {"no tail reported", {{100, 0.5}, {2000, 0.01}}, {0, 50}, 100},
        {"--tail 0", {{100, 0.5}, {2000, 0.01}}, {0, 0}, 100},
        {"a fixed tail keeps its silence", {{100, 0.5}, {30, 0.01}, {2000, 0.0}}, {700, 0}, 800},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<double> stream = Stream(c.stream);
        for (std::int64_t block : {1, 7, 64, 4096}) {
            SCOPED_TRACE("block " + std::to_string(block));
            EXPECT_EQ(WrittenFrames(stream, 100, c.length, block), c.expected);
        }
    }
}

TEST(OutputTail, ReportedTailCapsTheDefaultTail) {
    using Steinberg::Vst::kInfiniteTail;
    using Steinberg::Vst::kNoTail;
    EXPECT_EQ(ReportedTailCap(kNoTail, 48000.0), 0);
    EXPECT_EQ(ReportedTailCap(240000, 48000.0), 240000);
    EXPECT_EQ(ReportedTailCap(kInfiniteTail, 48000.0), 30 * 48000);
    EXPECT_EQ(ReportedTailCap(kInfiniteTail - 1, 1000.0), 3600 * 1000); // the longest --tail
}

} // namespace tidewell
