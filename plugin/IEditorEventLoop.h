#pragma once

namespace tidewell {

// The host's event loop as an editor window sees it: periodic timers and file descriptors
// watched for reading, with every callback on the host's user-interface thread. The host
// adapter implements it over whatever its host offers; the editor never blocks in a callback
// and creates no threads of its own.

class IEditorTimerHandler {
public:
    // UI thread, every period. May unregister this handler (or any other) from inside.
    virtual void OnEditorTimer() = 0;

protected:
    ~IEditorTimerHandler() = default;
};

class IEditorFdHandler {
public:
    // UI thread, when fd is readable. May unregister this handler (or any other) from inside.
    virtual void OnEditorFdReadable(int fd) = 0;

protected:
    ~IEditorFdHandler() = default;
};

class IEditorEventLoop {
public:
    virtual ~IEditorEventLoop() = default;
    // UI thread. A handler is registered at most once; registering it again replaces the
    // earlier registration. False when the host refused.
    virtual bool RegisterTimer(IEditorTimerHandler* handler, int milliseconds) = 0;
    virtual void UnregisterTimer(IEditorTimerHandler* handler) = 0;
    virtual bool RegisterFd(IEditorFdHandler* handler, int fd) = 0;
    virtual void UnregisterFd(IEditorFdHandler* handler) = 0;
};

} // namespace tidewell
