/*
 * Builds one plug-in instance with its host side and takes it through the life cycle a host would.
 * The constructor creates the objects, queries the interfaces and initializes; Start sets up buses
 * and processing and activates; the destructor undoes these steps in reverse. The active flag
 * records what Start achieved and decides whether the destructor must deactivate.
 */
#include "tests/stress/InProcessEffect.h"

#include "editor/IGraphics.h"
#include "tools/vst3host/HostApplication.h"
#include "tools/vst3host/ProcessBuffers.h"
#include "tools/vst3host/RecordingComponentHandler.h"

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace tidewell {

namespace {

// A successful query adds a reference, which the caller must release.
template <typename Interface>
Interface* Query(FUnknown* object) {
    void* result = nullptr;
    return object->queryInterface(Interface::iid, &result) == kResultOk
               ? static_cast<Interface*>(result)
               : nullptr;
}

} // namespace

InProcessEffect::InProcessEffect() {
    effect = new Tidewell();
    host = new HostApplication("Test Host");
    handler = new RecordingComponentHandler();
    component = Query<IComponent>(static_cast<IComponent*>(effect));
    processor = Query<IAudioProcessor>(component);
    controller = Query<IEditController>(component);
    component->initialize(host);
    controller->setComponentHandler(handler);
}

InProcessEffect::~InProcessEffect() {
    if (active) {
        component->setActive(false);
    }
    // The handler is detached before terminate and released after it, so the controller is not
    // left with a dangling pointer.
    controller->setComponentHandler(nullptr);
    component->terminate();
    controller->release();
    processor->release();
    component->release();
    effect->release();
    handler->release();
    host->release();
}

IGraphics* InProcessEffect::Editor() const {
    return dynamic_cast<IGraphics*>(effect->GetEditor());
}

bool InProcessEffect::Start(int32 channels, int32 sampleSize, int32 maxBlock, double sampleRate) {
    // VST 3 allows bus and processing setup only while inactive, so a repeated Start deactivates
    // first.
    if (active) {
        component->setActive(false);
        active = false;
    }
    SpeakerArrangement inputs[1] = {ArrangementForChannels(channels)};
    SpeakerArrangement outputs[1] = {ArrangementForChannels(channels)};
    if (processor->setBusArrangements(inputs, 1, outputs, 1) != kResultOk) {
        return false;
    }
    component->activateBus(kAudio, kInput, 0, true);
    component->activateBus(kAudio, kOutput, 0, true);
    ProcessSetup setup = MakeProcessSetup(sampleRate, maxBlock, sampleSize, kRealtime);
    if (processor->setupProcessing(setup) != kResultOk) {
        return false;
    }
    active = component->setActive(true) == kResultOk;
    return active;
}

} // namespace tidewell
