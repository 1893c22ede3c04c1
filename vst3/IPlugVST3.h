#pragma once

#include "plugin/IPlugBase.h"
#include "vst3/IDisplayValues.h"
#include "vst3/SingleComponentEffect.h"

#include "pluginterfaces/vst/ivstparameterchanges.h"
#include "pluginterfaces/vst/ivstprocesscontext.h"

#include <atomic>
#include <vector>

namespace tidewell {

class IPlugVST3View;

// The plug-in core presented to a VST3 host as one object that is component, processor and
// edit controller, and that answers the project's own host tools' IDisplayValues. The effect
// derives from this class.
class IPlugVST3 : public IPlugBase, public SingleComponentEffect, public IDisplayValues {
public:
    // Constructing thread (the module's creation lock held). The arguments are the core's.
    IPlugVST3(int nParams, const char* channelText, int nPresets, const char* effectName,
              const char* productName, const char* makerName, int version, int pluginCode,
              int makerCode, int apiKind, bool isInstrument, bool takesMidi);
    ~IPlugVST3() override;

    OBJ_METHODS(IPlugVST3, SingleComponentEffect)
    DEFINE_INTERFACES
    DEF_INTERFACE(IDisplayValues)
    END_DEFINE_INTERFACES(SingleComponentEffect)
    REFCOUNT_METHODS(SingleComponentEffect)

    // --- IPluginBase ---
    // Host control thread; no lock.
    Steinberg::tresult PLUGIN_API initialize(Steinberg::FUnknown* context) override;

    // --- IComponent and IAudioProcessor (IPlugVST3Processor.cpp) ---
    // Host control thread, while inactive; no lock.
    Steinberg::tresult PLUGIN_API setBusArrangements(Steinberg::Vst::SpeakerArrangement* inputs,
                                                     Steinberg::int32 numIns,
                                                     Steinberg::Vst::SpeakerArrangement* outputs,
                                                     Steinberg::int32 numOuts) override;
    // Host control thread; no lock.
    Steinberg::tresult PLUGIN_API
    canProcessSampleSize(Steinberg::int32 symbolicSampleSize) override;
    // Host control thread, while inactive; no lock.
    Steinberg::tresult PLUGIN_API setupProcessing(Steinberg::Vst::ProcessSetup& setup) override;
    // Host control thread; takes and releases the plug-in lock.
    Steinberg::tresult PLUGIN_API setActive(Steinberg::TBool state) override;
    // Audio thread; holds the plug-in lock for the whole call.
    Steinberg::tresult PLUGIN_API process(Steinberg::Vst::ProcessData& data) override;
    // Host control thread; no lock.
    Steinberg::uint32 PLUGIN_API getLatencySamples() override;
    // Host control thread; no lock.
    Steinberg::uint32 PLUGIN_API getTailSamples() override;

    // --- IDisplayValues ---
    // Processing thread, between process calls; takes and releases the plug-in lock. The
    // core's ReadDisplayValues.
    Steinberg::int32 PLUGIN_API readDisplayValues(double* values,
                                                  Steinberg::int32 capacity) override;

