#pragma once

#include "pluginterfaces/vst/ivsteditcontroller.h"

#include <atomic>
#include <cstddef>
#include <mutex>
#include <thread>

namespace tidewell {

// A component handler that locks as some DAWs do: the host holds one non-recursive lock of its
// own for each plug-in across every call it makes into that plug-in (a HostCall), and every
// handler method takes the same lock. A handler call on the thread that holds it, from inside
// the host's call, would hang such a host; this one counts it as a deadlock and answers
// kResultFalse instead, so that a test fails rather than hangs.
// Reference counted: created with one reference held by the creator.
// Any thread.
class LockingComponentHandler : public Steinberg::Vst::IComponentHandler {
public:
    // The host's lock, held on the constructing thread for the scope's life.
    class HostCall {
    public:
        explicit HostCall(LockingComponentHandler& handler);
        ~HostCall();
        HostCall(const HostCall&) = delete;
        HostCall& operator=(const HostCall&) = delete;

    private:
        LockingComponentHandler& handler;
    };

    LockingComponentHandler() = default;
    virtual ~LockingComponentHandler() = default;

    LockingComponentHandler(const LockingComponentHandler&) = delete;
    LockingComponentHandler& operator=(const LockingComponentHandler&) = delete;

    // Handler calls made from inside a host call, and calls made outside one.
    size_t Deadlocks() const { return deadlocks.load(); }
    size_t Calls() const { return calls.load(); }

    // FUnknown
    Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID iid, void** obj) override;
    Steinberg::uint32 PLUGIN_API addRef() override;
    Steinberg::uint32 PLUGIN_API release() override;

    // IComponentHandler: each takes the host's lock (kResultOk), or counts a deadlock.
    Steinberg::tresult PLUGIN_API beginEdit(Steinberg::Vst::ParamID id) override;
    Steinberg::tresult PLUGIN_API performEdit(Steinberg::Vst::ParamID id,
                                              Steinberg::Vst::ParamValue valueNormalized) override;
    Steinberg::tresult PLUGIN_API endEdit(Steinberg::Vst::ParamID id) override;
    Steinberg::tresult PLUGIN_API restartComponent(Steinberg::int32 flags) override;

private:
    Steinberg::tresult TakeHostLock();

    std::mutex hostLock;
    std::atomic<std::thread::id> owner{};
    std::atomic<size_t> deadlocks{0};
    std::atomic<size_t> calls{0};
    std::atomic<Steinberg::uint32> refCount{1};
};

} // namespace tidewell
