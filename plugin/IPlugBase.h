#pragma once

#include "plugin/ChannelConfig.h"
#include "plugin/ChannelRecords.h"
#include "plugin/IHeapBuffer.h"
#include "plugin/IHeapText.h"
#include "plugin/IMidiMessage.h"
#include "plugin/IParamRecord.h"
#include "plugin/IPlugEditor.h"
#include "plugin/IPtrList.h"
#include "plugin/IStateChunk.h"
#include "plugin/ITransportInfo.h"
#include "plugin/PresetRecord.h"
#include "plugin/SampleConversion.h"

#include <atomic>
#include <mutex>

namespace tidewell {

constexpr int kPlugNameSize = 128;

// Host-neutral base of the plug-in object: identity, channel configurations, processing
// settings, parameters, presets, channel buffers, the editor and the plug-in lock. The effect
// overrides OnReset, OnParamUpdated and ProcessBlock; a host adapter overrides the operations
// that talk to the host (their defaults here do nothing).
//
// The lock is recursive: a preset can be selected and OnParamUpdated called from inside a
// block, on the audio thread that already holds it.
class IPlugBase {
public:
    IPlugBase(int nParams, const char* channelText, int nPresets, const char* effectName,
              const char* productName, const char* makerName, int version, int pluginCode,
              int makerCode, int apiKind, bool isInstrument, bool takesMidi);

    IPlugBase(const IPlugBase&) = delete;
    IPlugBase& operator=(const IPlugBase&) = delete;

    // --- Virtual interface, in slot order ---

    virtual ~IPlugBase();
    // Any thread; takes the lock. After the sample rate and block size are set.
    virtual void OnReset();
    // Any thread; takes the lock. After a parameter's value changed.
    virtual void OnParamUpdated(int paramIndex);
    // Audio thread, lock held. Default: input i to output i, zeros on every other output.
    virtual void ProcessBlock(double** inputs, double** outputs, int frames);
    // UI thread, after the editor window opened.
    virtual void OnEditorOpened() {}
    // UI thread, before the editor window closes.
    virtual void OnEditorClosed() {}
    // Host control thread; takes the lock.
    virtual void OnActiveChanged(bool active);
    // Audio thread, lock held; only when the plug-in takes MIDI.
    virtual void HandleMidiMessage(const IMidiMessage& message) { EmitMidiMessage(message); }
    // Any thread; takes the lock. Appends every parameter's plain value; false when the chunk
    // could not grow.
    virtual bool SerializeParams(IStateChunk& chunk);
    // Any thread; takes the lock. Returns the position after the last value read, or -1 when
    // the chunk ran short.
    virtual int UnserializeParams(const IStateChunk& chunk, int position);
    // UI thread, when a size the plug-in asked for arrives from the host.
    virtual void OnEditorResized() {}
    // Host control thread, at the end of the adapter's initialisation.
    virtual void OnHostRecognized() {}
    // UI thread, on a right click over a control bound to paramIndex. Adapter.
    virtual void ShowHostParamMenu(int /*paramIndex*/, int /*x*/, int /*y*/) {}
    // UI thread; takes the lock. A control moved.
    virtual void SetParamFromEditor(int paramIndex, double normalized);
    // UI thread, mouse pressed on a bound control. Adapter.
    virtual void BeginParamGesture(int /*paramIndex*/) {}
    // UI thread, lock held by SetParamFromEditor. Adapter.
    virtual void SendParamToHost(int /*paramIndex*/, double /*normalized*/) {}
    // UI thread, mouse released at the end of a gesture. Adapter.
    virtual void EndParamGesture(int /*paramIndex*/) {}
    // Any thread. Adapter.
    virtual bool IsOfflineRender() { return false; }
    // Audio thread, lock held. Adapter; the defaults report zeros.
    virtual int GetHostSamplePosition() { return 0; }
    virtual double GetHostTempo() { return 0.0; }
    virtual void GetHostTimeSignature(int* numerator, int* denominator);
    virtual void GetHostTransport(ITransportInfo* info);
    // Any thread.
    virtual int HostCode() { return mHost; }
    // Any thread.
    virtual int ApiKind() { return mApiKind; }
    // UI thread, when the editor's size changed. Adapter.
    virtual void ResizeEditorWindow(int /*width*/, int /*height*/) {}
    // Constructing thread; takes the lock. The base owns the editor from now on.
    virtual void AttachEditor(IPlugEditor* editor);
    // Host control thread, not while processing. Stores the latency and clears the line.
    virtual void SetLatencySamples(int samples);
    // Audio thread, lock held. Adapter.
    virtual bool EmitMidiMessage(const IMidiMessage& /*message*/) { return false; }
    // Caller's thread; no lock. Every plain value into the editor.
    virtual void PushParamsToEditor();
    // Caller's thread, after a preset selection succeeded.
    virtual void OnPresetSelected() {}
    // Host control thread, not while processing. Sizes every scratch buffer.
    virtual void SetMaxBlockSize(int frames);
    // UI thread, every timer tick of an open editor. Adapter.
    virtual void OnEditorTick() {}
    // Audio thread after ProcessBlock, or lock held. What the effect's editor shows that no
    // parameter carries (the state of its analysis), as numbers for an adapter to hand to an
    // editor running elsewhere: at most capacity values written, their count returned; 0 when
    // the effect shows nothing of the kind.
    virtual int ReadDisplayValues(double* /*values*/, int /*capacity*/) { return 0; }
    // UI thread of an instance that only runs an editor; no lock. Values another instance's
    // ReadDisplayValues gave, for this instance's editor to show.
    virtual void ShowDisplayValues(const double* /*values*/, int /*count*/) {}

