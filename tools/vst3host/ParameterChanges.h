#pragma once

#include <atomic>
#include <memory>
#include <vector>

#include "pluginterfaces/vst/ivstparameterchanges.h"

namespace tidewell {

// The parameter changes of one block as a host passes them to process(): one queue per
// changed parameter, each with its points ordered by sample offset. Storage is fixed at
// construction, so filling and clearing allocate nothing (fit for the audio thread).
//
// Both classes are reference counted like every object handed to a plug-in, but the queues
// belong to their ParameterChanges: their count never deletes them. A ParameterChanges is
// created with one reference held by the creator, or lives on the stack.
//
// Filled by the host on its audio thread before process() and read by the plug-in inside that
// call on the same thread; no lock.

class ParamValueQueue : public Steinberg::Vst::IParamValueQueue {
public:
    explicit ParamValueQueue(Steinberg::int32 pointCapacity);
    virtual ~ParamValueQueue() = default;

    ParamValueQueue(const ParamValueQueue&) = delete;
    ParamValueQueue& operator=(const ParamValueQueue&) = delete;

    // Empties the queue and gives it a parameter id.
    void Reset(Steinberg::Vst::ParamID id);

    // FUnknown
    Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID iid, void** obj) override;
    Steinberg::uint32 PLUGIN_API addRef() override;
    Steinberg::uint32 PLUGIN_API release() override;

    // IParamValueQueue. addPoint keeps the points ordered by offset and replaces the value of
    // a point with the same offset; it returns kResultFalse when the queue is full.
    Steinberg::Vst::ParamID PLUGIN_API getParameterId() override { return paramId; }
    Steinberg::int32 PLUGIN_API getPointCount() override;
    Steinberg::tresult PLUGIN_API getPoint(Steinberg::int32 index, Steinberg::int32& sampleOffset,
                                           Steinberg::Vst::ParamValue& value) override;
    Steinberg::tresult PLUGIN_API addPoint(Steinberg::int32 sampleOffset,
                                           Steinberg::Vst::ParamValue value,
                                           Steinberg::int32& index) override;

private:
    struct Point {
        Steinberg::int32 offset;
        Steinberg::Vst::ParamValue value;
    };
    std::atomic<Steinberg::uint32> refCount{1};
    Steinberg::Vst::ParamID paramId = Steinberg::Vst::kNoParamId;
    std::vector<Point> points; // sized at construction, never resized
    Steinberg::int32 count = 0;
};

class ParameterChanges : public Steinberg::Vst::IParameterChanges {
public:
    explicit ParameterChanges(Steinberg::int32 queueCapacity = 64,
                              Steinberg::int32 pointsPerQueue = 16);
    virtual ~ParameterChanges() = default;

    ParameterChanges(const ParameterChanges&) = delete;
    ParameterChanges& operator=(const ParameterChanges&) = delete;

    // Drops every queue; the storage stays for the next block.
    void Clear() { used = 0; }
    // Adds a point to the queue of id (created when missing); false when full.
    bool AddPoint(Steinberg::Vst::ParamID id, Steinberg::int32 sampleOffset,
                  Steinberg::Vst::ParamValue value);
    // The queue at index, or null.
    ParamValueQueue* QueueAt(Steinberg::int32 index) const;

    // FUnknown
    Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID iid, void** obj) override;
    Steinberg::uint32 PLUGIN_API addRef() override;
    Steinberg::uint32 PLUGIN_API release() override;

    // IParameterChanges. addParameterData returns the existing queue of id when there is one,
    // and null when every queue is in use.
    Steinberg::int32 PLUGIN_API getParameterCount() override { return used; }
    Steinberg::Vst::IParamValueQueue* PLUGIN_API getParameterData(Steinberg::int32 index) override;
    Steinberg::Vst::IParamValueQueue* PLUGIN_API addParameterData(const Steinberg::Vst::ParamID& id,
                                                                  Steinberg::int32& index) override;

private:
    std::atomic<Steinberg::uint32> refCount{1};
    std::vector<std::unique_ptr<ParamValueQueue>> queues; // built at construction
    Steinberg::int32 used = 0;
};

} // namespace tidewell
