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

extern "C" void RemoveTempFilesAndEnd(int signal) {
    for (TempFileSlot& slot : gSlots) {
        if (slot.used.load()) {
            ::unlink(slot.path);
        }
    }
    // The handler was installed for one delivery: the signal now takes its default action.
    ::raise(signal);
}

sigset_t CleanedSignals() {
    sigset_t set;
    sigemptyset(&set);
    for (int signal : kCleanedSignals) {
        sigaddset(&set, signal);
    }
    return set;
}

} // namespace

void InstallInterruptCleanup() {
    for (int signal : kCleanedSignals) {
        struct sigaction previous {};
        if (::sigaction(signal, nullptr, &previous) != 0 || previous.sa_handler == SIG_IGN) {
            continue;
        }
        struct sigaction action {};
        action.sa_handler = RemoveTempFilesAndEnd;
        action.sa_flags = SA_RESETHAND | SA_NODEFER;
        sigemptyset(&action.sa_mask);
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
