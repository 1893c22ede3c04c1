/*
 * Drives the editor's callbacks from Idle, descriptors first and timers after them. Each pass
 * walks a list of its own and asks the live one again before a call, so callbacks may register and
 * unregister freely. Handlers are held as plain pointers and must be unregistered before they are
 * destroyed.
 */
#include "lv2/Lv2IdleLoop.h"

#include <poll.h>

#include <algorithm>

namespace tidewell {

Lv2IdleLoop::Lv2IdleLoop(const IEditorClock* clock)
    : mClock(clock != nullptr ? *clock : SteadyEditorClock()) {}

bool Lv2IdleLoop::RegisterTimer(IEditorTimerHandler* handler, int milliseconds) {
    if (handler == nullptr || milliseconds <= 0) {
        return false;
    }
    // A handler has at most one timer: registering again replaces the old period and counts the
    // new one from now.
    UnregisterTimer(handler);
    mTimers.push_back({handler, milliseconds, mClock.NowMs() + milliseconds});
    return true;
}

void Lv2IdleLoop::UnregisterTimer(IEditorTimerHandler* handler) {
    mTimers.erase(std::remove_if(mTimers.begin(), mTimers.end(),
                                 [handler](const Timer& t) { return t.handler == handler; }),
                  mTimers.end());
}

bool Lv2IdleLoop::RegisterFd(IEditorFdHandler* handler, int fd) {
    if (handler == nullptr || fd < 0) {
        return false;
    }
    UnregisterFd(handler);
    mFds.push_back({handler, fd});
    return true;
}

void Lv2IdleLoop::UnregisterFd(IEditorFdHandler* handler) {
    mFds.erase(std::remove_if(mFds.begin(), mFds.end(),
                              [handler](const Fd& f) { return f.handler == handler; }),
               mFds.end());
}

void Lv2IdleLoop::Idle() {
    ReadReadableFds();
    RunDueTimers();
}

// The lists are copied first: a callback may change them.
void Lv2IdleLoop::ReadReadableFds() {
    const std::vector<Fd> watched = mFds;
    for (const Fd& f : watched) {
        pollfd request = {f.fd, POLLIN, 0};
        // The zero timeout makes poll return at once. Matching the descriptor as well as the
        // handler skips a handler that an earlier callback moved to another descriptor.
        if (poll(&request, 1, 0) > 0 && (request.revents & POLLIN) != 0 && HasFd(f.handler, f.fd)) {
            f.handler->OnEditorFdReadable(f.fd);
        }
    }
}

void Lv2IdleLoop::RunDueTimers() {
    const int64_t now = mClock.NowMs();
    std::vector<IEditorTimerHandler*> due;
    for (Timer& t : mTimers) {
        if (t.dueMs <= now) {
            // The next tick a period after this one was due, or, for a host that idles more
            // slowly than the period, a period from now: fewer ticks then, not a burst of them.
            t.dueMs += t.periodMs;
            // With a period of 40 and a tick due at 1040, an idle call at 1050 sets the next to
            // 1080; one at 1100 finds 1080 already past and sets 1140.
            if (t.dueMs <= now) {
                t.dueMs = now + t.periodMs;
            }
            due.push_back(t.handler);
        }
    }
    // Called only after the loop over mTimers, since a callback that registers a timer could
    // invalidate its iterators. A handler that an earlier callback registered anew still passes
    // HasTimer and runs in this round.
    for (IEditorTimerHandler* handler : due) {
        if (HasTimer(handler)) {
            handler->OnEditorTimer();
        }
    }
}

bool Lv2IdleLoop::HasTimer(const IEditorTimerHandler* handler) const {
    return std::any_of(mTimers.begin(), mTimers.end(),
                       [handler](const Timer& t) { return t.handler == handler; });
}

bool Lv2IdleLoop::HasFd(const IEditorFdHandler* handler, int fd) const {
    return std::any_of(mFds.begin(), mFds.end(),
                       [handler, fd](const Fd& f) { return f.handler == handler && f.fd == fd; });
}

} // namespace tidewell
