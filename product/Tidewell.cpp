/*
 * Builds the effect on the plug-in core: it declares the parameters, attaches the editor, fills
 * the presets and passes settings and audio to the processor. A parameter change arrives in
 * OnParamUpdated, which reads the plain value back from its record under the lock and gives the
 * processor a scaled or truncated copy. The tuning display pulls from TakeNewestTuning, which
 * serves either this instance's processor or the values given to ShowDisplayValues. Those values
 * and their two flags are used without a lock, so both methods must stay on the editor's thread.
 */
#include "product/Tidewell.h"

#include "BuildSettings.h"
#include "editor/IGraphics.h"
#include "editor/PlatformGraphics.h"
#include "plugin/SafeConvert.h"
#include "product/TidewellEditor.h"
#include "product/TidewellPresets.h"
#include "product/TuningValues.h"

namespace tidewell {

namespace {

// The defaults first, so that preset 0 keeps its meaning, then the factory bank.
constexpr int kPresetCount = 1 + kTidewellFactoryPresetCount;
constexpr int kApiVst3 = 1;

} // namespace

// Channel configurations: mono, mono in with the wet signal spread across stereo out, stereo.
Tidewell::Tidewell()
    : IPlugVST3(kTidewellParamCount, "1-1 1-2 2-2", kPresetCount, "Tidewell", "", "Quenmark",
                kTidewellVersion, kTidewellPluginCode, kTidewellMakerCode, kApiVst3, false, false),
      processor(GetSampleRate()) {
    // The records must be defined before the free preset is captured, since preset 0 is to hold
    // their defaults. The capture in turn comes before the factory loop, which fills the places
    // after it: 1 + 8 = 9 presets.
    DeclareParameters();
    BuildEditor();
    CaptureFreePreset();
    for (const TidewellPreset& preset : kTidewellFactoryPresets) {
        DefinePreset(preset.name, preset.values);
    }
}

Tidewell::~Tidewell() = default;

void Tidewell::DeclareParameters() {
    enum Kind { kPercent, kWhole, kSwitch };
    struct Declaration {
        Kind kind;
        const char* name;
        // min and max are not read for a kSwitch row, and curve is read for kPercent rows alone.
        double defaultValue, min, max, curve;
    };
    // In index order.
    const Declaration declarations[kTidewellParamCount] = {
        {kPercent, "Mix", 30.0, 0.0, 100.0, 1.0},
        {kPercent, "Master Volume", 110.0, 0.0, 310.0, 2.0},
        {kPercent, "Reverb Volume", 90.0, 0.0, 250.0, 2.0},
        {kPercent, "Reverb Depth", 30.0, 10.0, 91.0, 2.0},
        {kWhole, "Reverb Pitch", 2.0, 0.0, 4.0, 1.0},
        {kSwitch, "Stereo Switch", 1.0, 0.0, 1.0, 1.0},
        {kPercent, "Stereo Width", 30.0, 0.0, 50.0, 1.0},
        {kWhole, "Reverb Time", 0.0, 0.0, 4.0, 1.0},
    };
    // Row i defines parameter i, so the rows must keep the order of TidewellParam: row 3, Reverb
    // Depth, becomes kReverbDepth. A row out of place would give an index the wrong name and
    // range.
    for (int i = 0; i < kTidewellParamCount; ++i) {
        const Declaration& d = declarations[i];
        IParamRecord* record = GetParam(i);
        switch (d.kind) {
        case kPercent:
            record->DefineDouble(d.name, d.defaultValue, d.min, d.max, 0.01, "%", 1.0);
            record->SetCurve(d.curve);
            break;
        case kWhole:
            record->DefineInt(d.name, d.defaultValue, d.min, d.max, "");
            break;
        case kSwitch:
            record->DefineBool(d.name, d.defaultValue, "");
            break;
        }
    }
}

void Tidewell::BuildEditor() {
    IGraphics* graphics = CreatePlatformGraphics(*this, kTidewellEditorWidth, kTidewellEditorHeight,
                                                 kTidewellEditorFramesPerSecond);
    if (graphics == nullptr) {
        return; // the effect works without its editor
    }
    // This object is passed twice, as the owner of the parameters and as the tuning source. The
    // display only borrows the source, so the editor must not tick after this object is gone.
    BuildTidewellEditor(*graphics, *this, this);
    AttachEditor(graphics);
}

void Tidewell::OnReset() {
    IPlugLockGuard lock(*this);
    processor.Reset(GetSampleRate());
}

void Tidewell::OnParamUpdated(int paramIndex) {
    IPlugLockGuard lock(*this);
    const IParamRecord* record = GetParam(paramIndex);
    if (record == nullptr) {
        return;
    }
    // Percent parameters reach the processor as factors, so a Master Volume of 110 becomes 1.1.
    // The whole-number ones go through TruncToInt, which turns NaN into 0 and limits huge values
    // to the int range.
    const double v = record->Value();
    switch (paramIndex) {
    case kMix:
        processor.SetMix(v / 100.0);
        break;
    case kMasterVolume:
        processor.SetMasterVolume(v / 100.0);
        break;
    case kReverbVolume:
        processor.SetReverbVolume(v / 100.0);
        break;
    case kReverbDepth:
        processor.SetReverbDepth(v / 100.0);
        break;
    case kReverbPitch:
        processor.SetReverbPitch(TruncToInt(v));
        break;
    case kStereoSwitch:
        processor.SetStereo(v != 0.0); // NaN counts as on
        break;
    case kStereoWidth:
        processor.SetStereoWidth(v / 100.0);
        break;
    case kReverbTime:
        processor.SetReverbTime(TruncToInt(v));
        break;
    default:
        break;
    }
}

void Tidewell::ProcessBlock(double** inputs, double** outputs, int frames) {
    // The connection of channel 1 is asked about only when there are at least two input channels.
    const bool secondInputMissing = NInChannels() < 2 || !IsInChannelConnected(1);
    processor.ProcessBlock(inputs, outputs, frames, secondInputMissing);
}

int Tidewell::ReadDisplayValues(double* values, int capacity) {
    TuningSnapshot tuning;
    processor.ReadTuning(tuning);
    return EncodeTuning(tuning, values, capacity);
}

void Tidewell::ShowDisplayValues(const double* values, int count) {
    // The flags change only when decoding succeeds. showsOtherInstance is not cleared again, so
    // from the first accepted values on the local processor is no longer asked for tuning.
    if (DecodeTuning(values, count, shownTuning)) {
        showsOtherInstance = true;
        shownTuningIsNew = true;
    }
}

bool Tidewell::TakeNewestTuning(TuningSnapshot& out) {
    if (!showsOtherInstance) {
        return processor.TakeNewestTuning(out);
    }
    if (!shownTuningIsNew) {
        return false;
    }
    // Only the latest values are kept: if two sets arrive between calls, the first is not seen.
    // Clearing the flag makes the next call return false until more arrive.
    out = shownTuning;
    shownTuningIsNew = false;
    return true;
}

} // namespace tidewell
