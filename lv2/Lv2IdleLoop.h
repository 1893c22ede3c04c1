#pragma once

#include "plugin/IEditorClock.h"
#include "plugin/IEditorEventLoop.h"

#include <cstdint>
#include <vector>

namespace tidewell {

// The editor's event loop over an LV2 host's idle calls: each idle call reads the watched file
// descriptors that are readable (without waiting) and runs the timers that are due. A timer keeps
// its own period whatever the host's idle rate: due times stay on its grid, so a host idling
// every 33 ms still gets a 40 ms timer 25 times a second. A handler unregistered from inside a
// callback is not called again in that round.
// Threads: the host's UI thread only.
class Lv2IdleLoop : public IEditorEventLoop {
public:
    // The clock (borrowed; null: the steady clock) the timers run on.
    explicit Lv2IdleLoop(const IEditorClock* clock = nullptr);

    bool RegisterTimer(IEditorTimerHandler* handler, int milliseconds) override;
    void UnregisterTimer(IEditorTimerHandler* handler) override;
    bool RegisterFd(IEditorFdHandler* handler, int fd) override;
    void UnregisterFd(IEditorFdHandler* handler) override;

    // UI thread, from the host's idle call.
    void Idle();

private:
    struct Timer {
        IEditorTimerHandler* handler;
        int64_t periodMs;
        int64_t dueMs;
    };
    struct Fd {
        IEditorFdHandler* handler;
        int fd;
    };

    void ReadReadableFds();
    void RunDueTimers();
    bool HasTimer(const IEditorTimerHandler* handler) const;
    bool HasFd(const IEditorFdHandler* handler, int fd) const;

    const IEditorClock& mClock;
    std::vector<Timer> mTimers;
    std::vector<Fd> mFds;
};

} // namespace tidewell
