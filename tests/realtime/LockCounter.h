#pragma once

#include <cstddef>

namespace tidewell {

// Counts the lock calls (pthread mutex lock and try-lock, read and write locks) that the
// calling thread makes while a scope is open, apart from those on one mutex the caller names:
// the plug-in's own lock. The counting comes from the interposed pthread functions in
// LockCounter.cpp, which every lock of this program, its libraries included, goes through.
class LockCounter {
public:
    explicit LockCounter(const void* ignoredMutex);
    ~LockCounter();

    LockCounter(const LockCounter&) = delete;
    LockCounter& operator=(const LockCounter&) = delete;

    // Lock calls on other mutexes and locks.
    std::size_t ForeignLocks() const;
    // Lock calls on the ignored mutex.
    std::size_t IgnoredLocks() const;

    // The first mutex the calling thread locks inside action; null when it locks none.
    template <typename Action>
    static const void* FirstMutexLockedBy(Action&& action) {
        StartRecording();
        action();
        return StopRecording();
    }

private:
    static void StartRecording();
    static const void* StopRecording();
};

} // namespace tidewell
