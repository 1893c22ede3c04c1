#pragma once

#include "tools/vst3host/HostApplication.h"
#include "tools/vst3host/MemoryStream.h"
#include "tools/vst3host/ParameterChanges.h"
#include "tools/vst3host/PluginInstance.h"
#include "tools/vst3host/ProcessBuffers.h"
#include "tools/vst3host/Vst3Module.h"

#include "pluginterfaces/vst/ivstunits.h"

// The effect's parameters, whose host ids are their indexes, and the adapter's own ids.
#include "product/TidewellParams.h"
#include "vst3/Vst3Ids.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace tidewell {

// The built bundle, loaded once for the whole test program.
Vst3Module& TidewellModule();

// What the controller's state says: the plain values and the bypass flag.
struct StateValues {
    std::vector<double> plain;
    std::int32_t bypass = 0;
};
StateValues DecodeState(const std::vector<std::uint8_t>& bytes);
std::vector<std::uint8_t> EncodeState(const StateValues& state);

// One initialized instance per test, with a host context.
class PluginFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    // A fresh instance in place of the current one, for tables of cases.
    void Renew() {
        TearDown();
        SetUp();
    }

    Steinberg::Vst::IComponent* Component() const { return instance->Component(); }
    Steinberg::Vst::IAudioProcessor* Processor() const { return instance->Processor(); }
    Steinberg::Vst::IEditController* Controller() const { return instance->Controller(); }
    // Queried from the controller; the fixture keeps the reference.
    Steinberg::Vst::IUnitInfo* UnitInfo();

    // Stereo or mono buses, setupProcessing and setActive; fails the test when refused.
    void Start(Steinberg::int32 channels, Steinberg::int32 sampleSize, Steinberg::int32 maxBlock,
               double sampleRate = 44100.0);
    // The same with inputChannels in and outputChannels out.
    void StartBuses(Steinberg::int32 inputChannels, Steinberg::int32 outputChannels,
                    Steinberg::int32 sampleSize, Steinberg::int32 maxBlock);
    // One block with the given changes (may be null).
    void Process(ProcessBuffers& buffers, Steinberg::int32 frames,
                 Steinberg::Vst::IParameterChanges* changes = nullptr);
    // One block whose only change is one point of one parameter.
    void ProcessPoint(ProcessBuffers& buffers, Steinberg::Vst::ParamID id, double value);

    // A host change that reaches the effect (the controller's setParamNormalized only sets
    // the value): one point in a block of no samples.
    void Automate(Steinberg::Vst::ParamID id, double value);
    // IEditController::getState decoded.
    StateValues State();
    std::string DisplayText(Steinberg::Vst::ParamID id, double normalized);

    std::unique_ptr<PluginInstance> instance;

private:
    HostApplication* host = nullptr;
    Steinberg::Vst::IUnitInfo* unitInfo = nullptr;
};

} // namespace tidewell
