#include "tests/vst3/PluginFixture.h"

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace tidewell {

namespace {

const std::vector<double> kDefaults = {30.0, 110.0, 90.0, 30.0, 2.0, 1.0, 30.0, 0.0};
const std::vector<double> kOtherValues = {45.0, 200.0, 120.0, 60.0, 3.0, 0.0, 10.0, 2.0};

class State : public PluginFixture {
protected:
    tresult Load(std::vector<std::uint8_t> bytes) {
        MemoryStream stream(std::move(bytes));
        return Controller()->setState(&stream);
    }
    void Bypass() {
        Start(2, kSample32, 64);
        ProcessBuffers buffers(2, 2, 64, kSample32);
        ProcessPoint(buffers, kBypassId, 1.0);
        ASSERT_EQ(PluginFixture::State().bypass, 1);
    }
};

} // namespace

TEST_F(State, FreshPluginSavesItsDefaultsAndNoBypassIn68Bytes) {
    MemoryStream stream;
    ASSERT_EQ(Controller()->getState(&stream), kResultOk);
    ASSERT_EQ(stream.Bytes().size(), 68u);
    const StateValues saved = DecodeState(stream.Bytes());
    EXPECT_EQ(saved.plain, kDefaults);
    EXPECT_EQ(saved.bypass, 0);
}

TEST_F(State, SavedBytesRestoreEveryParameterAndTheBypassInAnotherInstance) {
    Bypass();
    EXPECT_EQ(Load(EncodeState({kOtherValues, 1})), kResultOk);
    MemoryStream saved;
    ASSERT_EQ(Controller()->getState(&saved), kResultOk);

    Renew();
    saved.Rewind();
    EXPECT_EQ(Controller()->setState(&saved), kResultOk);
    const StateValues restored = PluginFixture::State();
    EXPECT_EQ(restored.plain, kOtherValues);
    EXPECT_EQ(restored.bypass, 1);
    EXPECT_DOUBLE_EQ(Controller()->getParamNormalized(kBypassId), 1.0);
    EXPECT_DOUBLE_EQ(Controller()->getParamNormalized(kMixId), 0.45);
}

TEST_F(State, AnyNonZeroBypassValueBypasses) {
    EXPECT_EQ(Load(EncodeState({kDefaults, 5})), kResultOk);
    EXPECT_DOUBLE_EQ(Controller()->getParamNormalized(kBypassId), 1.0);
}

TEST_F(State, ValuesOutsideTheRangesAreLimitedIntoThem) {
    std::vector<double> wild = kDefaults;
    wild[kMixId] = 1000.0;
    wild[kMasterVolumeId] = -5.0;
    EXPECT_EQ(Load(EncodeState({wild, 0})), kResultOk);
    EXPECT_DOUBLE_EQ(PluginFixture::State().plain[kMixId], 100.0);
    EXPECT_DOUBLE_EQ(PluginFixture::State().plain[kMasterVolumeId], 0.0);
}

TEST_F(State, ShortStreamChangesTheParametersItCarriesAndClearsTheBypass) {
    Bypass();
    std::vector<std::uint8_t> bytes = EncodeState({kOtherValues, 0});
    bytes.resize(40);
    EXPECT_EQ(Load(bytes), kResultOk);
    const StateValues loaded = PluginFixture::State();
    for (int i = 0; i < static_cast<int>(kEffectParamCount); ++i) {
        EXPECT_DOUBLE_EQ(loaded.plain[i], i < 5 ? kOtherValues[i] : kDefaults[i]) << i;
    }
    EXPECT_EQ(loaded.bypass, 0);
}

TEST_F(State, StreamFailingAtTheBypassKeepsTheParametersReadAndTheBypass) {
    Bypass();
    MemoryStream stream(EncodeState({kOtherValues, 0}));
    stream.FailReadCall(2);
    EXPECT_EQ(Controller()->setState(&stream), kResultFalse);
    const StateValues loaded = PluginFixture::State();
    EXPECT_EQ(loaded.plain, kOtherValues);
    EXPECT_EQ(loaded.bypass, 1);
}

TEST_F(State, StreamRefusingTheBytesIsReportedAsAFailedSave) {
    MemoryStream stream;
    stream.FailWrites(true);
    EXPECT_EQ(Controller()->getState(&stream), kResultFalse);
    EXPECT_TRUE(stream.Bytes().empty());
}

TEST_F(State, ComponentStateMethodsAreNotImplementedAndTouchNoStream) {
    MemoryStream stream(EncodeState({kOtherValues, 1}));
    EXPECT_EQ(Component()->getState(&stream), kNotImplemented);
    EXPECT_EQ(Component()->setState(&stream), kNotImplemented);
    EXPECT_EQ(Controller()->setComponentState(&stream), kNotImplemented);
    EXPECT_EQ(stream.ReadCalls(), 0);
    EXPECT_EQ(stream.WriteCalls(), 0);
    EXPECT_EQ(stream.Bytes().size(), 68u);
    EXPECT_EQ(PluginFixture::State().plain, kDefaults);
}

} // namespace tidewell
