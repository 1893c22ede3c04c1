/*
 * Models a host's lock and detects handler calls that would wait on themselves. HostCall records
 * which thread holds the lock, and TakeHostLock compares that with the calling thread before it
 * touches the mutex. The four edit methods all go through TakeHostLock and ignore their arguments.
 */
#include "tools/vst3host/LockingComponentHandler.h"

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace tidewell {

LockingComponentHandler::HostCall::HostCall(LockingComponentHandler& handler) : handler(handler) {
    // The mutex is not recursive, so a thread must not nest one HostCall inside another on the
    // same handler.
    handler.hostLock.lock();
    handler.owner.store(std::this_thread::get_id());
}

LockingComponentHandler::HostCall::~HostCall() {
    // Cleared while the lock is still held; after unlocking, this store could wipe out the id of
    // the next holder.
    handler.owner.store(std::thread::id());
    handler.hostLock.unlock();
}

tresult LockingComponentHandler::TakeHostLock() {
    // Reading the owner without the lock is enough, because only this thread ever stores its own
    // id. A call from another thread does not match and waits below until the host's call ends.
    if (owner.load() == std::this_thread::get_id()) {
        ++deadlocks;
        return kResultFalse;
    }
    std::lock_guard<std::mutex> guard(hostLock);
    ++calls;
    return kResultOk;
}

tresult PLUGIN_API LockingComponentHandler::queryInterface(const TUID iid, void** obj) {
    if (FUnknownPrivate::iidEqual(iid, FUnknown::iid) ||
        FUnknownPrivate::iidEqual(iid, IComponentHandler::iid)) {
        addRef();
        *obj = static_cast<IComponentHandler*>(this);
        return kResultOk;
    }
    *obj = nullptr;
    return kNoInterface;
}

uint32 PLUGIN_API LockingComponentHandler::addRef() {
    return ++refCount;
}

uint32 PLUGIN_API LockingComponentHandler::release() {
    // The count is kept in a local because members cannot be read after the delete.
    const uint32 left = --refCount;
    if (left == 0) {
        delete this;
    }
    return left;
}

tresult PLUGIN_API LockingComponentHandler::beginEdit(ParamID /*id*/) {
    return TakeHostLock();
}

tresult PLUGIN_API LockingComponentHandler::performEdit(ParamID /*id*/,
                                                        ParamValue /*valueNormalized*/) {
    return TakeHostLock();
}

tresult PLUGIN_API LockingComponentHandler::endEdit(ParamID /*id*/) {
    return TakeHostLock();
}

tresult PLUGIN_API LockingComponentHandler::restartComponent(int32 /*flags*/) {
    return TakeHostLock();
}

} // namespace tidewell