    // --- IEditController (IPlugVST3Controller.cpp) ---
    // UI thread; no lock.
    Steinberg::tresult PLUGIN_API getParameterInfo(Steinberg::int32 paramIndex,
                                                   Steinberg::Vst::ParameterInfo& info) override;
    // UI thread; no lock.
    Steinberg::tresult PLUGIN_API getParamStringByValue(Steinberg::Vst::ParamID id,
                                                        Steinberg::Vst::ParamValue valueNormalized,
                                                        Steinberg::Vst::String128 string) override;
    // UI thread; no lock. The SDK's conversion of the "Preset" text throws on text that is not
    // valid UTF-16; here that text is refused instead.
    Steinberg::tresult PLUGIN_API
    getParamValueByString(Steinberg::Vst::ParamID id, Steinberg::Vst::TChar* string,
                          Steinberg::Vst::ParamValue& valueNormalized) override;
    // UI thread; no lock.
    Steinberg::Vst::ParamValue PLUGIN_API normalizedParamToPlain(
        Steinberg::Vst::ParamID id, Steinberg::Vst::ParamValue valueNormalized) override;
    // UI thread; no lock.
    Steinberg::Vst::ParamValue PLUGIN_API plainParamToNormalized(
        Steinberg::Vst::ParamID id, Steinberg::Vst::ParamValue plainValue) override;
    // UI thread; no lock (each value is one atomic double).
    Steinberg::Vst::ParamValue PLUGIN_API getParamNormalized(Steinberg::Vst::ParamID id) override;
    // UI thread; no lock (each value is one atomic double).
    Steinberg::tresult PLUGIN_API setParamNormalized(Steinberg::Vst::ParamID id,
                                                     Steinberg::Vst::ParamValue value) override;
    // UI thread; no lock.
    Steinberg::IPlugView* PLUGIN_API createView(Steinberg::FIDString name) override;

    // --- IEditController2 ---
    // UI thread; no lock.
    Steinberg::tresult PLUGIN_API setKnobMode(Steinberg::Vst::KnobMode mode) override;
    // UI thread; no lock.
    Steinberg::tresult PLUGIN_API openHelp(Steinberg::TBool onlyCheck) override;
    // UI thread; no lock.
    Steinberg::tresult PLUGIN_API openAboutBox(Steinberg::TBool onlyCheck) override;

    // --- IUnitInfo ---
    // UI thread; no lock.
    Steinberg::int32 PLUGIN_API getUnitCount() override;
    // UI thread; no lock.
    Steinberg::tresult PLUGIN_API getUnitInfo(Steinberg::int32 unitIndex,
                                              Steinberg::Vst::UnitInfo& info) override;
    // UI thread; no lock.
    Steinberg::int32 PLUGIN_API getProgramListCount() override;
    // UI thread; no lock.
    Steinberg::tresult PLUGIN_API
    getProgramListInfo(Steinberg::int32 listIndex, Steinberg::Vst::ProgramListInfo& info) override;
    // UI thread; no lock.
    Steinberg::tresult PLUGIN_API getProgramName(Steinberg::Vst::ProgramListID listId,
                                                 Steinberg::int32 programIndex,
                                                 Steinberg::Vst::String128 name) override;
    // UI thread; no lock.
    Steinberg::tresult PLUGIN_API getProgramInfo(Steinberg::Vst::ProgramListID listId,
                                                 Steinberg::int32 programIndex,
                                                 Steinberg::Vst::CString attributeId,
                                                 Steinberg::Vst::String128 attributeValue) override;
    // UI thread; no lock.
    Steinberg::tresult PLUGIN_API hasProgramPitchNames(Steinberg::Vst::ProgramListID listId,
                                                       Steinberg::int32 programIndex) override;
    // UI thread; no lock.
    Steinberg::tresult PLUGIN_API getProgramPitchName(Steinberg::Vst::ProgramListID listId,
                                                      Steinberg::int32 programIndex,
                                                      Steinberg::int16 midiPitch,
                                                      Steinberg::Vst::String128 name) override;
    // UI thread; no lock.
    Steinberg::Vst::UnitID PLUGIN_API getSelectedUnit() override;
    // UI thread; no lock.
    Steinberg::tresult PLUGIN_API selectUnit(Steinberg::Vst::UnitID unitId) override;
    // UI thread; no lock.
    Steinberg::tresult PLUGIN_API getUnitByBus(Steinberg::Vst::MediaType type,
                                               Steinberg::Vst::BusDirection dir,
                                               Steinberg::int32 busIndex, Steinberg::int32 channel,
                                               Steinberg::Vst::UnitID& unitId) override;
    // UI thread; no lock.
    Steinberg::tresult PLUGIN_API setUnitProgramData(Steinberg::int32 listOrUnitId,
                                                     Steinberg::int32 programIndex,
                                                     Steinberg::IBStream* data) override;

