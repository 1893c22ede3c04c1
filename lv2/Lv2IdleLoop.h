#pragma once

#include "plugin/IEditorEventLoop.h"

#include <chrono>
#include <vector>

namespace tidewell {

// The editor's event loop over an LV2 host's idle calls: each idle call reads the watched file
// descriptors that are readable (without waiting) and runs the timers that are due. A handler
// unregistered from inside a callback is not called again in that round.
// Threads: the host's UI thread only.
class Lv2IdleLoop : public IEditorEventLoop {
public:
    bool RegisterTimer(IEditorTimerHandler* handler, int milliseconds) override;
    void UnregisterTimer(IEditorTimerHandler* handler) override;
    bool RegisterFd(IEditorFdHandler* handler, int fd) override;
    void UnregisterFd(IEditorFdHandler* handler) override;

    // UI thread, from the host's idle call.
    void Idle();

private:
    using Clock = std::chrono::steady_clock;
    struct Timer {
        IEditorTimerHandler* handler;
        Clock::duration period;
        Clock::time_point due;
    };
    struct Fd {
        IEditorFdHandler* handler;
        int fd;
    };

    void ReadReadableFds();
    void RunDueTimers();
    bool HasTimer(const IEditorTimerHandler* handler) const;
    bool HasFd(const IEditorFdHandler* handler, int fd) const;

    std::vector<Timer> mTimers;
    std::vector<Fd> mFds;
};

} // namespace tidewell
