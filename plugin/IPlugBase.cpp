/*
 * Builds the plug-in object from its constructor arguments and supplies the default behaviour
 * towards effect, editor and host. The channel text becomes a list of accepted in/out pairs, and
 * the largest count on each side decides how many channel records and buffer pointers are created.
 * Each channel record is given the address of its entry in a pointer array, so those arrays must
 * keep their size after construction. A control movement goes from the editor into the parameter
 * record, then to the host hook, then to OnParamUpdated, all under the recursive lock. Bus names
 * live in text objects created here, group names are borrowed pointers.
 */
#include "plugin/IPlugBase.h"

#include "plugin/HostCodes.h"
#include "plugin/Trace.h"

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

namespace tidewell {

namespace {

// snprintf cuts a longer name to 127 characters and still terminates it; a null name becomes empty
// text.
void CopyName(char* out, const char* name) {
    std::snprintf(out, kPlugNameSize, "%s", name != nullptr ? name : "");
}

// Reads one "%d" at text: optional whitespace, sign and digits. Limits into the int range
// instead of the undefined behaviour of an out-of-range scan. Returns false when nothing
// could be read.
bool ReadCount(const char*& text, int& count) {
    char* end = nullptr;
    const long value = std::strtol(text, &end, 10);
    if (end == text) {
        return false;
    }
    // The cursor moves only after a successful read, so the caller can test the character right
    // behind the number, such as the '-' in "2-2".
    text = end;
    // strtol saturates at the range of long, which can be wider than int; 3000000000 becomes
    // INT_MAX either way.
    count = value < INT_MIN ? INT_MIN : value > INT_MAX ? INT_MAX : static_cast<int>(value);
    return true;
}

} // namespace

IPlugBase::IPlugBase(int nParams, const char* channelText, int nPresets, const char* effectName,
                     const char* productName, const char* makerName, int version, int pluginCode,
                     int makerCode, int apiKind, bool isInstrument, bool takesMidi)
    : mPluginCode(pluginCode), mMakerCode(makerCode), mVersion(version), mApiKind(apiKind),
      mIsInstrument(isInstrument), mTakesMidi(takesMidi), mGroupNames(4096), mInPtrs(4096),
      mOutPtrs(4096) {
    for (int i = 0; i < nParams; ++i) {
        IParamRecord* param = new (std::nothrow) IParamRecord();
        // Lack of memory ends the loop with a shorter list, so NParams can be below nParams. The
        // delete covers a record the list refused as well as null, where it does nothing.
        if (param == nullptr || !mParams.Add(param)) {
            delete param;
            break;
        }
    }
    for (int i = 0; i < nPresets; ++i) {
        PresetRecord* preset = new (std::nothrow) PresetRecord();
        if (preset == nullptr || !mPresets.Add(preset)) {
            delete preset;
            break;
        }
    }
    CopyName(mEffectName, effectName);
    CopyName(mProductName, productName);
    CopyName(mMakerName, makerName);
    ParseChannelText(channelText);
}

IPlugBase::~IPlugBase() {
    // The editor goes first, while the parameters and channels it may refer to still exist.
    delete mEditor;
    mEditor = nullptr;
    mParams.Clear();
    mPresets.Clear();
    mInChannels.Clear();
    mOutChannels.Clear();
    mChannelIO.Clear();
    mInputBusNames.Clear();
    mOutputBusNames.Clear();
    delete mLatencyLine;
    mLatencyLine = nullptr;
}

// Pairs "in-out" separated by spaces, e.g. "1-1 2-2"; a count that cannot be read is 0.
void IPlugBase::ParseChannelText(const char* channelText) {
    int maxIn = 0;
    int maxOut = 0;
    const char* text = channelText;
    while (text != nullptr) {
        ChannelConfig config;
        const char* cursor = text;
        // The output count is read only when a '-' directly follows the input count. ReadCount
        // leaves its count untouched on failure, so the value from ChannelConfig's construction
        // stays.
        if (ReadCount(cursor, config.nIn) && *cursor == '-') {
            ++cursor;
            ReadCount(cursor, config.nOut);
        }
        ChannelConfig* stored = new (std::nothrow) ChannelConfig(config);
        if (stored == nullptr || !mChannelIO.Add(stored)) {
            delete stored;
        }
        // The maxima are taken separately and start at 0: "1-2 2-1" creates two inputs and two
        // outputs although LegalIO(2, 2) is false, and a negative count never reaches
        // CreateChannels.
        maxIn = config.nIn > maxIn ? config.nIn : maxIn;
        maxOut = config.nOut > maxOut ? config.nOut : maxOut;
        text = std::strchr(text, ' ');
        if (text != nullptr) {
            ++text;
        }
    }
    CreateChannels(maxIn, maxOut);
}

void IPlugBase::CreateChannels(int nIn, int nOut) {
    // Counts too large for the pointer arrays leave them (and the channels) empty.
    const long long inBytes = static_cast<long long>(nIn) * sizeof(double*);
    const long long outBytes = static_cast<long long>(nOut) * sizeof(double*);
    if (inBytes <= INT_MAX && mInPtrs.SetUsedSize(static_cast<int>(inBytes)) != nullptr) {
        std::memset(mInPtrs.Data(), 0, mInPtrs.Size());
    }
    if (outBytes <= INT_MAX && mOutPtrs.SetUsedSize(static_cast<int>(outBytes)) != nullptr) {
        std::memset(mOutPtrs.Data(), 0, mOutPtrs.Size());
    }
    // Counted from the size the arrays really have, not from nIn and nOut, so that no channel gets
    // a slot outside its array.
    const int nInSlots = mInPtrs.Size() / static_cast<int>(sizeof(double*));
    const int nOutSlots = mOutPtrs.Size() / static_cast<int>(sizeof(double*));
    for (int i = 0; i < nInSlots; ++i) {
        // The address of entry i becomes the channel's slot. Binding a buffer later writes through
        // it, which is how ProcessBlock sees the change in the array.
        InputChannel* channel = new (std::nothrow) InputChannel(InputPointers() + i);
        if (channel == nullptr || !mInChannels.Add(channel)) {
            delete channel;
            break;
        }
    }
    for (int i = 0; i < nOutSlots; ++i) {
        OutputChannel* channel = new (std::nothrow) OutputChannel(OutputPointers() + i);
        if (channel == nullptr || !mOutChannels.Add(channel)) {
            delete channel;
            break;
        }
    }
    UpdateFrameLimit();
}

bool IPlugBase::LegalIO(int nIn, int nOut) const {
    bool legal = false;
    for (int i = 0; i < mChannelIO.GetSize() && !legal; ++i) {
        const ChannelConfig* config = mChannelIO.Get(i);
        // Both counts must fit the same pair. With "1-1 2-2", (1, 2) is refused, while (-1, 2)
        // matches the second pair.
        legal = (nIn < 0 || nIn == config->nIn) && (nOut < 0 || nOut == config->nOut);
    }
    TracePoint("IPlugBase::LegalIO", __LINE__, "%d:%d:%s", nIn, nOut, legal ? "legal" : "illegal");
    return legal;
}

// Nothing is done under the lock, but a caller on another thread still waits until a running block
// has released it. The next two defaults behave alike.
void IPlugBase::OnReset() {
    IPlugLockGuard lock(*this);
}

void IPlugBase::OnParamUpdated(int /*paramIndex*/) {
    IPlugLockGuard lock(*this);
}

void IPlugBase::OnActiveChanged(bool /*active*/) {
    IPlugLockGuard lock(*this);
}

void IPlugBase::ProcessBlock(double** inputs, double** outputs, int frames) {
    if (outputs == nullptr || frames <= 0) {
        return;
    }
    const int nIn = inputs != nullptr ? NInChannels() : 0;
    for (int i = 0; i < NOutChannels(); ++i) {
        if (outputs[i] == nullptr) {
            continue;
        }
        if (i < nIn && inputs[i] != nullptr) {
            // memmove, because a host may pass the same memory as input and output.
            std::memmove(outputs[i], inputs[i], frames * sizeof(double));
        } else {
            std::memset(outputs[i], 0, frames * sizeof(double));
        }
    }
}

void IPlugBase::GetHostTimeSignature(int* numerator, int* denominator) {
    if (numerator != nullptr) {
        *numerator = 0;
    }
    if (denominator != nullptr) {
        *denominator = 0;
    }
}

void IPlugBase::GetHostTransport(ITransportInfo* info) {
    if (info != nullptr) {
        *info = ITransportInfo();
    }
}

void IPlugBase::SetParamFromEditor(int paramIndex, double normalized) {
    IPlugLockGuard lock(*this);
    IParamRecord* param = GetParam(paramIndex);
    if (param == nullptr) {
        return;
    }
    // Stored before the two calls below, so that both find the new value in the record.
    // OnParamUpdated can take the lock again because it is recursive.
    param->SetFromNormalized(normalized);
    // The host hears the control's own value, not the value brought onto the step.
    SendParamToHost(paramIndex, normalized);
    OnParamUpdated(paramIndex);
}

void IPlugBase::AttachEditor(IPlugEditor* editor) {
    if (editor == nullptr) {
        return;
    }
    IPlugLockGuard lock(*this);
    for (int i = 0; i < NParams(); ++i) {
        // Controls receive normalized values here, before the surface is prepared;
        // PushParamsToEditor hands over plain ones.
        editor->SetControlsFromPlugin(i, GetParam(i)->CurrentNormalized());
    }
    editor->PrepareSurface();
    // Attaching the current editor again only refreshes it; deleting it here would leave mEditor
    // dangling.
    if (mEditor != editor) {
        delete mEditor;
        mEditor = editor;
    }
}

void IPlugBase::PushParamsToEditor() {
    if (mEditor == nullptr) {
        return;
    }
    for (int i = 0; i < NParams(); ++i) {
        mEditor->SetParamFromPlugin(i, GetParam(i)->Value(), false);
    }
}

void IPlugBase::IdentifyHost(const char* hostName) {
    SetHost(LookUpHostCode(hostName), 0);
}

void IPlugBase::SetHost(int code, int version) {
    mHost = code;
    mHostVersion = version;
}

bool IPlugBase::SetBusName(IPtrList<IHeapText>& names, int index, const char* name) {
    // The new text is complete before the list is touched, so a failure up to this point keeps the
    // old name.
    IHeapText* text = new (std::nothrow) IHeapText();
    if (text == nullptr || !text->Set(name)) {
        delete text;
        return false;
    }
    if (index >= 0 && index < names.GetSize()) {
        // Removing first turns the insertion into a replacement: renaming entry 0 of two leaves
        // two names, the other still at 1.
        names.Delete(index);
    }
    if (!names.Insert(index, text)) {
        delete text;
        return false;
    }
    return true;
}

bool IPlugBase::SetInputBusName(int index, const char* name) {
    return SetBusName(mInputBusNames, index, name);
}

bool IPlugBase::SetOutputBusName(int index, const char* name) {
    return SetBusName(mOutputBusNames, index, name);
}

const char* IPlugBase::GetInputBusName(int index) const {
    const IHeapText* text = mInputBusNames.Get(index);
    return text != nullptr ? text->Get() : nullptr;
}

const char* IPlugBase::GetOutputBusName(int index) const {
    const IHeapText* text = mOutputBusNames.Get(index);
    return text != nullptr ? text->Get() : nullptr;
}

int IPlugBase::NGroupNames() const {
    // The byte size is the only record of the count, so the buffer must hold nothing but whole
    // pointers.
    return mGroupNames.Size() / static_cast<int>(sizeof(const char*));
}

const char* IPlugBase::GetGroupName(int index) const {
    if (index < 0 || index >= NGroupNames()) {
        return nullptr;
    }
    return static_cast<const char* const*>(mGroupNames.Data())[index];
}

int IPlugBase::FindGroupName(const char* group) const {
    if (group == nullptr) {
        return -1;
    }
    for (int i = 0; i < NGroupNames(); ++i) {
        // Compares the characters, so equal group texts of two different parameters share one
        // entry.
        if (std::strcmp(GetGroupName(i), group) == 0) {
            return i;
        }
    }
    return -1;
}

int IPlugBase::AddGroupName(const char* group) {
    if (group == nullptr || group[0] == '\0') {
        return -1;
    }
    const int found = FindGroupName(group);
    if (found >= 0) {
        return found;
    }
    const int count = NGroupNames();
    mGroupNames.SetUsedSize((count + 1) * static_cast<int>(sizeof(const char*)));
    // The size tells whether the buffer grew. With two names and 8-byte pointers, 24 bytes are
    // requested and the new name gets index 2.
    if (NGroupNames() != count + 1) {
        return -1;
    }
    // Only the pointer is kept: the group text must outlive this list and stay unchanged.
    static_cast<const char**>(mGroupNames.Data())[count] = group;
    return count;
}

} // namespace tidewell
