/*
 * Carries parameter automation to a plug-in as one queue per parameter, each holding points in
 * order of sample offset. Queues and points are allocated in the constructors; adding a point then
 * only fills existing slots and is refused when they run out. AddPoint finds or takes the
 * parameter's queue through addParameterData and inserts into it, and the plug-in reads back
 * through getParameterData and getPoint.
 */
#include "tools/vst3host/ParameterChanges.h"

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace tidewell {

ParamValueQueue::ParamValueQueue(int32 pointCapacity)
    : points(static_cast<size_t>(pointCapacity > 0 ? pointCapacity : 1)) {}

// Old points stay in memory but become unreachable, as count bounds every access.
void ParamValueQueue::Reset(ParamID id) {
    paramId = id;
    count = 0;
}

tresult PLUGIN_API ParamValueQueue::queryInterface(const TUID iid, void** obj) {
    if (FUnknownPrivate::iidEqual(iid, FUnknown::iid) ||
        FUnknownPrivate::iidEqual(iid, IParamValueQueue::iid)) {
        addRef();
        *obj = static_cast<IParamValueQueue*>(this);
        return kResultOk;
    }
    *obj = nullptr;
    return kNoInterface;
}

// Owned by its ParameterChanges: the count is kept for balance checks but never deletes.
uint32 PLUGIN_API ParamValueQueue::addRef() {
    return ++refCount;
}
uint32 PLUGIN_API ParamValueQueue::release() {
    // Stops at 1 and does not delete, so surplus releases cannot make the unsigned count wrap.
    return refCount > 1 ? --refCount : 1;
}

int32 PLUGIN_API ParamValueQueue::getPointCount() {
    return count;
}

tresult PLUGIN_API ParamValueQueue::getPoint(int32 index, int32& sampleOffset, ParamValue& value) {
    if (index < 0 || index >= count) {
        return kResultFalse;
    }
    sampleOffset = points[static_cast<size_t>(index)].offset;
    value = points[static_cast<size_t>(index)].value;
    return kResultOk;
}

tresult PLUGIN_API ParamValueQueue::addPoint(int32 sampleOffset, ParamValue value, int32& index) {
    int32 at = 0;
    // Finds the first point not earlier than the new one, which keeps the queue sorted whatever
    // order points arrive in.
    while (at < count && points[static_cast<size_t>(at)].offset < sampleOffset) {
        ++at;
    }
    // A second value for the same offset replaces the first. This comes before the capacity check,
    // so a full queue still accepts changes to its existing points.
    if (at < count && points[static_cast<size_t>(at)].offset == sampleOffset) {
        points[static_cast<size_t>(at)].value = value;
        index = at;
        return kResultOk;
    }
    if (count >= static_cast<int32>(points.size())) {
        return kResultFalse;
    }
    // Shifts from the back so that no point is overwritten before it is copied. Adding 100 to
    // offsets 0, 64, 128 gives at = 2: 128 moves to slot 3 and 100 takes slot 2.
    for (int32 k = count; k > at; --k) {
        points[static_cast<size_t>(k)] = points[static_cast<size_t>(k - 1)];
    }
    points[static_cast<size_t>(at)] = Point{sampleOffset, value};
    ++count;
    index = at;
    return kResultOk;
}

ParameterChanges::ParameterChanges(int32 queueCapacity, int32 pointsPerQueue) {
    const int32 capacity = queueCapacity > 0 ? queueCapacity : 1;
    queues.reserve(static_cast<size_t>(capacity));
    for (int32 i = 0; i < capacity; ++i) {
        queues.push_back(std::make_unique<ParamValueQueue>(pointsPerQueue));
    }
}

bool ParameterChanges::AddPoint(ParamID id, int32 sampleOffset, ParamValue value) {
    int32 queueIndex = 0;
    IParamValueQueue* queue = addParameterData(id, queueIndex);
    int32 pointIndex = 0;
    // False when either the queues or the points have run out. A newly taken queue has room for at
    // least one point, so a refusal here does not leave an empty queue behind.
    return queue != nullptr && queue->addPoint(sampleOffset, value, pointIndex) == kResultOk;
}

ParamValueQueue* ParameterChanges::QueueAt(int32 index) const {
    // Queues from used onward are spare and may hold an old id, so they are not handed out.
    if (index < 0 || index >= used) {
        return nullptr;
    }
    return queues[static_cast<size_t>(index)].get();
}

tresult PLUGIN_API ParameterChanges::queryInterface(const TUID iid, void** obj) {
    if (FUnknownPrivate::iidEqual(iid, FUnknown::iid) ||
        FUnknownPrivate::iidEqual(iid, IParameterChanges::iid)) {
        addRef();
        *obj = static_cast<IParameterChanges*>(this);
        return kResultOk;
    }
    *obj = nullptr;
    return kNoInterface;
}

uint32 PLUGIN_API ParameterChanges::addRef() {
    return ++refCount;
}

uint32 PLUGIN_API ParameterChanges::release() {
    const uint32 left = --refCount;
    if (left == 0) {
        delete this;
    }
    return left;
}

IParamValueQueue* PLUGIN_API ParameterChanges::getParameterData(int32 index) {
    return QueueAt(index);
}

IParamValueQueue* PLUGIN_API ParameterChanges::addParameterData(const ParamID& id, int32& index) {
    // A parameter keeps one queue: asking again for its id returns the same one with its points
    // intact.
    for (int32 i = 0; i < used; ++i) {
        if (queues[static_cast<size_t>(i)]->getParameterId() == id) {
            index = i;
            return queues[static_cast<size_t>(i)].get();
        }
    }
    if (used >= static_cast<int32>(queues.size())) {
        return nullptr;
    }
    ParamValueQueue* queue = queues[static_cast<size_t>(used)].get();
    // Clears what an earlier use may have left before the queue becomes visible through used.
    queue->Reset(id);
    index = used++;
    return queue;
}

} // namespace tidewell
