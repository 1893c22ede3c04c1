/*
 * Supplies default answers for an object that is component, processor and controller at once.
 * Buses live in four lists, one for each pairing of audio or event with input or output, and the
 * bus queries reach them through getBusList, then check the index. The audio lists are filled by
 * the two add methods; the event lists start empty and are left to derived classes to fill.
 * Processing itself is not implemented here, and the host's processing setup is simply stored for
 * derived classes to read.
 */
#include "vst3/SingleComponentEffect.h"

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace tidewell {

SingleComponentEffect::SingleComponentEffect()
    : audioInputs(kAudio, kInput), audioOutputs(kAudio, kOutput), eventInputs(kEvent, kInput),
      eventOutputs(kEvent, kOutput) {
    // ProcessSetup is a plain structure without initial values, so these stand until the host's
    // first setupProcessing call replaces all four.
    processSetup.processMode = kRealtime;
    processSetup.symbolicSampleSize = kSample32;
    processSetup.maxSamplesPerBlock = 1024;
    processSetup.sampleRate = 44100.0;
}

tresult PLUGIN_API SingleComponentEffect::initialize(FUnknown* context) {
    return EditControllerEx1::initialize(context);
}

// Buses go before the base class shuts down, and bus counts are zero from then on. Pointers
// returned by the add methods are invalid unless their holder kept a reference.
tresult PLUGIN_API SingleComponentEffect::terminate() {
    audioInputs.clear();
    audioOutputs.clear();
    eventInputs.clear();
    eventOutputs.clear();
    return EditControllerEx1::terminate();
}

tresult PLUGIN_API SingleComponentEffect::getControllerClassId(TUID /*classId*/) {
    // There is no separate controller class to name, since this object is the controller as well.
    return kNotImplemented;
}

tresult PLUGIN_API SingleComponentEffect::setIoMode(IoMode /*mode*/) {
    return kNotImplemented;
}

// Any type or direction outside the four pairings gives null, which callers must test before use.
BusList* SingleComponentEffect::getBusList(MediaType type, BusDirection dir) {
    if (type == kAudio) {
        return dir == kInput ? &audioInputs : dir == kOutput ? &audioOutputs : nullptr;
    }
    if (type == kEvent) {
        return dir == kInput ? &eventInputs : dir == kOutput ? &eventOutputs : nullptr;
    }
    return nullptr;
}

AudioBus* SingleComponentEffect::getAudioBus(BusDirection dir, int32 index) {
    BusList* list = getBusList(kAudio, dir);
    // With two buses, indexes 0 and 1 pass, while 2 and -1 give null.
    if (list == nullptr || index < 0 || static_cast<size_t>(index) >= list->size()) {
        return nullptr;
    }
    // The cast is unchecked. It holds as long as the audio lists contain nothing but AudioBus
    // objects, so a derived class that fills them directly must keep to that.
    return static_cast<AudioBus*>((*list)[static_cast<size_t>(index)].get());
}

int32 PLUGIN_API SingleComponentEffect::getBusCount(MediaType type, BusDirection dir) {
    const BusList* list = getBusList(type, dir);
    // A pairing without a list counts as zero buses rather than an error.
    return list != nullptr ? static_cast<int32>(list->size()) : 0;
}

tresult PLUGIN_API SingleComponentEffect::getBusInfo(MediaType type, BusDirection dir, int32 index,
                                                     BusInfo& info) {
    BusList* list = getBusList(type, dir);
    if (list == nullptr || index < 0 || static_cast<size_t>(index) >= list->size()) {
        return kInvalidArgument;
    }
    // These two come from the request; getInfo then adds the details the bus itself holds.
    info.mediaType = type;
    info.direction = dir;
    return (*list)[static_cast<size_t>(index)]->getInfo(info) ? kResultTrue : kResultFalse;
}

tresult PLUGIN_API SingleComponentEffect::getRoutingInfo(RoutingInfo& /*inInfo*/,
                                                         RoutingInfo& /*outInfo*/) {
    return kNotImplemented;
}

tresult PLUGIN_API SingleComponentEffect::activateBus(MediaType type, BusDirection dir, int32 index,
                                                      TBool state) {
    BusList* list = getBusList(type, dir);
    if (list == nullptr || index < 0 || static_cast<size_t>(index) >= list->size()) {
        return kInvalidArgument;
    }
    (*list)[static_cast<size_t>(index)]->setActive(state);
    return kResultTrue;
}

tresult PLUGIN_API SingleComponentEffect::setActive(TBool /*state*/) {
    return kResultOk;
}

tresult PLUGIN_API SingleComponentEffect::setBusArrangements(SpeakerArrangement* /*inputs*/,
                                                             int32 /*numIns*/,
                                                             SpeakerArrangement* /*outputs*/,
                                                             int32 /*numOuts*/) {
    // Refuses every proposal, so buses keep the arrangement they were added with unless a derived
    // class overrides this.
    return kResultFalse;
}

tresult PLUGIN_API SingleComponentEffect::getBusArrangement(BusDirection dir, int32 index,
                                                            SpeakerArrangement& arr) {
    const AudioBus* bus = getAudioBus(dir, index);
    if (bus == nullptr) {
        return kInvalidArgument;
    }
    arr = bus->getArrangement();
    return kResultTrue;
}

tresult PLUGIN_API SingleComponentEffect::canProcessSampleSize(int32 symbolicSampleSize) {
    // Only 32-bit samples are accepted, in line with the constructor's default setup.
    return symbolicSampleSize == kSample32 ? kResultTrue : kResultFalse;
}

uint32 PLUGIN_API SingleComponentEffect::getLatencySamples() {
    return 0;
}

tresult PLUGIN_API SingleComponentEffect::setupProcessing(ProcessSetup& setup) {
    // Stored as given, without checking rate, block size or sample format.
    processSetup = setup;
    return kResultOk;
}

tresult PLUGIN_API SingleComponentEffect::setProcessing(TBool /*state*/) {
    return kNotImplemented;
}

tresult PLUGIN_API SingleComponentEffect::process(ProcessData& /*data*/) {
    return kNotImplemented;
}

uint32 PLUGIN_API SingleComponentEffect::getTailSamples() {
    return kNoTail;
}

AudioBus* SingleComponentEffect::addAudioInput(const TChar* name, SpeakerArrangement arr,
                                               BusType busType, int32 flags) {
    IPtr<AudioBus> bus = owned(new AudioBus(name, busType, flags, arr));
    // The list takes a second reference, and the local one ends on return, so the count goes 1, 2,
    // 1 and the list is left as owner. If push_back throws, the local pointer still frees the bus.
    // The returned pointer is borrowed and lasts until the list is cleared.
    audioInputs.push_back(IPtr<Bus>(bus.get()));
    return bus.get();
}

AudioBus* SingleComponentEffect::addAudioOutput(const TChar* name, SpeakerArrangement arr,
                                                BusType busType, int32 flags) {
    IPtr<AudioBus> bus = owned(new AudioBus(name, busType, flags, arr));
    audioOutputs.push_back(IPtr<Bus>(bus.get()));
    return bus.get();
}

// Event buses stay. Audio bus pointers obtained earlier must not be used afterwards without a
// reference of their own.
void SingleComponentEffect::removeAudioBusses() {
    audioInputs.clear();
    audioOutputs.clear();
}

} // namespace tidewell
