/*
 * Connects an editor's timer and file descriptor handlers to the run loop that a Linux host
 * offers. The host is given a small reference-counted link in place of the handler itself, and the
 * link forwards each callback to its target. Withdrawing a handler clears the target first and
 * then unregisters the link, so a late callback reaches nothing. Withdrawn links stay in their
 * list for reuse until the destructor gives up the references held on them.
 */
#include "vst3/IPlugVST3RunLoop.h"

#include <atomic>
#include <new>

using namespace Steinberg;

namespace Steinberg {
namespace Linux {
// Defines the static iid members that the queries below compare against and pass to the host.
DEF_CLASS_IID(IEventHandler)
DEF_CLASS_IID(ITimerHandler)
DEF_CLASS_IID(IRunLoop)
} // namespace Linux
} // namespace Steinberg

namespace tidewell {

namespace {

// The reference counting and interface query of one handler object; created with the loop's
// reference.
template <class Interface>
class Link : public Interface {
public:
    tresult PLUGIN_API queryInterface(const TUID iid, void** obj) override {
        if (FUnknownPrivate::iidEqual(iid, FUnknown::iid) ||
            FUnknownPrivate::iidEqual(iid, Interface::iid)) {
            // The caller gets a reference of its own, which it must release.
            addRef();
            *obj = static_cast<Interface*>(this);
            return kResultOk;
        }
        *obj = nullptr;
        return kNoInterface;
    }
    uint32 PLUGIN_API addRef() override { return ++refCount; }
    uint32 PLUGIN_API release() override {
        // Kept in a local because the member is gone after delete this.
        const uint32 left = --refCount;
        if (left == 0) {
            delete this;
        }
        return left;
    }

protected:
    // Protected, so that outside code ends a link through release() and cannot delete it while the
    // host still holds a reference.
    virtual ~Link() = default;

private:
    std::atomic<uint32> refCount{1};
};

} // namespace

class IPlugVST3RunLoop::TimerLink : public Link<Linux::ITimerHandler> {
public:
    // UI thread, from the host's run loop.
    void PLUGIN_API onTimer() override {
        if (target != nullptr) {
            target->OnEditorTimer();
        }
    }
    IEditorTimerHandler* target = nullptr; // null: withdrawn, free for reuse
};

class IPlugVST3RunLoop::FdLink : public Link<Linux::IEventHandler> {
public:
    // UI thread, from the host's run loop.
    void PLUGIN_API onFDIsSet(Linux::FileDescriptor fd) override {
        if (target != nullptr) {
            target->OnEditorFdReadable(fd);
        }
    }
    IEditorFdHandler* target = nullptr; // null: withdrawn, free for reuse
};

namespace {

// The link of target, or a free one (made when none is free); null without memory.
template <class LinkType, class Target>
LinkType* LinkFor(std::vector<LinkType*>& links, Target* target, bool& existing) {
    LinkType* free = nullptr;
    for (LinkType* link : links) {
        if (link->target == target) {
            existing = true;
            return link;
        }
        // The search goes on past a free link, since a later one may already serve the target.
        // With targets {null, A}, asking for A gives the second link with existing true; asking
        // for B gives the first with existing false.
        if (link->target == nullptr && free == nullptr) {
            free = link;
        }
    }
    existing = false;
    if (free != nullptr) {
        return free;
    }
    LinkType* made = new (std::nothrow) LinkType();
    if (made == nullptr) {
        return nullptr;
    }
    try {
        links.push_back(made);
    } catch (...) {
        // The list did not take the link, so dropping its one reference deletes it.
        made->release();
        return nullptr;
    }
    return made;
}

template <class LinkType, class Target>
LinkType* Registered(const std::vector<LinkType*>& links, Target* target) {
    // Withdrawn links hold null, so a null target would match one and have it unregistered a
    // second time.
    if (target == nullptr) {
        return nullptr;
    }
    for (LinkType* link : links) {
        if (link->target == target) {
            return link;
        }
    }
    return nullptr;
}

Linux::IRunLoop* QueryRunLoop(FUnknown* object) {
    if (object == nullptr) {
        return nullptr;
    }
    void* found = nullptr;
    // A successful query hands over a reference, which the caller of QueryRunLoop must release.
    if (object->queryInterface(Linux::IRunLoop::iid, &found) != kResultOk || found == nullptr) {
        return nullptr;
    }
    return static_cast<Linux::IRunLoop*>(found);
}

} // namespace

IPlugVST3RunLoop* IPlugVST3RunLoop::Find(FUnknown* frame, FUnknown* context) {
    Linux::IRunLoop* runLoop = QueryRunLoop(frame);
    if (runLoop == nullptr) {
        runLoop = QueryRunLoop(context);
    }
    if (runLoop == nullptr) {
        return nullptr;
    }
    IPlugVST3RunLoop* loop = new (std::nothrow) IPlugVST3RunLoop(runLoop);
    if (loop == nullptr) {
        // No object took over the queried reference, so it is given back here.
        runLoop->release();
    }
    return loop;
}

IPlugVST3RunLoop::IPlugVST3RunLoop(Linux::IRunLoop* runLoop) : mRunLoop(runLoop) {}

IPlugVST3RunLoop::~IPlugVST3RunLoop() {
    for (TimerLink* link : mTimers) {
        if (link->target != nullptr) {
            // Cleared before the host is called, so a callback during unregistering does nothing.
            link->target = nullptr;
            mRunLoop->unregisterTimer(link);
        }
        // Drops only this list's reference; the link lives on for as long as the host keeps one.
        link->release();
    }
    for (FdLink* link : mFds) {
        if (link->target != nullptr) {
            link->target = nullptr;
            mRunLoop->unregisterEventHandler(link);
        }
        link->release();
    }
    // Released last, because the unregister calls above still need it.
    mRunLoop->release();
}

bool IPlugVST3RunLoop::RegisterTimer(IEditorTimerHandler* handler, int milliseconds) {
    if (handler == nullptr || milliseconds <= 0) {
        return false;
    }
    bool existing = false;
    TimerLink* link = LinkFor(mTimers, handler, existing);
    if (link == nullptr) {
        return false;
    }
    // A handler has one timer: registering again replaces the old interval. If the new
    // registration then fails, the handler is left without a timer.
    if (existing) {
        link->target = nullptr;
        mRunLoop->unregisterTimer(link);
    }
    // Set before registering, so that a callback is forwarded from the first one on; a failure
    // clears it, which frees the link again.
    link->target = handler;
    if (mRunLoop->registerTimer(link, static_cast<Linux::TimerInterval>(milliseconds)) !=
        kResultOk) {
        link->target = nullptr;
        return false;
    }
    return true;
}

void IPlugVST3RunLoop::UnregisterTimer(IEditorTimerHandler* handler) {
    if (TimerLink* link = Registered(mTimers, handler)) {
        link->target = nullptr;
        mRunLoop->unregisterTimer(link);
    }
}

bool IPlugVST3RunLoop::RegisterFd(IEditorFdHandler* handler, int fd) {
    // Descriptor 0 is valid, unlike an interval of 0 for a timer.
    if (handler == nullptr || fd < 0) {
        return false;
    }
    bool existing = false;
    FdLink* link = LinkFor(mFds, handler, existing);
    if (link == nullptr) {
        return false;
    }
    // One handler watches one descriptor: registering 7 after 5 stops the watch on 5.
    if (existing) {
        link->target = nullptr;
        mRunLoop->unregisterEventHandler(link);
    }
    link->target = handler;
    if (mRunLoop->registerEventHandler(link, fd) != kResultOk) {
        link->target = nullptr;
        return false;
    }
    return true;
}

void IPlugVST3RunLoop::UnregisterFd(IEditorFdHandler* handler) {
    // A null or unregistered handler finds no link and is ignored, so withdrawing twice is
    // harmless.
    if (FdLink* link = Registered(mFds, handler)) {
        link->target = nullptr;
        mRunLoop->unregisterEventHandler(link);
    }
}

} // namespace tidewell
