#pragma once

#include <signal.h>

#include <string>

namespace tidewell {

// Temporary files that an interrupted render must not leave behind. When SIGINT, SIGTERM or
// SIGHUP arrives, the handler removes every file still registered (with async-signal-safe
// calls only) and lets the signal end the program as it would have, so the shell sees the
// usual status. Further signals that arrive meanwhile (timeout sends its signal twice at once,
// a user presses Ctrl-C again) wait until the files are gone. A signal that was ignored when
// the program started stays ignored.

// Main thread, once at start, before any other thread exists; the files are registered and
// unregistered on this thread.
void InstallInterruptCleanup();

// Registers or unregisters a temporary file. Callers hold the signals off (InterruptHold)
// across creating the file and registering it, and across renaming or removing it and
// unregistering it, so that no signal falls between the two. Registering fails when every
// slot is taken or the path is too long; the file is then simply not removed on a signal.
bool RegisterTempFile(const std::string& path);
void UnregisterTempFile(const std::string& path);

// Holds SIGINT, SIGTERM and SIGHUP off for this thread while it lives; a signal that arrives
// meanwhile is delivered when it ends.
class InterruptHold {
public:
    InterruptHold();
    ~InterruptHold();
    InterruptHold(const InterruptHold&) = delete;
    InterruptHold& operator=(const InterruptHold&) = delete;

private:
    sigset_t saved; // the thread's previous signal mask
};

} // namespace tidewell
