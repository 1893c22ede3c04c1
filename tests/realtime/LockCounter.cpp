/*
 * Replaces four pthread lock functions for the whole program: each one notes the call in variables
 * of the calling thread, then forwards to the C library's function. Counting and recording are
 * separate switches on the same hook, one comparing mutex addresses and the other keeping the
 * first address seen. The state belongs to the thread and not to a LockCounter object, so a thread
 * should have one scope open at a time.
 */
#include "tests/realtime/LockCounter.h"

#include <dlfcn.h>
#include <pthread.h>

namespace tidewell {

namespace {

using MutexFunction = int (*)(pthread_mutex_t*);
using RwLockFunction = int (*)(pthread_rwlock_t*);

// The C library's own functions, found behind this program's replacements. Looked up on first
// use, which happens before any counting starts (the runner locks mutexes long before).
template <typename Function>
Function Next(Function& cached, const char* name) {
    if (cached == nullptr) {
        // RTLD_NEXT skips this program's own definition; calling the function by its plain name
        // would re-enter the replacement without end.
        cached = reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
    }
    return cached;
}

MutexFunction nextMutexLock = nullptr;
MutexFunction nextMutexTryLock = nullptr;
RwLockFunction nextReadLock = nullptr;
RwLockFunction nextWriteLock = nullptr;

// Per thread, so that the test runner and other threads do not disturb the count.
thread_local bool counting = false;
thread_local bool recording = false;
thread_local const void* ignored = nullptr;
thread_local const void* firstLocked = nullptr;
thread_local std::size_t foreignLocks = 0;
thread_local std::size_t ignoredLocks = 0;

void NoteMutex(const void* mutex) {
    if (recording && firstLocked == nullptr) {
        firstLocked = mutex;
    }
    if (counting) {
        if (mutex == ignored) {
            ++ignoredLocks;
        } else {
            ++foreignLocks;
        }
    }
}

// The ignored lock is a mutex, so a read-write lock counts as foreign without comparing addresses.
void NoteOtherLock() {
    if (counting) {
        ++foreignLocks;
    }
}

} // namespace

LockCounter::LockCounter(const void* ignoredMutex) {
    ignored = ignoredMutex;
    foreignLocks = 0;
    ignoredLocks = 0;
    counting = true;
}

LockCounter::~LockCounter() {
    counting = false;
}

std::size_t LockCounter::ForeignLocks() const {
    return foreignLocks;
}

std::size_t LockCounter::IgnoredLocks() const {
    return ignoredLocks;
}

void LockCounter::StartRecording() {
    firstLocked = nullptr;
    recording = true;
}

const void* LockCounter::StopRecording() {
    recording = false;
    return firstLocked;
}

extern "C" {
int pthread_mutex_lock(pthread_mutex_t* mutex) {
    NoteMutex(mutex);
    return Next(nextMutexLock, "pthread_mutex_lock")(mutex);
}
int pthread_mutex_trylock(pthread_mutex_t* mutex) {
    // Noted before the attempt, so a try-lock that fails is counted as well.
    NoteMutex(mutex);
    return Next(nextMutexTryLock, "pthread_mutex_trylock")(mutex);
}
int pthread_rwlock_rdlock(pthread_rwlock_t* lock) {
    NoteOtherLock();
    return Next(nextReadLock, "pthread_rwlock_rdlock")(lock);
}
int pthread_rwlock_wrlock(pthread_rwlock_t* lock) {
    NoteOtherLock();
    return Next(nextWriteLock, "pthread_rwlock_wrlock")(lock);
}
}

} // namespace tidewell
