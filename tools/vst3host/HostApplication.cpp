/*
 * Gives a plug-in the host's identity through a reference-counted object. The name may change
 * while the plug-in asks for it, so access after construction goes through nameLock, and getName
 * converts a private copy taken by Name.
 */
#include "tools/vst3host/HostApplication.h"

#include "tools/vst3host/Utf16Text.h"

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace tidewell {

HostApplication::HostApplication(std::string name) : hostName(std::move(name)) {}

void HostApplication::SetName(std::string name) {
    std::lock_guard<std::mutex> guard(nameLock);
    hostName = std::move(name);
}

std::string HostApplication::Name() const {
    std::lock_guard<std::mutex> guard(nameLock);
    return hostName;
}

tresult PLUGIN_API HostApplication::queryInterface(const TUID iid, void** obj) {
    if (FUnknownPrivate::iidEqual(iid, FUnknown::iid) ||
        FUnknownPrivate::iidEqual(iid, IHostApplication::iid)) {
        // The caller receives its own reference and must release it.
        addRef();
        *obj = static_cast<IHostApplication*>(this);
        return kResultOk;
    }
    *obj = nullptr;
    return kNoInterface;
}

uint32 PLUGIN_API HostApplication::addRef() {
    return ++refCount;
}

uint32 PLUGIN_API HostApplication::release() {
    // The count is kept in a local because the object, refCount included, may be gone by the
    // return.
    const uint32 left = --refCount;
    if (left == 0) {
        delete this;
    }
    return left;
}

tresult PLUGIN_API HostApplication::getName(String128 name) {
    if (name == nullptr) {
        return kInvalidArgument;
    }
    Utf8ToString128(Name(), name);
    return kResultOk;
}

// Clears the output pointer even though nothing is created, so the caller is not left with a stale
// one.
tresult PLUGIN_API HostApplication::createInstance(TUID /*cid*/, TUID /*iid*/, void** obj) {
    if (obj != nullptr) {
        *obj = nullptr;
    }
    return kResultFalse;
}

} // namespace tidewell
