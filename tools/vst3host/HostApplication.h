#pragma once

#include <atomic>
#include <mutex>
#include <string>

#include "pluginterfaces/vst/ivsthostapplication.h"

namespace tidewell {

// The host context passed to IComponent::initialize: answers IHostApplication with a name
// that can be changed (plug-ins identify the host by it). Creates no messages or attribute
// lists. Reference counted: created with one reference held by the creator.
class HostApplication : public Steinberg::Vst::IHostApplication {
public:
    explicit HostApplication(std::string name = "tidewell-render");
    virtual ~HostApplication() = default;

    HostApplication(const HostApplication&) = delete;
    HostApplication& operator=(const HostApplication&) = delete;

    // Any thread; the name is read under a small lock.
    void SetName(std::string name);
    std::string Name() const;

    // FUnknown
    Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID iid, void** obj) override;
    Steinberg::uint32 PLUGIN_API addRef() override;
    Steinberg::uint32 PLUGIN_API release() override;

    // IHostApplication. getName writes at most 127 units; createInstance answers kResultFalse.
    Steinberg::tresult PLUGIN_API getName(Steinberg::Vst::String128 name) override;
    Steinberg::tresult PLUGIN_API createInstance(Steinberg::TUID cid, Steinberg::TUID iid,
                                                 void** obj) override;

private:
    std::atomic<Steinberg::uint32> refCount{1};
    mutable std::mutex nameLock;
    std::string hostName;
};

} // namespace tidewell
