#pragma once

#include "product/Tidewell.h"

#include "pluginterfaces/vst/ivstaudioprocessor.h"
#include "pluginterfaces/vst/ivstcomponent.h"
#include "pluginterfaces/vst/ivsteditcontroller.h"

namespace tidewell {

class HostApplication;
class IGraphics;
class RecordingComponentHandler;

// A Tidewell made in this process, initialized with a host context and a component handler,
// and driven through the interfaces a host queries from it. In-process, so that tests reach
// the editor and see every allocation and lock the effect makes.
// Created and destroyed on one thread; the interface methods follow the plug-in's own rules.
class InProcessEffect {
public:
    InProcessEffect();
    // Deactivates, terminates and releases every reference.
    ~InProcessEffect();

    InProcessEffect(const InProcessEffect&) = delete;
    InProcessEffect& operator=(const InProcessEffect&) = delete;

    Tidewell& Effect() { return *effect; }
    Steinberg::Vst::IComponent* Component() const { return component; }
    Steinberg::Vst::IAudioProcessor* Processor() const { return processor; }
    Steinberg::Vst::IEditController* Controller() const { return controller; }
    RecordingComponentHandler& Handler() { return *handler; }
    // The editor the effect built, seen through the platform-neutral class; null without one.
    IGraphics* Editor() const;

    // Buses of channels (1 or 2) in and out, both activated, setupProcessing and setActive.
    // False when the plug-in refuses a step.
    bool Start(Steinberg::int32 channels, Steinberg::int32 sampleSize, Steinberg::int32 maxBlock,
               double sampleRate = 44100.0);

private:
    Tidewell* effect = nullptr;
    Steinberg::Vst::IComponent* component = nullptr;
    Steinberg::Vst::IAudioProcessor* processor = nullptr;
    Steinberg::Vst::IEditController* controller = nullptr;
    HostApplication* host = nullptr;
    RecordingComponentHandler* handler = nullptr;
    bool active = false;
};

} // namespace tidewell
