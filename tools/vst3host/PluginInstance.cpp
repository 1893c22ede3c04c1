/*
 * Builds a hosted plug-in instance from a module's factory and drives it through the VST3 life
 * cycle: create, initialize, start, stop, terminate, release. Create collects the interface
 * pointers, and the other methods work on them. The flags initialized and active record how far
 * the life cycle has gone, so teardown undoes just the steps that succeeded. Failures before
 * processing come back as a null instance or false, with a message in error.
 */
#include "tools/vst3host/PluginInstance.h"

#include <cstring>

#include "tools/vst3host/ProcessBuffers.h"
#include "tools/vst3host/Vst3Module.h"
#include "vst3/IDisplayValues.h"

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace tidewell {

namespace {

// Names the common result codes for error messages; any other code is shown as its number, so a
// failure can still be looked up.
std::string ResultText(tresult result) {
    switch (result) {
    case kResultOk:
        return "kResultOk";
    case kResultFalse:
        return "kResultFalse";
    case kNotImplemented:
        return "kNotImplemented";
    case kInvalidArgument:
        return "kInvalidArgument";
    case kNoInterface:
        return "kNoInterface";
    case kInternalError:
        return "kInternalError";
    case kNotInitialized:
        return "kNotInitialized";
    case kOutOfMemory:
        return "kOutOfMemory";
    default:
        return "result " + std::to_string(result);
    }
}

} // namespace

std::unique_ptr<PluginInstance> PluginInstance::Create(Vst3Module& module, FUnknown* hostContext,
                                                       std::string& error, bool initialize) {
    return Create(module.Factory(), hostContext, error, initialize);
}

// Works in stages, each storing its pointer in the instance before the next begins. An early
// return destroys the partly filled instance, whose destructor releases whatever was gathered so
// far.
std::unique_ptr<PluginInstance> PluginInstance::Create(IPluginFactory* factory,
                                                       FUnknown* hostContext, std::string& error,
                                                       bool initialize) {
    if (factory == nullptr) {
        error = "no plug-in factory";
        return nullptr;
    }
    std::unique_ptr<PluginInstance> instance(new PluginInstance());
    const int32 classCount = factory->countClasses();
    for (int32 i = 0; i < classCount; ++i) {
        PClassInfo info{};
        // The comparison is bounded by the size of the category field, so it cannot read past the
        // array. The first match wins; later audio effect classes are ignored.
        if (factory->getClassInfo(i, &info) == kResultOk &&
            std::strncmp(info.category, kVstAudioEffectClass, PClassInfo::kCategorySize) == 0) {
            instance->classInfo = info;
            instance->classIndex = i;
            break;
        }
    }
    // classIndex starts at -1 and is set only on a match, so this also covers a factory with no
    // classes.
    if (instance->classIndex < 0) {
        error = "the module's factory offers no class of category \"" +
                std::string(kVstAudioEffectClass) + "\"";
        return nullptr;
    }

    void* object = nullptr;
    const tresult created =
        factory->createInstance(instance->classInfo.cid, IComponent::iid, &object);
    if (created != kResultOk || object == nullptr) {
        error = "the factory could not create the class \"" +
                std::string(instance->classInfo.name) + "\" (" + ResultText(created) + ")";
        return nullptr;
    }
    // The reference handed out by createInstance now belongs to the instance, and the destructor
    // gives it back.
    instance->component = static_cast<IComponent*>(object);

    // Cleared before each query so that a pointer left from the previous call cannot pass for this
    // one's answer.
    object = nullptr;
    if (instance->component->queryInterface(IAudioProcessor::iid, &object) != kResultOk ||
        object == nullptr) {
        error = "the plug-in does not answer IAudioProcessor";
        return nullptr;
    }
    instance->processor = static_cast<IAudioProcessor*>(object);

    object = nullptr;
    if (instance->component->queryInterface(IEditController::iid, &object) != kResultOk ||
        object == nullptr) {
        error = "the plug-in's component does not answer IEditController (plug-ins with a "
                "separate controller are not supported)";
        return nullptr;
    }
    instance->controller = static_cast<IEditController*>(object);

    object = nullptr;
    // This interface is optional: without it displayValues stays null and creation goes on.
    if (instance->component->queryInterface(IDisplayValues::iid, &object) == kResultOk) {
        instance->displayValues = static_cast<IDisplayValues*>(object);
    }

    if (initialize) {
        const tresult result = instance->component->initialize(hostContext);
        if (result != kResultOk) {
            error = "the plug-in's initialize failed (" + ResultText(result) + ")";
            // A failed initialize may have set things up halfway; terminate undoes them.
            instance->component->terminate();
            // initialized is still false here, so the destructor releases the interfaces without a
            // second terminate.
            return nullptr;
        }
        instance->initialized = true;
    }
    return instance;
}

PluginInstance::~PluginInstance() {
    // Called separately because Terminate does nothing on an instance created with initialize
    // false, which may still be active.
    StopProcessing();
    Terminate();
    // The null checks serve instances abandoned partway through Create. Each pointer holds its own
    // reference, even though all lead to one component.
    if (displayValues != nullptr) {
        displayValues->release();
    }
    if (controller != nullptr) {
        controller->release();
    }
    if (processor != nullptr) {
        processor->release();
    }
    if (component != nullptr) {
        component->release();
    }
}

bool PluginInstance::StartProcessing(int32 channelCount, const ProcessSetup& setup,
                                     std::string& error) {
    return StartProcessing(channelCount, channelCount, setup, error);
}

bool PluginInstance::StartProcessing(int32 inputChannels, int32 outputChannels,
                                     const ProcessSetup& setup, std::string& error) {
    // Checked before anything is stopped, so a bad channel count leaves running processing
    // undisturbed.
    for (int32 channels : {inputChannels, outputChannels}) {
        if (channels != 1 && channels != 2) {
            error =
                "only mono and stereo are supported, not " + std::to_string(channels) + " channels";
            return false;
        }
    }
    // VST3 allows bus arrangements and processing setup to change only while the component is
    // inactive, so a restart must deactivate first.
    StopProcessing();

    SpeakerArrangement inputs[1] = {ArrangementForChannels(inputChannels)};
    SpeakerArrangement outputs[1] = {ArrangementForChannels(outputChannels)};
    tresult result = processor->setBusArrangements(inputs, 1, outputs, 1);
    if (result != kResultOk) {
        const auto layout = [](int32 channels) { return channels == 1 ? "mono" : "stereo"; };
        // With 1 channel in and 2 out the text is "mono to stereo"; with 2 and 2 it is just
        // "stereo".
        const std::string buses =
            inputChannels == outputChannels
                ? std::string(layout(inputChannels))
                : std::string(layout(inputChannels)) + " to " + layout(outputChannels);
        error = "the plug-in refuses " + buses + " buses (" + ResultText(result) + ")";
        return false;
    }
    // Hosts activate the main buses they feed; a plug-in may report them active already.
    if (component->getBusCount(kAudio, kInput) > 0) {
        component->activateBus(kAudio, kInput, 0, true);
    }
    if (component->getBusCount(kAudio, kOutput) > 0) {
        component->activateBus(kAudio, kOutput, 0, true);
    }

    if (processor->canProcessSampleSize(setup.symbolicSampleSize) != kResultOk) {
        error = std::string("the plug-in cannot process ") +
                (setup.symbolicSampleSize == kSample64 ? "64-bit" : "32-bit") + " samples";
        return false;
    }
    // setupProcessing takes a non-const reference, so it gets a copy and the caller's setup stays
    // unchanged.
    ProcessSetup copy = setup;
    result = processor->setupProcessing(copy);
    if (result != kResultOk) {
        error = "the plug-in refuses the processing setup (" + ResultText(result) + ")";
        return false;
    }
    result = component->setActive(true);
    if (result != kResultOk) {
        error = "the plug-in could not be activated (" + ResultText(result) + ")";
        return false;
    }
    // Set only once setActive has succeeded, so StopProcessing never deactivates a component that
    // refused activation.
    active = true;
    // Hosts call setProcessing around the processing; plug-ins may answer kNotImplemented.
    processor->setProcessing(true);
    return true;
}

// Undoes the last two steps of StartProcessing in reverse order. Clearing active makes a repeated
// call do nothing.
void PluginInstance::StopProcessing() {
    if (active) {
        processor->setProcessing(false);
        component->setActive(false);
        active = false;
    }
}

// A result of -1 means the interface is absent, which callers can tell from the 0 of a plug-in
// with nothing to show.
int PluginInstance::ReadDisplayValues(double* values, int capacity) const {
    if (displayValues == nullptr) {
        return -1;
    }
    return displayValues->readDisplayValues(values, capacity);
}

// Deactivates first, since a component must be inactive before terminate. The interface pointers
// stay held until destruction, and clearing initialized keeps the destructor from terminating
// twice.
void PluginInstance::Terminate() {
    if (initialized) {
        StopProcessing();
        component->terminate();
        initialized = false;
    }
}

} // namespace tidewell