    // --- Core operations that talk to the host ---
    // UI thread. Adapter side of an editor gesture: the host's beginEdit, unless the
    // parameter's edit is already open.
    void BeginParamGesture(int paramIndex) override;
    // UI thread, lock held by SetParamFromEditor. Outside an open edit the value is an edit of
    // its own (beginEdit, performEdit, endEdit).
    void SendParamToHost(int paramIndex, double normalized) override;
    // UI thread. The host's endEdit of the open edit; nothing when none is open.
    void EndParamGesture(int paramIndex) override;
    // UI thread. The host's context menu for a parameter, over the first view.
    void ShowHostParamMenu(int paramIndex, int x, int y) override;
    // UI thread. Asks the first view's host frame for the editor's new size.
    void ResizeEditorWindow(int width, int height) override;
    // Any thread.
    bool IsOfflineRender() override;
    // Audio thread, lock held. Read from the last process context the host passed.
    int GetHostSamplePosition() override;
    double GetHostTempo() override;
    void GetHostTimeSignature(int* numerator, int* denominator) override;
    void GetHostTransport(ITransportInfo* info) override;
    // Host control thread, not while processing. Also tells the host that the latency changed.
    void SetLatencySamples(int samples) override;

    // UI thread, from a view's destructor: forgets every view.
    void ForgetViews() { views.clear(); }

    // --- State (IPlugVST3State.cpp) ---
    // UI thread; takes the plug-in lock. The component's state applied to the controller side,
    // which is the same object: the same bytes as the component state, read the same way; the
    // host is not called back.
    Steinberg::tresult PLUGIN_API setComponentState(Steinberg::IBStream* state) override;

    // UI thread, every editor timer tick: reports values changed by a preset selected on the
    // audio thread that the block could not report.
    void OnEditorTick() override;

protected:
    // UI thread; each takes the plug-in lock. The component and the controller carry the same
    // state bytes; a load calls nothing of the host's.
    Steinberg::tresult SaveControllerState(Steinberg::IBStream* state) override;
    Steinberg::tresult LoadControllerState(Steinberg::IBStream* state) override;
    Steinberg::tresult SaveComponentState(Steinberg::IBStream* state) override;
    Steinberg::tresult LoadComponentState(Steinberg::IBStream* state) override;

private:
    // The state bytes, under the plug-in lock.
    Steinberg::tresult WriteState(Steinberg::IBStream* state);
    Steinberg::tresult ReadState(Steinberg::IBStream* state);
    // UI thread. restartComponent(kParamValuesChanged) on the host's component handler, if any.
    void TellHostValuesChanged();
    // Audio thread, lock held, after a preset was selected in a block: every value into the
    // block's output changes, or, without them, left for the UI thread's next tick.
    void ReportPresetValues(Steinberg::Vst::IParameterChanges* outputs);

    // Registration of the parameters, at the first initialize. May throw std::bad_alloc.
    void RegisterParameters();
    Steinberg::Vst::UnitID UnitOfRecord(const IParamRecord& record);
    // The core's tail for the given rate.
    void UpdateTail(double sampleRate);
    // The audio of one process call, in chunks of at most the largest block.
    void ConnectBuffers(const Steinberg::Vst::ProcessData& data);
    void ProcessChunk(const Steinberg::Vst::ProcessData& data, int offset, int frames,
                      bool doublePrecision);
    // Points every channel back at its scratch buffer, so that none keeps a host buffer.
    void ReleaseHostBuffers();

    Steinberg::Vst::ProcessContext hostTimeContext;
    std::vector<IPlugVST3View*> views;
    // Host buffer pointers moved to the start of a chunk; sized for the core's channels.
    std::vector<float*> chunkFloats;
    std::vector<double*> chunkDoubles;
    // Set on the audio thread when a block could not report a preset's values, taken by the UI
    // thread's next tick.
    std::atomic<bool> valuesChangedUnreported{false};
    // Per parameter: the host was told of an edit's start and not yet of its end. UI thread.
    std::vector<bool> openEdits;
};

} // namespace tidewell
