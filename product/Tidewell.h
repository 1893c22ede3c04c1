#pragma once

#include "engine/TidewellProcessor.h"
#include "product/TidewellParams.h"
#include "product/TuningSource.h"
#include "vst3/IPlugVST3.h"

namespace tidewell {

// The effect: ties the block processor to the plug-in core's parameters, presets and
// channel routing. One object per plug-in instance.
class Tidewell : public IPlugVST3, public TuningSource {
public:
    // Constructing thread (the module's creation lock held).
    Tidewell();
    ~Tidewell() override;

    // Any thread; takes the lock. Prepares every stage for the core's sample rate.
    void OnReset() override;
    // Any thread; takes the lock. Turns a parameter's plain value into processing settings.
    void OnParamUpdated(int paramIndex) override;
    // Audio thread, lock held.
    void ProcessBlock(double** inputs, double** outputs, int frames) override;
    // Audio thread after ProcessBlock, or lock held. The processor's tuning as TuningValues.
    int ReadDisplayValues(double* values, int capacity) override;
    // UI thread of an editor-only instance; no lock. Tuning values from the processing
    // instance; values of another layout are ignored.
    void ShowDisplayValues(const double* values, int count) override;
    // The editor's thread; no lock. The newest tuning to show, when one came since the last
    // call: the one shown from another instance if this instance was given any, else the one
    // this instance's processor published.
    bool TakeNewestTuning(TuningSnapshot& out) override;

    const TidewellProcessor& Processor() const { return processor; }

private:
    void DeclareParameters();
    void BuildEditor();

    TidewellProcessor processor;
    // What ShowDisplayValues gave, for the editor's thread alone.
    TuningSnapshot shownTuning;
    bool showsOtherInstance = false;
    bool shownTuningIsNew = false;
};

} // namespace tidewell
