// The tuning exchange under a writer and a reader at full speed: the reader sees whole
// snapshots only, never an older one after a newer, and the newest one in the end. Meant to run
// under ThreadSanitizer too.

#include "engine/TuningExchange.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <thread>

namespace tidewell {

namespace {

// The writer publishes at least this many, and goes on until the reader has taken a share
// of them while the writer ran (up to a bound, for a machine that starves one thread).
constexpr int64_t kSnapshots = 200000;
constexpr int64_t kTakenWhileWriting = 1000;
constexpr int64_t kMostSnapshots = 100000000;

// Every field of snapshot n is made from n, so that a torn one shows.
void Fill(TuningSnapshot& s, int64_t n) {
    s.frames = n;
    s.channelsRunning = 1 + static_cast<int>(n % 2);
    s.secondBankRuns = n % 3 == 0;
    s.atRest = n % 5 == 0;
    for (int ch = 0; ch < TuningSnapshot::kChannels; ++ch) {
        ChannelTuning& c = s.channels[ch];
        for (int i = 0; i < 12; ++i) {
            c.profile[i] = static_cast<double>(n * 12 + i);
        }
        c.analyses = n + ch;
        c.analysisFrame = n - ch;
        for (int k = 0; k < ChannelTuning::kLinesPerBank; ++k) {
            c.firstBank[k].pitchClass = static_cast<int8_t>((n + k) % 12);
            c.secondBankAtAnalysis[k].fadeIn = static_cast<float>((n + k) % 1000);
        }
    }
}

bool IsWhole(const TuningSnapshot& s) {
    TuningSnapshot expected;
    Fill(expected, s.frames);
    for (int ch = 0; ch < TuningSnapshot::kChannels; ++ch) {
        const ChannelTuning& a = s.channels[ch];
        const ChannelTuning& b = expected.channels[ch];
        for (int i = 0; i < 12; ++i) {
            if (a.profile[i] != b.profile[i]) {
                return false;
            }
        }
        for (int k = 0; k < ChannelTuning::kLinesPerBank; ++k) {
            if (!(a.firstBank[k] == b.firstBank[k]) ||
                !(a.secondBankAtAnalysis[k] == b.secondBankAtAnalysis[k])) {
                return false;
            }
        }
        if (a.analyses != b.analyses || a.analysisFrame != b.analysisFrame) {
            return false;
        }
    }
    return s.channelsRunning == expected.channelsRunning &&
           s.secondBankRuns == expected.secondBankRuns && s.atRest == expected.atRest;
}

TEST(TuningExchangeStress, TheReaderSeesWholeSnapshotsInOrderAndTheNewestLast) {
    auto exchange = std::make_unique<TuningExchange>();
    std::atomic<bool> written{false};
    std::atomic<int64_t> takenSoFar{0};
    int64_t published = 0;
    std::thread writer([&] {
        for (int64_t n = 1; n <= kMostSnapshots; ++n) {
            Fill(exchange->Back(), n);
            exchange->Publish();
            published = n;
            if (n >= kSnapshots &&
                takenSoFar.load(std::memory_order_relaxed) >= kTakenWhileWriting) {
                break;
            }
        }
        written = true;
    });

    TuningSnapshot s;
    int64_t last = 0, taken = 0, torn = 0, backwards = 0;
    bool done = false;
    while (!done) {
        done = written.load(); // one more look after the writer finished
        while (exchange->TakeNewest(s)) {
            ++taken;
            takenSoFar.store(taken, std::memory_order_relaxed);
            torn += IsWhole(s) ? 0 : 1;
            backwards += s.frames <= last ? 1 : 0;
            last = s.frames;
        }
    }
    writer.join();
    EXPECT_EQ(torn, 0);
    EXPECT_EQ(backwards, 0);
    EXPECT_EQ(last, published);
    EXPECT_GE(taken, kTakenWhileWriting);
    EXPECT_FALSE(exchange->TakeNewest(s));
}

} // namespace

} // namespace tidewell
