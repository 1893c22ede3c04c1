#pragma once

#include "public.sdk/source/vst/vstbus.h"
#include "public.sdk/source/vst/vsteditcontroller.h"

#include "pluginterfaces/vst/ivstaudioprocessor.h"
#include "pluginterfaces/vst/ivstcomponent.h"

namespace tidewell {

// IComponent and IEditController both declare getState and setState with the same signature,
// so one override in an object that is both would answer for both. Each branch routes the two
// methods to its own differently named virtuals instead.
class ControllerStateRoute : public Steinberg::Vst::EditControllerEx1 {
public:
    // UI thread; no lock here (the effect's implementation takes the plug-in lock).
    Steinberg::tresult PLUGIN_API getState(Steinberg::IBStream* state) final {
        return SaveControllerState(state);
    }
    // UI thread; no lock here (the effect's implementation takes the plug-in lock).
    Steinberg::tresult PLUGIN_API setState(Steinberg::IBStream* state) final {
        return LoadControllerState(state);
    }

protected:
    virtual Steinberg::tresult SaveControllerState(Steinberg::IBStream* /*state*/) {
        return Steinberg::kNotImplemented;
    }
    virtual Steinberg::tresult LoadControllerState(Steinberg::IBStream* /*state*/) {
        return Steinberg::kNotImplemented;
    }
};

class ComponentStateRoute : public Steinberg::Vst::IComponent {
public:
    // Host control thread; no lock.
    Steinberg::tresult PLUGIN_API getState(Steinberg::IBStream* state) final {
        return SaveComponentState(state);
    }
    // Host control thread; no lock.
    Steinberg::tresult PLUGIN_API setState(Steinberg::IBStream* state) final {
        return LoadComponentState(state);
    }

protected:
    virtual Steinberg::tresult SaveComponentState(Steinberg::IBStream* /*state*/) {
        return Steinberg::kNotImplemented;
    }
    virtual Steinberg::tresult LoadComponentState(Steinberg::IBStream* /*state*/) {
        return Steinberg::kNotImplemented;
    }
};

// One object that is audio component, audio processor and edit controller: the bus lists,
// the processing setup and the component answers a host expects, on top of the SDK's edit
// controller with units. Derived classes override what they do differently.
class SingleComponentEffect : public ControllerStateRoute,
                              public ComponentStateRoute,
                              public Steinberg::Vst::IAudioProcessor {
public:
    SingleComponentEffect();

    // --- IPluginBase ---
    // Host control thread; no lock.
    Steinberg::tresult PLUGIN_API initialize(Steinberg::FUnknown* context) override;
    // Host control thread; no lock. Drops buses, parameters, units and the host context.
    Steinberg::tresult PLUGIN_API terminate() override;

    // --- IComponent ---
    // Host control thread; no lock.
    Steinberg::tresult PLUGIN_API getControllerClassId(Steinberg::TUID classId) override;
    // Host control thread; no lock.
    Steinberg::tresult PLUGIN_API setIoMode(Steinberg::Vst::IoMode mode) override;
    // Host control thread; no lock.
    Steinberg::int32 PLUGIN_API getBusCount(Steinberg::Vst::MediaType type,
                                            Steinberg::Vst::BusDirection dir) override;
    // Host control thread; no lock.
    Steinberg::tresult PLUGIN_API getBusInfo(Steinberg::Vst::MediaType type,
                                             Steinberg::Vst::BusDirection dir,
                                             Steinberg::int32 index,
                                             Steinberg::Vst::BusInfo& bus) override;
    // Host control thread; no lock.
    Steinberg::tresult PLUGIN_API getRoutingInfo(Steinberg::Vst::RoutingInfo& inInfo,
                                                 Steinberg::Vst::RoutingInfo& outInfo) override;
    // Host control thread, while inactive; no lock.
    Steinberg::tresult PLUGIN_API activateBus(Steinberg::Vst::MediaType type,
                                              Steinberg::Vst::BusDirection dir,
                                              Steinberg::int32 index,
                                              Steinberg::TBool state) override;
    // Host control thread; no lock.
    Steinberg::tresult PLUGIN_API setActive(Steinberg::TBool state) override;

    // --- IAudioProcessor ---
    // Host control thread, while inactive; no lock.
    Steinberg::tresult PLUGIN_API setBusArrangements(Steinberg::Vst::SpeakerArrangement* inputs,
                                                     Steinberg::int32 numIns,
                                                     Steinberg::Vst::SpeakerArrangement* outputs,
                                                     Steinberg::int32 numOuts) override;
    // Host control thread; no lock.
    Steinberg::tresult PLUGIN_API
    getBusArrangement(Steinberg::Vst::BusDirection dir, Steinberg::int32 index,
                      Steinberg::Vst::SpeakerArrangement& arr) override;
    // Host control thread; no lock.
    Steinberg::tresult PLUGIN_API
    canProcessSampleSize(Steinberg::int32 symbolicSampleSize) override;
    // Host control thread; no lock.
    Steinberg::uint32 PLUGIN_API getLatencySamples() override;
    // Host control thread, while inactive; no lock.
    Steinberg::tresult PLUGIN_API setupProcessing(Steinberg::Vst::ProcessSetup& setup) override;
    // Audio thread; no lock.
    Steinberg::tresult PLUGIN_API setProcessing(Steinberg::TBool state) override;
    // Audio thread; no lock.
    Steinberg::tresult PLUGIN_API process(Steinberg::Vst::ProcessData& data) override;
    // Host control thread; no lock.
    Steinberg::uint32 PLUGIN_API getTailSamples() override;

    OBJ_METHODS(SingleComponentEffect, EditControllerEx1)
    DEFINE_INTERFACES
    DEF_INTERFACE(Steinberg::Vst::IComponent)
    DEF_INTERFACE(Steinberg::Vst::IAudioProcessor)
    END_DEFINE_INTERFACES(EditControllerEx1)
    REFCOUNT_METHODS(EditControllerEx1)

protected:
    // Host control thread. May throw std::bad_alloc, like the bus lists they fill.
    Steinberg::Vst::AudioBus*
    addAudioInput(const Steinberg::Vst::TChar* name, Steinberg::Vst::SpeakerArrangement arr,
                  Steinberg::Vst::BusType busType = Steinberg::Vst::kMain,
                  Steinberg::int32 flags = Steinberg::Vst::BusInfo::kDefaultActive);
    Steinberg::Vst::AudioBus*
    addAudioOutput(const Steinberg::Vst::TChar* name, Steinberg::Vst::SpeakerArrangement arr,
                   Steinberg::Vst::BusType busType = Steinberg::Vst::kMain,
                   Steinberg::int32 flags = Steinberg::Vst::BusInfo::kDefaultActive);
    void removeAudioBusses();

    // Null for a media type and direction without a list.
    Steinberg::Vst::BusList* getBusList(Steinberg::Vst::MediaType type,
                                        Steinberg::Vst::BusDirection dir);
    // Null for an index outside the list.
    Steinberg::Vst::AudioBus* getAudioBus(Steinberg::Vst::BusDirection dir, Steinberg::int32 index);

    Steinberg::Vst::ProcessSetup processSetup;
    Steinberg::Vst::BusList audioInputs;
    Steinberg::Vst::BusList audioOutputs;
    Steinberg::Vst::BusList eventInputs;
    Steinberg::Vst::BusList eventOutputs;
};

} // namespace tidewell
