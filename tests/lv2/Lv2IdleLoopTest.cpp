// The editor's event loop over idle calls: readable descriptors and due timers are served by
// the next idle call, and a handler withdrawn from inside another's callback is not called.
#include "lv2/Lv2IdleLoop.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <functional>
#include <vector>

namespace tidewell {

namespace {

// Owns both ends of a pipe and closes them at scope end, so a test needs no cleanup of its own.
// Nothing here reads from the pipe.
struct Pipe {
    int fds[2] = {-1, -1};
    Pipe() { EXPECT_EQ(pipe(fds), 0); }
    ~Pipe() {
        close(fds[0]);
        close(fds[1]);
    }
    // One byte is enough to make the read end readable, and since no handler takes it out, the end
    // stays readable over every later idle call.
    void Fill() const { EXPECT_EQ(write(fds[1], "x", 1), 1); }
    int ReadEnd() const { return fds[0]; }
};

struct FdRecorder : IEditorFdHandler {
    std::vector<int> calls;
    // Run after the call is recorded, so a test can change the loop's registrations from inside a
    // callback.
    std::function<void()> also;
    void OnEditorFdReadable(int fd) override {
        calls.push_back(fd);
        if (also) {
            also();
        }
    }
};

struct TimerRecorder : IEditorTimerHandler {
    int calls = 0;
    void OnEditorTimer() override { ++calls; }
};

TEST(Lv2IdleLoop, ServesReadableDescriptorsUntilWithdrawn) {
    Lv2IdleLoop loop;
    Pipe quiet, ready;
    FdRecorder onQuiet, onReady;
    ASSERT_TRUE(loop.RegisterFd(&onQuiet, quiet.ReadEnd()));
    ASSERT_TRUE(loop.RegisterFd(&onReady, ready.ReadEnd()));
    ready.Fill();
    loop.Idle();
    EXPECT_TRUE(onQuiet.calls.empty());
    EXPECT_EQ(onReady.calls, std::vector<int>{ready.ReadEnd()});
    // The byte is still in the pipe, so only the withdrawal can keep the count at 1 over the
    // second idle call.
    loop.UnregisterFd(&onReady);
    loop.Idle();
    EXPECT_EQ(onReady.calls.size(), 1u);
}

TEST(Lv2IdleLoop, AHandlerWithdrawnInsideAnotherCallbackIsNotCalled) {
    IManualEditorClock clock;
    Lv2IdleLoop loop(&clock);
    Pipe first, second;
    FdRecorder onFirst, onSecond;
    TimerRecorder timer;
    onFirst.also = [&] {
        loop.UnregisterFd(&onSecond);
        loop.UnregisterTimer(&timer);
    };
    ASSERT_TRUE(loop.RegisterFd(&onFirst, first.ReadEnd()));
    ASSERT_TRUE(loop.RegisterFd(&onSecond, second.ReadEnd()));
    ASSERT_TRUE(loop.RegisterTimer(&timer, 1));
    first.Fill();
    second.Fill();
    // 5 ms is past the timer's 1 ms period, so both descriptors and the timer are ready for the
    // same idle call. The expectations also need the first descriptor to be served before the
    // second and before the timer.
    clock.Advance(5);
    loop.Idle();
    EXPECT_EQ(onFirst.calls.size(), 1u);
    EXPECT_TRUE(onSecond.calls.empty());
    EXPECT_EQ(timer.calls, 0);
}

TEST(Lv2IdleLoop, TimersRunOncePerIdleCallWhenDueAndNotBefore) {
    IManualEditorClock clock;
    Lv2IdleLoop loop(&clock);
    TimerRecorder slow, fast;
    ASSERT_TRUE(loop.RegisterTimer(&slow, 60000));
    ASSERT_TRUE(loop.RegisterTimer(&fast, 1));
    // A period of 0 is refused.
    EXPECT_FALSE(loop.RegisterTimer(&fast, 0));
    ASSERT_TRUE(loop.RegisterTimer(&fast, 1)) << "registering again replaces";
    clock.Advance(20);
    loop.Idle();
    EXPECT_EQ(fast.calls, 1) << "a late timer runs once, not once per missed period";
    EXPECT_EQ(slow.calls, 0);
}

// suil idles its X11 UIs every 33 ms; the editor's timer asks for 40 ms.
TEST(Lv2IdleLoop, ATimerKeepsItsRateWhateverTheIdleRate) {
    // The 40 ms timer can tick 1000 / 40 = 25 times in a second. Where idle calls come less often
    // than that, each gives one tick: 1000 / 100 = 10 and 1000 / 250 = 4.
    const struct {
        int idleMs;
        int ticks; // in one second
    } cases[] = {{33, 25}, {10, 25}, {40, 25}, {16, 25}, {100, 10}, {250, 4}};
    for (const auto& c : cases) {
        IManualEditorClock clock;
        Lv2IdleLoop loop(&clock);
        TimerRecorder timer;
        ASSERT_TRUE(loop.RegisterTimer(&timer, 40));
        for (int t = 0; t + c.idleMs <= 1000; t += c.idleMs) {
            clock.Advance(c.idleMs);
            loop.Idle();
        }
        // At 33 ms the loop makes 30 calls and ends at 990 ms, which holds 24 full periods, hence
        // the tolerance of 1. A timer that counted its next period from the late call would run
        // only every 66 ms, about 15 times, and fail.
        EXPECT_NEAR(timer.calls, c.ticks, 1) << "idle every " << c.idleMs << " ms";
    }
}

} // namespace

} // namespace tidewell
