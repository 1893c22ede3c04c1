/*
 * Connects the plug-in core to the host's side of VST3. Construction prepares the channels and
 * per-parameter storage, and initialize then identifies the host, registers buses and parameters
 * and selects the first preset. Afterwards the core's calls pass outward as edits, restart
 * notices, menus and resize requests, while its transport queries are answered from the stored
 * process context. Edit notices depend on openEdits, and editor requests go to the first entry in
 * views.
 */
#include "vst3/IPlugVST3.h"

#include "vst3/IPlugVST3View.h"
#include "vst3/SpeakerArrangements.h"
#include "vst3/Vst3Text.h"

#include "pluginterfaces/vst/ivstcontextmenu.h"
#include "pluginterfaces/vst/ivsthostapplication.h"

#include <cstring>
#include <new>

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace tidewell {

namespace {

constexpr int kHostNameSize = 128;

} // namespace

IPlugVST3::IPlugVST3(int nParams, const char* channelText, int nPresets, const char* effectName,
                     const char* productName, const char* makerName, int version, int pluginCode,
                     int makerCode, int apiKind, bool isInstrument, bool takesMidi)
    : IPlugBase(nParams, channelText, nPresets, effectName, productName, makerName, version,
                pluginCode, makerCode, apiKind, isInstrument, takesMidi),
      hostTimeContext() {
    SetInputsConnected(0, NInChannels(), true);
    SetOutputsConnected(0, NOutChannels(), true);
    if (NInChannels() > 0) {
        CreateLatencyLine();
    }
    SetInputBusName(0, "Main Input");
    SetOutputBusName(0, "Output");
    // The chunk pointer lists serve inputs and outputs alike, so the larger channel count sizes
    // them: 1 in and 2 out gives 2 entries.
    const int channels = NInChannels() > NOutChannels() ? NInChannels() : NOutChannels();
    chunkFloats.resize(static_cast<size_t>(channels));
    chunkDoubles.resize(static_cast<size_t>(channels));
    // One flag per parameter, all false at first, meaning that no edit is open.
    openEdits.resize(static_cast<size_t>(NParams() > 0 ? NParams() : 0));
    UpdateTail(GetSampleRate());
}

IPlugVST3::~IPlugVST3() = default;

tresult PLUGIN_API IPlugVST3::initialize(FUnknown* context) {
    const tresult result = SingleComponentEffect::initialize(context);
    if (context != nullptr) {
        FUnknownPtr<IHostApplication> host(context);
        String128 name = {};
        // The name is optional: without a context, the interface or a successful answer, the host
        // is not identified here and initialization goes on.
        if (host && host->getName(name) == kResultOk) {
            char narrow[kHostNameSize];
            NarrowText(name, narrow, kHostNameSize);
            IdentifyHost(narrow);
        }
    }
    if (result == kResultOk) {
        // Building the buses and parameters allocates memory, and an exception must not leave
        // through the host's interface call.
        try {
            String128 busName;
            // An effect without inputs registers no input bus, whereas the output bus is added
            // without such a test.
            if (NInChannels() >= 1 && NInChannels() <= 6) {
                WidenText(GetInputBusName(0), busName);
                addAudioInput(busName, ArrangementForChannels(NInChannels()));
            }
            WidenText(GetOutputBusName(0), busName);
            addAudioOutput(busName, ArrangementForChannels(NOutChannels()));
            RegisterParameters();
        } catch (...) {
            // Out of memory: nothing half registered stays behind.
            removeAudioBusses();
            parameters.removeAll();
            return kOutOfMemory;
        }
    }
    OnHostRecognized();
    {
        // The inner block limits the lock to the preset selection; the host recognition above runs
        // before it is taken.
        IPlugLockGuard lock(*this);
        SelectPreset(0);
    }
    return result;
}

int IPlugVST3::GetHostSamplePosition() {
    // Keeps the low 32 bits of the 64-bit position: 4294967301 comes back as 5, and positions with
    // bit 31 set come back negative.
    return static_cast<int>(static_cast<uint32>(hostTimeContext.projectTimeSamples & 0xFFFFFFFF));
}

double IPlugVST3::GetHostTempo() {
    // The constructor zeroes the context, so the tempo is 0 until a host context has been stored.
    return hostTimeContext.tempo;
}

void IPlugVST3::GetHostTimeSignature(int* numerator, int* denominator) {
    if (numerator != nullptr) {
        *numerator = hostTimeContext.timeSigNumerator;
    }
    if (denominator != nullptr) {
        *denominator = hostTimeContext.timeSigDenominator;
    }
}

void IPlugVST3::GetHostTransport(ITransportInfo* info) {
    if (info == nullptr) {
        return;
    }
    const ProcessContext& c = hostTimeContext;
    info->tempo = c.tempo;
    // Unlike the int query, a double holds whole sample positions exactly up to 2^53.
    info->samplePosition = static_cast<double>(c.projectTimeSamples);
    info->beatPosition = c.projectTimeMusic;
    info->lastBarPosition = c.barPositionMusic;
    info->cycleStart = c.cycleStartMusic;
    info->cycleEnd = c.cycleEndMusic;
    info->numerator = c.timeSigNumerator;
    info->denominator = c.timeSigDenominator;
    info->transportRunning = (c.state & ProcessContext::kPlaying) != 0;
    info->cycleActive = (c.state & ProcessContext::kCycleActive) != 0;
}

bool IPlugVST3::IsOfflineRender() {
    return processSetup.processMode == kOffline;
}

void IPlugVST3::SetLatencySamples(int samples) {
    // The core is updated before the host is told, because a host may ask for the latency from
    // within restartComponent.
    IPlugBase::SetLatencySamples(samples);
    if (componentHandler != nullptr) {
        FUnknownPtr<IComponentHandler> handler(componentHandler);
        if (handler) {
            handler->restartComponent(kLatencyChanged);
        }
    }
}

void IPlugVST3::TellHostValuesChanged() {
    if (componentHandler != nullptr) {
        componentHandler->restartComponent(kParamValuesChanged);
    }
}

void IPlugVST3::OnEditorTick() {
    // Reading and clearing are one atomic step, so a flag set by the audio thread in between is
    // not lost. Several sets before one tick lead to a single report.
    if (valuesChangedUnreported.exchange(false, std::memory_order_acq_rel)) {
        TellHostValuesChanged();
    }
}

// Hosts record automation per edit: every performEdit goes out between a beginEdit and its
// endEdit, and no endEdit goes out without its beginEdit.
void IPlugVST3::BeginParamGesture(int paramIndex) {
    // The parameter is looked up first, so that openEdits is not indexed when there is none. A
    // repeated begin is dropped, which keeps the host's calls paired.
    if (GetParam(paramIndex) == nullptr || openEdits[paramIndex]) {
        return;
    }
    openEdits[paramIndex] = true;
    beginEdit(static_cast<ParamID>(paramIndex));
}

void IPlugVST3::SendParamToHost(int paramIndex, double normalized) {
    const ParamID id = static_cast<ParamID>(paramIndex);
    // A value sent during a drag goes out as performEdit only, since BeginParamGesture has already
    // opened the edit.
    const bool alone = GetParam(paramIndex) != nullptr && !openEdits[paramIndex];
    if (alone) {
        beginEdit(id);
    }
    performEdit(id, normalized);
    if (alone) {
        endEdit(id);
    }
}

void IPlugVST3::EndParamGesture(int paramIndex) {
    // Drops a second end, or an end without a begin, which the host would otherwise receive
    // unpaired.
    if (GetParam(paramIndex) == nullptr || !openEdits[paramIndex]) {
        return;
    }
    openEdits[paramIndex] = false;
    endEdit(static_cast<ParamID>(paramIndex));
}

void IPlugVST3::ShowHostParamMenu(int paramIndex, int x, int y) {
    if (componentHandler == nullptr || views.empty()) {
        return;
    }
    FUnknownPtr<IComponentHandler3> handler(componentHandler);
    if (!handler) {
        return;
    }
    const ParamID id = static_cast<ParamID>(paramIndex);
    IContextMenu* menu = handler->createContextMenu(views.front(), &id);
    // The created menu comes with a reference owned by this call, so it is released once popup
    // returns.
    if (menu != nullptr) {
        menu->popup(x, y);
        menu->release();
    }
}

void IPlugVST3::ResizeEditorWindow(int width, int height) {
    // A resize needs an editor, a view and the host's frame; if one is missing, the request is
    // dropped.
    if (GetEditor() == nullptr || views.empty() || views.front()->Frame() == nullptr) {
        return;
    }
    IPlugVST3View* view = views.front();
    // The view is told first because a host may call back into it with the new size before
    // resizeView returns.
    view->ExpectResize();
    ViewRect rect(0, 0, width, height);
    view->Frame()->resizeView(view, &rect);
}

IPlugView* PLUGIN_API IPlugVST3::createView(FIDString name) {
    if (name == nullptr || std::strcmp(name, "editor") != 0) {
        return nullptr;
    }
    IPlugVST3View* view = new (std::nothrow) IPlugVST3View(this);
    if (view == nullptr) {
        return nullptr;
    }
    try {
        // The list stores plain pointers without a reference of its own. The view's initial
        // reference goes to the host, and ForgetViews must empty the list when a view is
        // destroyed, or the pointers would dangle.
        views.push_back(view);
    } catch (...) {
        // The host will not receive this view, so its only reference is given up here.
        view->release();
        return nullptr;
    }
    return view;
}

} // namespace tidewell
