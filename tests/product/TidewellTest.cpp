/*
 * Checks the effect from its parameter records down to the processor's state and the rendered
 * samples. A value travels in two steps: it is stored in a record, then OnParamUpdated hands it to
 * the processor, scaled from percent where needed. Construction fills the records with their
 * defaults but leaves the processor at its own values until SelectPreset passes them on. That is
 * why most tests begin with Initialised().
 */
#include "product/Tidewell.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/TidewellProcessorView.h"

namespace tidewell {

namespace {

std::unique_ptr<Tidewell> Initialised() {
    auto effect = std::make_unique<Tidewell>();
    EXPECT_TRUE(effect->SelectPreset(0)); // what the host adapter's initialisation does
    return effect;
}

TEST(Tidewell, DeclaresTheEightParametersInIndexOrder) {
    const struct {
        const char* name;
        ParamType type;
        double defaultValue, min, max, step;
        const char* label;
        int precision;
        double curve;
    } table[] = {
        {"Mix", kParamDouble, 30, 0, 100, 0.01, "%", 2, 1},
        {"Master Volume", kParamDouble, 110, 0, 310, 0.01, "%", 2, 2},
        {"Reverb Volume", kParamDouble, 90, 0, 250, 0.01, "%", 2, 2},
        {"Reverb Depth", kParamDouble, 30, 10, 91, 0.01, "%", 2, 2},
        {"Reverb Pitch", kParamInt, 2, 0, 4, 1, "", 0, 1},
        {"Stereo Switch", kParamBool, 1, 0, 1, 1, "", 0, 1},
        {"Stereo Width", kParamDouble, 30, 0, 50, 0.01, "%", 2, 1},
        {"Reverb Time", kParamInt, 0, 0, 4, 1, "", 0, 1},
    };
    // No preset is selected here, so the table describes what the constructor alone puts into the
    // records.
    Tidewell effect;
    ASSERT_EQ(effect.NParams(), 8);
    for (int i = 0; i < 8; ++i) {
        const IParamRecord* r = effect.GetParam(i);
        EXPECT_STREQ(r->Name(), table[i].name);
        EXPECT_EQ(r->Type(), table[i].type) << table[i].name;
        EXPECT_EQ(r->DefaultValue(), table[i].defaultValue) << table[i].name;
        EXPECT_EQ(r->Value(), table[i].defaultValue) << table[i].name;
        EXPECT_EQ(r->Min(), table[i].min) << table[i].name;
        EXPECT_EQ(r->Max(), table[i].max) << table[i].name;
        EXPECT_EQ(r->Step(), table[i].step) << table[i].name;
        EXPECT_STREQ(r->Label(), table[i].label);
        EXPECT_EQ(r->Precision(), table[i].precision) << table[i].name;
        EXPECT_EQ(r->Curve(), table[i].curve) << table[i].name;
        EXPECT_STREQ(r->Group(), "");
    }
    EXPECT_STREQ(effect.GetParam(kStereoSwitch)->FindDisplayText(0), "off");
    EXPECT_STREQ(effect.GetParam(kStereoSwitch)->FindDisplayText(1), "on");
    EXPECT_STREQ(effect.GetPresetName(0), "-");
}

TEST(Tidewell, ConstructionValuesHoldUntilThePresetIsSelected) {
    Tidewell effect;
    // The reference is taken before the preset is selected and read again afterwards, so the same
    // processor must take on the new values.
    const TidewellProcessor& p = effect.Processor();
    EXPECT_EQ(p.Mix(), 0.0);
    EXPECT_EQ(p.MasterVolume(), 1.0);
    EXPECT_EQ(p.ReverbPitch(), 1);
    EXPECT_EQ(p.StereoWidth(), 1.0);
    ASSERT_TRUE(effect.SelectPreset(0));
    // Percentages are divided by 100 on their way in: 30 becomes 0.3 and 110 becomes 1.1. Pitch
    // and time pass as plain whole numbers.
    EXPECT_EQ(p.Mix(), 0.3);
    EXPECT_EQ(p.MasterVolume(), 1.1);
    EXPECT_EQ(p.ReverbVolume(), 0.9);
    EXPECT_EQ(p.ReverbDepth(), 0.3);
    EXPECT_EQ(p.ReverbPitch(), 2);
    EXPECT_TRUE(p.Stereo());
    EXPECT_EQ(p.StereoWidth(), 0.3);
    EXPECT_EQ(p.ReverbTime(), 0);
    // The depth has to go beyond the processor's own setting and reach the delay lines as their
    // feedback.
    EXPECT_EQ(Inspect(p).Network(1).bank1[0].Feedback(), 0.3);
}

TEST(Tidewell, ParameterValuesMapOntoTheProcessing) {
    auto effect = Initialised();
    const TidewellProcessor& p = effect->Processor();
    IParamRecord* volume = effect->GetParam(kMasterVolume);
    // Volume has a curve of 2 over 0 to 310, so 0.5 gives 0.25 times 310, which is 77.5. This
    // changes the record alone; the processor follows at OnParamUpdated.
    volume->SetFromNormalized(0.5);
    EXPECT_EQ(volume->Value(), 77.5);
    effect->OnParamUpdated(kMasterVolume);
    EXPECT_EQ(p.MasterVolume(), 0.775);

    effect->GetParam(kReverbDepth)->SetValue(91.0);
    effect->OnParamUpdated(kReverbDepth);
    for (int ch = 0; ch < 2; ++ch) {
        for (const TunedDelayLine& line : Inspect(p).Network(ch).bank1) {
            EXPECT_EQ(line.Feedback(), 0.91);
        }
    }

    effect->GetParam(kReverbTime)->SetValue(3.0);
    effect->OnParamUpdated(kReverbTime);
    // One time setting reaches both networks: the mode is read from the first and its effect on a
    // second-bank line from the other.
    EXPECT_EQ(Inspect(p).Network(0).TimeMode(), 3);
    EXPECT_EQ(Inspect(p).Network(1).bank2[0].Octave(), 6);

    effect->GetParam(kStereoSwitch)->SetValue(0.0);
    effect->OnParamUpdated(kStereoSwitch);
    EXPECT_FALSE(p.Stereo());
}

TEST(Tidewell, PitchUpdateWithoutAChangeStillStartsCrossfades) {
    auto effect = Initialised();
    double quiet[4096]; // not silence, which would leave the effect at rest
    std::fill(std::begin(quiet), std::end(quiet), 1e-6);
    double* inputs[2] = {quiet, quiet};
    double out[2][4096];
    double* outputs[2] = {out[0], out[1]};
    // Six blocks make 24576 samples, well past the 5600 that the fades last.
    for (int i = 0; i < 6; ++i) { // the construction fades at row 2 last 5600 samples
        effect->ProcessBlock(inputs, outputs, 4096);
    }
    // If a fade were still running here, the check after the update would pass without the update
    // having started anything.
    ASSERT_FALSE(Inspect(effect->Processor()).Network(0).bank1[0].Fading());
    // The record still holds its default of 2, so this repeats the current pitch. The update must
    // not be skipped as unchanged.
    effect->OnParamUpdated(kReverbPitch);
    for (int ch = 0; ch < 2; ++ch) {
        for (const TunedDelayLine& line : Inspect(effect->Processor()).Network(ch).bank1) {
            EXPECT_TRUE(line.Fading());
        }
    }
}

TEST(Tidewell, PitchOutsideTheRowsFromAHostValueIsLimited) {
    auto effect = Initialised();
    IParamRecord* pitch = effect->GetParam(kReverbPitch);
    pitch->SetFromNormalized(-1.0); // no lower limit: the record holds -4
    EXPECT_EQ(pitch->Value(), -4.0);
    effect->OnParamUpdated(kReverbPitch);
    // The record keeps its -4, so the limit has to be applied after it, before the value selects a
    // row; -4 ends up as the lowest row.
    EXPECT_EQ(Inspect(effect->Processor()).Network(0).bank1[0].Octave(), 0);
}

// Renders a short plucked burst through the effect's block processing.
std::vector<double> RenderBurst(Tidewell& effect) {
    std::vector<double> left(12000), right(12000);
    for (int n = 0; n < 12000; ++n) {
        // The two channels get different tones, so a mix-up between them would change the result.
        // The 10000 silent samples after the burst let the reverb's tail count as well.
        left[n] = n < 2000 ? std::sin(n * 0.07) : 0.0;
        right[n] = n < 2000 ? std::sin(n * 0.05) : 0.0;
    }
    double* channels[2] = {left.data(), right.data()};
    // The same buffers serve as input and output, so the block is processed in place.
    effect.ProcessBlock(channels, channels, 12000);
    // The right channel is appended to the left, so one comparison of vectors covers both.
    left.insert(left.end(), right.begin(), right.end());
    return left;
}

TEST(Tidewell, IndexOutsideTheParametersChangesNothing) {
    auto touched = Initialised();
    auto reference = Initialised();
    // Valid indices run from 0 to 7, so 8 is the first one past the end.
    touched->OnParamUpdated(8);
    touched->OnParamUpdated(-1);
    touched->OnParamUpdated(1000);
    // Samples are compared exactly, which works because both effects start in the same state and
    // receive the same input; any setting that was touched would show.
    EXPECT_EQ(RenderBurst(*touched), RenderBurst(*reference));
}

TEST(Tidewell, UnconnectedSecondInputMakesBothChannelsProcessTheFirst) {
    auto effect = Initialised();
    // With the mix at 0 no reverb is heard and the output is the input times the master volume of
    // 1.1, so the expected samples are known exactly.
    effect->GetParam(kMix)->SetValue(0.0);
    effect->OnParamUpdated(kMix);
    effect->SetMaxBlockSize(64);
    effect->SetInputsConnected(0, 1, true);
    effect->SetInputsConnected(1, 1, false);
    effect->SetOutputsConnected(0, 2, true);
    std::vector<double> in(64), left(64), right(64);
    for (int n = 0; n < 64; ++n) {
        in[n] = 0.01 * n;
    }
    // The array has a single entry although two channels are bound below, so binding must not read
    // an entry for the unconnected second input.
    double* host[1] = {in.data()};
    double* hostOut[2] = {left.data(), right.data()};
    effect->BindInputs64(0, 2, host);
    effect->BindOutputs64(0, 2, hostOut);
    effect->RunBlock(64);
    for (int n = 0; n < 64; ++n) {
        EXPECT_EQ(left[n], in[n] * 1.1);
        EXPECT_EQ(right[n], in[n] * 1.1);
    }
}

} // namespace

} // namespace tidewell