    // --- Lock ---

    void Lock() { mMutex.lock(); }
    void Unlock() { mMutex.unlock(); }

    // --- Identity and settings ---

    const char* GetEffectName() const { return mEffectName; }
    const char* GetProductName() const { return mProductName; }
    const char* GetMakerName() const { return mMakerName; }
    int GetPluginCode() const { return mPluginCode; }
    int GetMakerCode() const { return mMakerCode; }
    int GetVersion() const { return mVersion; }
    bool IsInstrument() const { return mIsInstrument; }
    bool TakesMidi() const { return mTakesMidi; }

    int NChannelConfigs() const { return mChannelIO.GetSize(); }
    const ChannelConfig* GetChannelConfig(int index) const { return mChannelIO.Get(index); }
    // Host control thread, no lock. Whether a pair of channel counts is accepted; a negative
    // count matches any.
    bool LegalIO(int nIn, int nOut) const;

    // Set by the adapter while processing is off; read by the effect on the audio thread.
    double GetSampleRate() const { return mSampleRate; }
    void SetSampleRate(double sampleRate) { mSampleRate = sampleRate; }
    int GetBlockSize() const { return mBlockSize; }
    int GetLatency() const { return mLatency; }
    int GetTail() const { return mTail; }
    void SetTail(int samples) { mTail = samples; }
    // Atomic: the host's UI thread reads it without the lock while a block may change it.
    bool IsBypassed() const { return mBypassed.load(std::memory_order_relaxed); }
    void SetBypassed(bool bypassed) { mBypassed.store(bypassed, std::memory_order_relaxed); }

    // Host control thread. Host code from the host's name (version 0), or set directly.
    void IdentifyHost(const char* hostName);
    void SetHost(int code, int version);
    int HostVersion() const { return mHostVersion; }

    // --- Parameters (any thread; a record's value is atomic, everything else is fixed after
    // definition) ---

    int NParams() const { return mParams.GetSize(); }
    // Null for an index outside the list.
    IParamRecord* GetParam(int index) const { return mParams.Get(index); }

    // --- Presets ---

    // Constructing thread; the lock is taken while the values are written. Captures the
    // current values into the first preset not yet captured, named "-".
    void CaptureFreePreset();
    // Constructing thread. Fills the first preset not yet captured with the given plain values
    // (one per parameter, in index order) under name; false when every preset is captured or
    // the values could not be stored.
    bool DefinePreset(const char* name, const double* plainValues);
    // Any thread; the caller holds the lock when a block may run. Restores a captured preset or
    // captures an uncaptured one under a "user preset N" name.
    bool SelectPreset(int index);
    int NPresets() const { return mPresets.GetSize(); }
    // Null for an index outside the list.
    const char* GetPresetName(int index) const;
    PresetRecord* GetPreset(int index) const { return mPresets.Get(index); }
    int GetCurrentPresetIdx() const { return mCurrentPreset.load(std::memory_order_relaxed); }

    // --- Editor ---

    IPlugEditor* GetEditor() const { return mEditor; }

    // --- Channels and block routing (audio thread, lock held, unless noted) ---

    int NInChannels() const { return mInChannels.GetSize(); }
    int NOutChannels() const { return mOutChannels.GetSize(); }
    // False for an index outside the channels.
    bool IsInChannelConnected(int index) const;
    bool IsOutChannelConnected(int index) const;
    InputChannel* GetInChannel(int index) const { return mInChannels.Get(index); }
    OutputChannel* GetOutChannel(int index) const { return mOutChannels.Get(index); }
    // What ProcessBlock receives; null when there are no such channels.
    double** InputPointers() { return static_cast<double**>(mInPtrs.Data()); }
    double** OutputPointers() { return static_cast<double**>(mOutPtrs.Data()); }

