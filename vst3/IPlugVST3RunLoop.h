#pragma once

#include "plugin/IEditorEventLoop.h"

#include "pluginterfaces/gui/iplugview.h"

#include <vector>

namespace tidewell {

// The editor's event loop over a Linux host's run loop (Steinberg::Linux::IRunLoop), which the
// host offers through the view's plug-in frame or, in some hosts, through the host context.
// Each registration goes to the host through a small handler object of its own; withdrawing
// one detaches the object from the editor at once (the host may still hold it, or be calling
// it right now) and keeps it for reuse, so unregistering from inside a callback is safe.
// Threads: UI thread only, like the run loop's callbacks.
class IPlugVST3RunLoop : public IEditorEventLoop {
public:
    // The run loop of frame or else of context (either may be null); null when neither
    // offers one.
    static IPlugVST3RunLoop* Find(Steinberg::FUnknown* frame, Steinberg::FUnknown* context);

    // Withdraws whatever is still registered and releases the handler objects and the loop.
    ~IPlugVST3RunLoop() override;

    IPlugVST3RunLoop(const IPlugVST3RunLoop&) = delete;
    IPlugVST3RunLoop& operator=(const IPlugVST3RunLoop&) = delete;

    bool RegisterTimer(IEditorTimerHandler* handler, int milliseconds) override;
    void UnregisterTimer(IEditorTimerHandler* handler) override;
    bool RegisterFd(IEditorFdHandler* handler, int fd) override;
    void UnregisterFd(IEditorFdHandler* handler) override;

    class TimerLink;
    class FdLink;

private:
    explicit IPlugVST3RunLoop(Steinberg::Linux::IRunLoop* runLoop);

    Steinberg::Linux::IRunLoop* mRunLoop; // one reference held
    std::vector<TimerLink*> mTimers;
    std::vector<FdLink*> mFds;
};

} // namespace tidewell
