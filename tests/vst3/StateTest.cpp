/*
 * Saves the plug-in's state to memory streams, loads it back and checks what the plug-in then
 * reports. EncodeState turns eight plain values and a bypass number into bytes, Load or a direct
 * setState call hands them over, and PluginFixture::State or DecodeState reads the outcome. Renew
 * separates the instance that saved from the one that restores. Bypass sets up a state that a
 * following load has to clear, keep or replace. A stream that has been written or read is rewound
 * before its next load, because both move its position.
 */
#include "tests/vst3/PluginFixture.h"

#include "tools/vst3host/RecordingComponentHandler.h"

#include <cmath>

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace tidewell {

namespace {

// Plain values, indexed by parameter id: entry kMixId is 30 here and 45 in the set below. Both
// sets have to differ in every entry, or a parameter that was not loaded would go unnoticed.
const std::vector<double> kDefaults = {30.0, 110.0, 90.0, 30.0, 2.0, 1.0, 30.0, 0.0};
const std::vector<double> kOtherValues = {45.0, 200.0, 120.0, 60.0, 3.0, 0.0, 10.0, 2.0};
// Values no normalized value reaches exactly, so that only the bytes themselves restore them.
const std::vector<double> kOddValues = {
    12.345678901234567, 123.45678901234, 98.7654321, 45.678901234, 3.0, 0.0, 17.171717171717, 2.0};

class State : public PluginFixture {
protected:
    // Returns the result code and leaves the judgement to the caller, so the same helper would
    // serve loads that are meant to fail.
    tresult Load(std::vector<std::uint8_t> bytes) {
        MemoryStream stream(std::move(bytes));
        return Controller()->setState(&stream);
    }
    void Bypass() {
        // Bypass is switched on through a parameter point in a processed block, not through a
        // state load, so the tests that call this start from a bypass that no loaded bytes
        // produced.
        Start(2, kSample32, 64);
        ProcessBuffers buffers(2, 2, 64, kSample32);
        ProcessPoint(buffers, kBypassId, 1.0);
        // The qualification is needed: inside this class and its tests, plain State names the
        // class itself and hides the fixture's method.
        ASSERT_EQ(PluginFixture::State().bypass, 1);
    }
};

} // namespace

TEST_F(State, FreshPluginSavesItsDefaultsAndNoBypassIn68Bytes) {
    MemoryStream stream;
    ASSERT_EQ(Controller()->getState(&stream), kResultOk);
    // Eight doubles of 8 bytes make 64, and the bypass number adds 4.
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
    // A plain mix of 45 out of 100 is 0.45 normalized.
    EXPECT_DOUBLE_EQ(Controller()->getParamNormalized(kMixId), 0.45);
}

// The number 5 has to read back as exactly 1.0, so the loaded number is taken as a yes or no and
// not passed on as a value.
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
    // 40 bytes hold the first five doubles and nothing else. Parameters 0 to 4 come from the
    // stream, 5 to 7 stay at their defaults, and the missing bypass counts as off, although it was
    // on before.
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
    // The read that fails must come after all eight values, since they are expected to arrive.
    // Unlike a stream that merely ends early, a failing read gives kResultFalse and leaves the
    // bypass on.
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

TEST_F(State, ComponentStateIsTheControllersBytes) {
    EXPECT_EQ(Load(EncodeState({kOddValues, 1})), kResultOk);
    MemoryStream component;
    ASSERT_EQ(Component()->getState(&component), kResultOk);
    MemoryStream controller;
    ASSERT_EQ(Controller()->getState(&controller), kResultOk);
    EXPECT_EQ(component.Bytes(), controller.Bytes());
    // Comparing with the encoded input, and not just the two sides with each other, also catches a
    // loss that both would share, such as rounding on the way through normalized values.
    EXPECT_EQ(component.Bytes(), EncodeState({kOddValues, 1}));
}

TEST_F(State, EachStateLoadAloneRestoresEverythingBitForBit) {
    struct Case {
        const char* name;
        tresult (*load)(IComponent*, IEditController*, IBStream*);
    };
    const Case cases[] = {
        {"component setState",
         [](IComponent* c, IEditController*, IBStream* s) { return c->setState(s); }},
        {"controller setComponentState",
         [](IComponent*, IEditController* e, IBStream* s) { return e->setComponentState(s); }},
        {"controller setState",
         [](IComponent*, IEditController* e, IBStream* s) { return e->setState(s); }},
    };
    for (const Case& c : cases) {
        // A fresh instance per case, so that no entry point can pass on values that the previous
        // one loaded.
        Renew();
        MemoryStream stream(EncodeState({kOddValues, 1}));
        EXPECT_EQ(c.load(Component(), Controller(), &stream), kResultOk) << c.name;
        const StateValues loaded = PluginFixture::State();
        EXPECT_EQ(loaded.plain, kOddValues) << c.name;
        EXPECT_EQ(loaded.bypass, 1) << c.name;
    }
}

TEST_F(State, HostRestoringComponentThenControllerSideEndsWithTheSavedState) {
    Bypass();
    EXPECT_EQ(Load(EncodeState({kOddValues, 1})), kResultOk);
    MemoryStream componentState;
    ASSERT_EQ(Component()->getState(&componentState), kResultOk);
    MemoryStream controllerState;
    ASSERT_EQ(Controller()->getState(&controllerState), kResultOk);

    Renew();
    componentState.Rewind();
    EXPECT_EQ(Component()->setState(&componentState), kResultOk);
    // The controller side gets the same component bytes a second time, so the stream goes back to
    // its start first.
    componentState.Rewind();
    EXPECT_EQ(Controller()->setComponentState(&componentState), kResultOk);
    controllerState.Rewind();
    EXPECT_EQ(Controller()->setState(&controllerState), kResultOk);
    const StateValues restored = PluginFixture::State();
    EXPECT_EQ(restored.plain, kOddValues);
    EXPECT_EQ(restored.bypass, 1);
    EXPECT_DOUBLE_EQ(Controller()->getParamNormalized(kBypassId), 1.0);
}

// A host may hold its own lock across a state load and take it again in its handler.
TEST_F(State, NoLoadCallsTheHostWhichThenReadsTheNewValues) {
    auto* handler = new RecordingComponentHandler();
    ASSERT_EQ(Controller()->setComponentHandler(handler), kResultOk);
    // The normalized form of kOtherValues, in id order. Entries 1 to 3 follow a square-root curve:
    // 200 of 310 gives about 0.803. Entry 3 takes 10 off first, so 60 becomes 50 of 81, about
    // 0.786. The roots are why the comparison below allows 1e-12.
    const std::vector<double> normalized = {0.45,
                                            std::sqrt(200.0 / 310.0),
                                            std::sqrt(120.0 / 250.0),
                                            std::sqrt(50.0 / 81.0),
                                            0.75,
                                            0.0,
                                            0.2,
                                            0.5};
    MemoryStream stream(EncodeState({kOtherValues, 1}));
    EXPECT_EQ(Component()->setState(&stream), kResultOk);
    stream.Rewind();
    EXPECT_EQ(Controller()->setComponentState(&stream), kResultOk);
    stream.Rewind();
    EXPECT_EQ(Controller()->setState(&stream), kResultOk);

    EXPECT_TRUE(handler->Calls().empty());
    // What a host that keeps its own copy of the values reads when its call returned.
    for (ParamID id = 0; id < kEffectParamCount; ++id) {
        EXPECT_NEAR(Controller()->getParamNormalized(id), normalized[id], 1e-12) << id;
    }
    EXPECT_DOUBLE_EQ(Controller()->getParamNormalized(kBypassId), 1.0);
    // The controller lets go of the handler before the test gives up its own reference.
    Controller()->setComponentHandler(nullptr);
    handler->release();
}

} // namespace tidewell
