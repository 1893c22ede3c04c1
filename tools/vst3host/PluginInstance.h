#pragma once

#include <memory>
#include <string>

#include "pluginterfaces/base/ipluginbase.h"
#include "pluginterfaces/vst/ivstaudioprocessor.h"
#include "pluginterfaces/vst/ivstcomponent.h"
#include "pluginterfaces/vst/ivsteditcontroller.h"

namespace tidewell {

class IDisplayValues;
class Vst3Module;

// One instance of a module's first "Audio Module Class" class, seen through the interface
// pointers a host holds: IComponent, and IAudioProcessor and IEditController queried from the
// same object (a single-component effect), and this project's IDisplayValues where the plug-in
// offers it. Must be destroyed before its module.
// Every call runs on the host's main thread unless noted; no lock.
class PluginInstance {
public:
    // Creates the instance and, when initialize is set, calls IComponent::initialize with the
    // host context (which may be null). Returns null and a readable message on failure.
    static std::unique_ptr<PluginInstance> Create(Vst3Module& module,
                                                  Steinberg::FUnknown* hostContext,
                                                  std::string& error, bool initialize = true);
    static std::unique_ptr<PluginInstance> Create(Steinberg::IPluginFactory* factory,
                                                  Steinberg::FUnknown* hostContext,
                                                  std::string& error, bool initialize = true);

    // Deactivates if still active, terminates if initialized, then releases every interface.
    ~PluginInstance();

    PluginInstance(const PluginInstance&) = delete;
    PluginInstance& operator=(const PluginInstance&) = delete;

    Steinberg::Vst::IComponent* Component() const { return component; }
    Steinberg::Vst::IAudioProcessor* Processor() const { return processor; }
    Steinberg::Vst::IEditController* Controller() const { return controller; }
    // The factory's class information for the created class, and its index in the factory.
    const Steinberg::PClassInfo& ClassInfo() const { return classInfo; }
    Steinberg::int32 ClassIndex() const { return classIndex; }

    // The host's usual sequence before processing: input and output buses set to the same
    // arrangement for channelCount (1 or 2), both buses activated, setupProcessing, then
    // setActive(true). False with a message when the plug-in refuses a step.
    bool StartProcessing(Steinberg::int32 channelCount, const Steinberg::Vst::ProcessSetup& setup,
                         std::string& error);
    // The same with inputChannels in and outputChannels out (each 1 or 2).
    bool StartProcessing(Steinberg::int32 inputChannels, Steinberg::int32 outputChannels,
                         const Steinberg::Vst::ProcessSetup& setup, std::string& error);
    // setActive(false) when active; safe to call at any time.
    void StopProcessing();
    bool IsActive() const { return active; }

    // IComponent::terminate when initialized; the destructor calls it too.
    void Terminate();

    // Whether the plug-in answers IDisplayValues.
    bool OffersDisplayValues() const { return displayValues != nullptr; }
    // Processing thread, after a process call (the plug-in takes its lock): what its editor
    // shows that no parameter carries, at most capacity values; their count, 0 when it shows
    // nothing or they do not fit, -1 when it does not answer IDisplayValues.
    int ReadDisplayValues(double* values, int capacity) const;

private:
    PluginInstance() = default;

    Steinberg::Vst::IComponent* component = nullptr;
    Steinberg::Vst::IAudioProcessor* processor = nullptr;
    Steinberg::Vst::IEditController* controller = nullptr;
    IDisplayValues* displayValues = nullptr;
    Steinberg::PClassInfo classInfo{};
    Steinberg::int32 classIndex = -1;
    bool initialized = false;
    bool active = false;
};

} // namespace tidewell
