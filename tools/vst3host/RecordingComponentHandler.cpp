/*
 * Plays the host's component handler and logs what a plug-in reports to it. Each handler method
 * packs its arguments into a ComponentHandlerCall and passes it to Record, which appends it under
 * the mutex. Calls, CountOf and Clear take the same mutex, so the log can be examined while
 * another thread is still reporting.
 */
#include "tools/vst3host/RecordingComponentHandler.h"

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace tidewell {

RecordingComponentHandler::~RecordingComponentHandler() {
    if (contextMenu != nullptr) {
        contextMenu->release();
    }
}

// The copy is made while the guard is held, so the caller can walk it without the lock while new
// calls arrive.
std::vector<ComponentHandlerCall> RecordingComponentHandler::Calls() const {
    std::lock_guard<std::mutex> guard(lock);
    return calls;
}

size_t RecordingComponentHandler::CountOf(ComponentHandlerCall::Kind kind) const {
    std::lock_guard<std::mutex> guard(lock);
    size_t n = 0;
    for (const ComponentHandlerCall& call : calls) {
        n += call.kind == kind ? 1 : 0;
    }
    return n;
}

void RecordingComponentHandler::Clear() {
    std::lock_guard<std::mutex> guard(lock);
    calls.clear();
}

void RecordingComponentHandler::SetContextMenu(IContextMenu* menu) {
    std::lock_guard<std::mutex> guard(lock);
    // The new reference is taken before the old one is dropped, so setting the same menu again
    // cannot destroy it in between.
    if (menu != nullptr) {
        menu->addRef();
    }
    if (contextMenu != nullptr) {
        contextMenu->release();
    }
    contextMenu = menu;
}

void RecordingComponentHandler::Record(const ComponentHandlerCall& call) {
    std::lock_guard<std::mutex> guard(lock);
    calls.push_back(call);
}

tresult PLUGIN_API RecordingComponentHandler::queryInterface(const TUID iid, void** obj) {
    // FUnknown is a base of both handler interfaces, so a direct cast to it would be ambiguous.
    // Going through IComponentHandler gives the same identity pointer each time.
    if (FUnknownPrivate::iidEqual(iid, FUnknown::iid) ||
        FUnknownPrivate::iidEqual(iid, IComponentHandler::iid)) {
        addRef();
        *obj = static_cast<IComponentHandler*>(this);
        return kResultOk;
    }
    if (answersHandler3 && FUnknownPrivate::iidEqual(iid, IComponentHandler3::iid)) {
        addRef();
        *obj = static_cast<IComponentHandler3*>(this);
        return kResultOk;
    }
    *obj = nullptr;
    return kNoInterface;
}

uint32 PLUGIN_API RecordingComponentHandler::addRef() {
    return ++refCount;
}

// The count is kept in a local because the object may be gone by the return. An instance whose
// count can reach 0 must therefore come from new.
uint32 PLUGIN_API RecordingComponentHandler::release() {
    const uint32 left = --refCount;
    if (left == 0) {
        delete this;
    }
    return left;
}

tresult PLUGIN_API RecordingComponentHandler::beginEdit(ParamID id) {
    ComponentHandlerCall call{ComponentHandlerCall::Kind::kBeginEdit};
    call.id = id;
    Record(call);
    return kResultOk;
}

tresult PLUGIN_API RecordingComponentHandler::performEdit(ParamID id, ParamValue valueNormalized) {
    ComponentHandlerCall call{ComponentHandlerCall::Kind::kPerformEdit};
    call.id = id;
    call.value = valueNormalized;
    Record(call);
    return kResultOk;
}

tresult PLUGIN_API RecordingComponentHandler::endEdit(ParamID id) {
    ComponentHandlerCall call{ComponentHandlerCall::Kind::kEndEdit};
    call.id = id;
    Record(call);
    return kResultOk;
}

tresult PLUGIN_API RecordingComponentHandler::restartComponent(int32 flags) {
    ComponentHandlerCall call{ComponentHandlerCall::Kind::kRestartComponent};
    call.flags = flags;
    Record(call);
    return kResultOk;
}

IContextMenu* PLUGIN_API RecordingComponentHandler::createContextMenu(IPlugView* plugView,
                                                                      const ParamID* paramID) {
    ComponentHandlerCall call{ComponentHandlerCall::Kind::kCreateContextMenu};
    // paramID may be null, so it is tested before it is read.
    call.id = paramID != nullptr ? *paramID : kNoParamId;
    call.view = plugView;
    Record(call);
    // Locked only after Record has returned: Record takes the same non-recursive mutex and would
    // deadlock under this guard. Adding the caller's reference under the lock keeps SetContextMenu
    // on another thread from releasing the menu first.
    std::lock_guard<std::mutex> guard(lock);
    if (contextMenu != nullptr) {
        contextMenu->addRef();
    }
    return contextMenu;
}

} // namespace tidewell
