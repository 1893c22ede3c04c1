#include "tools/render/InterruptCleanup.h"

#include <pthread.h>
#include <unistd.h>

#include <atomic>
#include <cstring>

namespace tidewell {

namespace {

constexpr int kCleanedSignals[] = {SIGINT, SIGTERM, SIGHUP};
constexpr int kSlotCount = 8;
constexpr size_t kPathBytes = 4096;

// Fixed storage the handler can read without allocating: a path is written before its slot
// is marked used and is not changed while it is.
struct TempFileSlot {
    std::atomic<bool> used{false};
    char path[kPathBytes];
};
TempFileSlot gSlots[kSlotCount];

static_assert(std::atomic<bool>::is_always_lock_free, "the handler reads the flags");

sigset_t CleanedSignals() {
    sigset_t set;
    sigemptyset(&set);
    for (int signal : kCleanedSignals) {
        sigaddset(&set, signal);
    }
    return set;
}

// The thread that creates and registers the files; see RemoveTempFilesAndEnd.
pthread_t gMainThread;

// Runs with every cleaned signal blocked (the action's mask), so that a second signal, of the
// same kind or another, waits until the files are gone instead of ending the program halfway.
extern "C" void RemoveTempFilesAndEnd(int signal) {
    // A signal can reach a thread a plug-in started. The clean-up runs on the main thread,
    // which holds the signals off while it registers a file (InterruptHold), so the handler
    // never sees a file that exists but is not registered yet.
    if (!::pthread_equal(::pthread_self(), gMainThread)) {
        ::pthread_kill(gMainThread, signal);
        return;
    }
    for (TempFileSlot& slot : gSlots) {
        if (slot.used.load()) {
            ::unlink(slot.path);
        }
    }
    // End by the signal itself, so that the caller sees the usual status: it is raised again
    // with its default action and unblocked, which ends the program here; the other signals
    // stay blocked until then.
    struct sigaction defaultAction {};
    defaultAction.sa_handler = SIG_DFL;
    sigemptyset(&defaultAction.sa_mask);
    ::sigaction(signal, &defaultAction, nullptr);
    ::raise(signal);
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, signal);
    ::pthread_sigmask(SIG_UNBLOCK, &only, nullptr);
}

} // namespace

void InstallInterruptCleanup() {
    gMainThread = ::pthread_self();
    for (int signal : kCleanedSignals) {
        struct sigaction previous {};
        if (::sigaction(signal, nullptr, &previous) != 0 || previous.sa_handler == SIG_IGN) {
            continue;
        }
        struct sigaction action {};
        action.sa_handler = RemoveTempFilesAndEnd;
        action.sa_mask = CleanedSignals();
        ::sigaction(signal, &action, nullptr);
    }
}

bool RegisterTempFile(const std::string& path) {
    if (path.size() >= kPathBytes) {
        return false;
    }
    for (TempFileSlot& slot : gSlots) {
        if (!slot.used.load()) {
            std::memcpy(slot.path, path.c_str(), path.size() + 1);
            slot.used.store(true);
            return true;
        }
    }
    return false;
}

void UnregisterTempFile(const std::string& path) {
    for (TempFileSlot& slot : gSlots) {
        if (slot.used.load() && path == slot.path) {
            slot.used.store(false);
        }
    }
}

InterruptHold::InterruptHold() {
    const sigset_t set = CleanedSignals();
    ::pthread_sigmask(SIG_BLOCK, &set, &saved);
}

InterruptHold::~InterruptHold() {
    ::pthread_sigmask(SIG_SETMASK, &saved, nullptr);
}

} // namespace tidewell
