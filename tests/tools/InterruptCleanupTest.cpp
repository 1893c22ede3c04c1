#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <string>
#include <thread>

#include "tests/tools/TempFolder.h"
#include "tools/render/InterruptCleanup.h"

namespace tidewell {

namespace {

// In a child process of the death test: creates a file and registers it while the signals are
// held, with a SIGTERM raised in between, on this thread or on another one (as a plug-in's
// thread may get it); the signal must wait for the registration and remove the file.
void RegisterWithASignalInBetween(const std::string& path, bool fromAnotherThread) {
    InstallInterruptCleanup();
    {
        const InterruptHold hold;
        const int fd = ::open(path.c_str(), O_CREAT | O_WRONLY, 0600);
        if (fd < 0) {
            ::_exit(2);
        }
        if (fromAnotherThread) {
            std::thread([] {
                // A thread started before the hold would not hold the signals off either.
                sigset_t cleaned;
                sigemptyset(&cleaned);
                for (int signal : {SIGINT, SIGTERM, SIGHUP}) {
                    sigaddset(&cleaned, signal);
                }
                ::pthread_sigmask(SIG_UNBLOCK, &cleaned, nullptr);
                ::raise(SIGTERM);
            }).join();
        } else {
            ::raise(SIGTERM);
        }
        RegisterTempFile(path);
    }
    ::_exit(0); // the signal was lost
}

} // namespace

TEST(InterruptCleanup, SignalDuringRegistrationWaitsForItAndRemovesTheFile) {
    for (bool fromAnotherThread : {false, true}) {
        SCOPED_TRACE(fromAnotherThread ? "raised on another thread" : "raised on this thread");
        TempFolder folder;
        const std::string path = folder / "partial";
        EXPECT_EXIT(RegisterWithASignalInBetween(path, fromAnotherThread),
                    ::testing::KilledBySignal(SIGTERM), "");
        EXPECT_NE(::access(path.c_str(), F_OK), 0) << "the file was left behind";
    }
}

} // namespace tidewell
