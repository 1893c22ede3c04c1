#pragma once

#include "pluginterfaces/base/ipluginbase.h"

#include <atomic>

namespace tidewell {

// Creates one instance of a class; null when it could not be made.
using CreateInstanceFunction = Steinberg::FUnknown* (*)(void* context);

// The module's class factory: the factory information and one class, answered in 8-bit and
// UTF-16 form. Reference counted; the module's pointer to it is cleared when it goes.
class PluginFactory : public Steinberg::IPluginFactory3 {
public:
    // Any thread; the module's factory lock held.
    PluginFactory(const Steinberg::PFactoryInfo& info, const Steinberg::PClassInfo2& classInfo,
                  CreateInstanceFunction create, void* context);
    virtual ~PluginFactory();

    PluginFactory(const PluginFactory&) = delete;
    PluginFactory& operator=(const PluginFactory&) = delete;

    // Any thread; no lock.
    Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID iid, void** obj) override;
    // Any thread; no lock.
    Steinberg::uint32 PLUGIN_API addRef() override;
    // Any thread; takes the module's factory lock when the last reference goes.
    Steinberg::uint32 PLUGIN_API release() override;

    // Host control thread; no lock.
    Steinberg::tresult PLUGIN_API getFactoryInfo(Steinberg::PFactoryInfo* info) override;
    // Host control thread; no lock.
    Steinberg::int32 PLUGIN_API countClasses() override;
    // Host control thread; no lock.
    Steinberg::tresult PLUGIN_API getClassInfo(Steinberg::int32 index,
                                               Steinberg::PClassInfo* info) override;
    // Host control thread; the creation function takes the module's creation lock.
    Steinberg::tresult PLUGIN_API createInstance(Steinberg::FIDString cid, Steinberg::FIDString iid,
                                                 void** obj) override;
    // Host control thread; no lock.
    Steinberg::tresult PLUGIN_API getClassInfo2(Steinberg::int32 index,
                                                Steinberg::PClassInfo2* info) override;
    // Host control thread; no lock.
    Steinberg::tresult PLUGIN_API getClassInfoUnicode(Steinberg::int32 index,
                                                      Steinberg::PClassInfoW* info) override;
    // Host control thread; no lock.
    Steinberg::tresult PLUGIN_API setHostContext(Steinberg::FUnknown* context) override;

private:
    std::atomic<Steinberg::int32> refCount{1};
    Steinberg::PFactoryInfo factoryInfo;
    Steinberg::PClassInfo2 classInfo;
    Steinberg::PClassInfoW classInfoW;
    CreateInstanceFunction createFunction;
    void* createContext;
};

// The module's factory: made on the first call, then shared with a reference added for
// each caller. Any thread; takes the module's factory lock.
Steinberg::IPluginFactory* AcquirePluginFactory();

} // namespace tidewell