    // A range (first, count) covers channels first .. min(first + count, channels) - 1.
    void SetInputsConnected(int first, int count, bool connected);
    void SetOutputsConnected(int first, int count, bool connected);
    // Host buffers go to the connected channels of the range in order; unconnected channels
    // consume none.
    void BindInputs64(int first, int count, double* const* host);
    void BindInputs32(int first, int count, float* const* host, int frames);
    void BindOutputs64(int first, int count, double* const* host);
    void BindOutputs32(int first, int count, float* const* host);
    // The bypass pass-through while bypassed, otherwise ProcessBlock.
    void RunBlock(int frames);
    void PassThroughBlock(int frames);
    // What the pass-through copies to an output: its own input, or the first input for every
    // output when that is the only one the host supplies; null for none.
    const double* PassThroughSource(int outputIndex);
    void CopyOutToFloat(int frames);

    // Constructing thread. Creates the bypass delay line (when there are input channels).
    bool CreateLatencyLine();
    LatencyLine* GetLatencyLine() const { return mLatencyLine; }

    // --- Bus names and groups (constructing or host control thread, no lock) ---

    // Replaces the name at index, or appends it when index is at or past the end.
    bool SetInputBusName(int index, const char* name);
    bool SetOutputBusName(int index, const char* name);
    // Null for an index outside the names.
    const char* GetInputBusName(int index) const;
    const char* GetOutputBusName(int index) const;
    int NInputBusNames() const { return mInputBusNames.GetSize(); }
    int NOutputBusNames() const { return mOutputBusNames.GetSize(); }

    // Group names point at the records' group texts (not owned). Adding returns the position
    // of the name, which is added only when not yet present; -1 for an empty name or no memory.
    int AddGroupName(const char* group);
    int FindGroupName(const char* group) const;
    int NGroupNames() const;
    const char* GetGroupName(int index) const;

private:
    void ParseChannelText(const char* channelText);
    void CreateChannels(int nIn, int nOut);
    // Frames limited to what the scratch buffers hold, so that a host that breaks its promise
    // cannot make a block write past them.
    int LimitFrames(int frames) const {
        return frames <= 0 ? 0 : (frames < mFrameLimit ? frames : mFrameLimit);
    }
    // The frames every scratch buffer holds, kept for LimitFrames; after the buffers or the
    // channels change.
    void UpdateFrameLimit();
    static bool SetBusName(IPtrList<IHeapText>& names, int index, const char* name);

    IPtrList<ChannelConfig> mChannelIO;
    std::recursive_mutex mMutex;
    char mEffectName[kPlugNameSize] = {};
    char mProductName[kPlugNameSize] = {};
    char mMakerName[kPlugNameSize] = {};
    int mPluginCode;
    int mMakerCode;
    int mVersion;
    int mApiKind;
    int mHost = -1;
    int mHostVersion = 0;
    bool mIsInstrument;
    bool mTakesMidi;
    std::atomic<bool> mBypassed{false};
    std::atomic<int> mCurrentPreset{0};
    double mSampleRate = 44100.0;
    int mBlockSize = 0;
    int mFrameLimit = 0;
    // The 32-bit conversions' AVX2 copy runs (asked at construction, off the audio thread).
    bool mWideConversion = SampleConversion::RunsWide();
    int mLatency = 0;
    int mTail = 0;
    LatencyLine* mLatencyLine = nullptr;
    IHeapBuffer mGroupNames;
    IPlugEditor* mEditor = nullptr;
    IPtrList<IParamRecord> mParams;
    IPtrList<PresetRecord> mPresets;
    IHeapBuffer mInPtrs;
    IHeapBuffer mOutPtrs;
    IPtrList<InputChannel> mInChannels;
    IPtrList<OutputChannel> mOutChannels;
    IPtrList<IHeapText> mInputBusNames;
    IPtrList<IHeapText> mOutputBusNames;
};

// Holds the plug-in lock for a scope.
class IPlugLockGuard {
public:
    explicit IPlugLockGuard(IPlugBase& plug) : mPlug(plug) { mPlug.Lock(); }
    ~IPlugLockGuard() { mPlug.Unlock(); }

    IPlugLockGuard(const IPlugLockGuard&) = delete;
    IPlugLockGuard& operator=(const IPlugLockGuard&) = delete;

private:
    IPlugBase& mPlug;
};

} // namespace tidewell
