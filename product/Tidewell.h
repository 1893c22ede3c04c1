#pragma once

#include "engine/TidewellProcessor.h"
#include "product/TidewellParams.h"
#include "vst3/IPlugVST3.h"

namespace tidewell {

// The effect: ties the block processor to the plug-in core's parameters, presets and
// channel routing. One object per plug-in instance.
class Tidewell : public IPlugVST3 {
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

    const TidewellProcessor& Processor() const { return processor; }

private:
    void DeclareParameters();
    void BuildEditor();

    TidewellProcessor processor;
};

} // namespace tidewell
