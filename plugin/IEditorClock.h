#pragma once

#include <cstdint>

namespace tidewell {

// A monotonic clock in milliseconds, which the editor's delays are measured on: a host's timer
// or idle calls come at whatever rate it likes, so counting them would not keep time.
// Threads: read on the user-interface thread.
class IEditorClock {
public:
    virtual int64_t NowMs() const = 0;

protected:
    ~IEditorClock() = default;
};

// The system's steady clock.
const IEditorClock& SteadyEditorClock();

// A clock that moves only when told: for drawing the editor at a given moment without waiting
// (the snapshot tool, tests).
class IManualEditorClock final : public IEditorClock {
public:
    int64_t NowMs() const override { return mNowMs; }
    void Advance(int64_t milliseconds) { mNowMs += milliseconds; }

private:
    int64_t mNowMs = 0;
};

} // namespace tidewell
