/*
 * Checks how the plug-in describes its parameters to a host and how it takes values and texts
 * back, all through the controller and unit interfaces. Tables hold the expected answers, and a
 * loop runs each row against the instance that PluginFixture creates for the test. Where a call
 * sets a value, State() reads the saved state back and decodes it, which shows the plain value
 * behind the normalized one. The line drawn throughout is that finite values out of range are
 * limited, while NaN and infinity are refused when set and still give a defined answer when shown.
 */
#include "tests/vst3/PluginFixture.h"

#include "tools/vst3host/Utf16Text.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace tidewell {

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

struct ExpectedParameter {
    ParamID id;
    const char* title;
    const char* units;
    // The number of steps, which is one less than the number of values: 8 for the nine programs, 4
    // for values 0 to 4, 1 for a switch. 0 means continuous.
    int32 stepCount;
    // Volumes and depth follow a square curve, so their defaults are square roots. Master Volume
    // at sqrt(110 / 310), about 0.596, gives 310 * 0.596 * 0.596 = 110. Depth starts at 10 and
    // spans 81, so sqrt(20 / 81) stands for 30.
    double defaultNormalized;
    // Compared as a whole, so a flag added or lost on the plug-in's side fails the test.
    int32 flags;
};

// In the host's index order. Defaults: the plain default through the curve.
const ExpectedParameter kExpectedParameters[] = {
    {kPresetId, "Preset", "", 8, 0.0, 0x8000},
    {kBypassId, "Bypass", "", 1, 0.0, 0x10009},
    {kMixId, "Mix", "%", 0, 0.3, 1},
    {kMasterVolumeId, "Master Volume", "%", 0, std::sqrt(110.0 / 310.0), 1},
    {kReverbVolumeId, "Reverb Volume", "%", 0, std::sqrt(90.0 / 250.0), 1},
    {kReverbDepthId, "Reverb Depth", "%", 0, std::sqrt(20.0 / 81.0), 1},
    {kReverbPitchId, "Reverb Pitch", "", 4, 0.5, 1},
    {kStereoSwitchId, "Stereo Switch", "", 1, 1.0, 1},
    {kStereoWidthId, "Stereo Width", "%", 0, 0.6, 1},
    {kReverbTimeId, "Reverb Time", "", 4, 0.0, 1},
};

// The program list: the defaults first, then the factory bank.
const char* const kProgramNames[] = {
    "-",           "Deep Low Ring", "Bright High Row", "Long Second Bank", "Wide Wet Send",
    "Subtle Room", "Mono Halo",     "Dark Drone",      "Tight Ambience",
};

// Names the test group; the set-up is the fixture's own.
class Parameters : public PluginFixture {};

} // namespace

TEST_F(Parameters, HostSeesPresetBypassThenTheEightEffectParametersInTheRootUnit) {
    // Asserted, since the loop below relies on the count matching the table. A new parameter needs
    // a row there and a new count here, and FactoryTest.cpp expects the same number.
    ASSERT_EQ(Controller()->getParameterCount(), 10);
    for (int32 i = 0; i < 10; ++i) {
        const ExpectedParameter& expected = kExpectedParameters[i];
        ParameterInfo info{};
        ASSERT_EQ(Controller()->getParameterInfo(i, info), kResultOk) << i;
        EXPECT_EQ(info.id, expected.id) << i;
        EXPECT_EQ(Utf16ToUtf8(info.title), expected.title) << i;
        EXPECT_EQ(Utf16ToUtf8(info.shortTitle), "") << i;
        EXPECT_EQ(Utf16ToUtf8(info.units), expected.units) << i;
        EXPECT_EQ(info.stepCount, expected.stepCount) << i;
        // The defaults pass through square roots, so the last bits may differ.
        EXPECT_NEAR(info.defaultNormalizedValue, expected.defaultNormalized, 1e-12) << i;
        EXPECT_EQ(info.flags, expected.flags) << i;
        EXPECT_EQ(info.unitId, kRootUnitId) << i;
    }
}

TEST_F(Parameters, IndexOutsideTheListIsRefused) {
    ParameterInfo info{};
    // Ten parameters make 0 to 9 the valid indexes, so both ends are tried just outside.
    EXPECT_EQ(Controller()->getParameterInfo(10, info), kResultFalse);
    EXPECT_EQ(Controller()->getParameterInfo(-1, info), kResultFalse);
}

TEST_F(Parameters, DisplayTextsComeFromTheRecordsOnly) {
    struct Case {
        ParamID id;
        double normalized;
        const char* text;
    };
    // Master Volume at 0.5 is 310 * 0.25 = 77.50. Pitch at 0.6 is 0.6 * 4 = 2.4 and shows as 2;
    // splitting the range into five equal parts would have given 3. Bypass, preset and unknown ids
    // have no record to format them.
    const Case cases[] = {
        {kMixId, 0.5, "50.00"},          {kMasterVolumeId, 1.0, "310.00"},
        {kMasterVolumeId, 0.5, "77.50"}, {kReverbPitchId, 0.5, "2"},
        {kReverbPitchId, 0.6, "2"},      {kStereoSwitchId, 1.0, "on"},
        {kStereoSwitchId, 0.4, "off"},   {kBypassId, 1.0, "<refused>"},
        {kPresetId, 0.0, "<refused>"},   {12345, 0.5, "<refused>"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DisplayText(c.id, c.normalized), c.text) << c.id << " at " << c.normalized;
    }
}

TEST_F(Parameters, TextsReadAsLeadingNumbersAndBypassAsItsListEntries) {
    struct Case {
        ParamID id;
        const char* text;
        tresult result;
        double normalized;
    };
    // Leading spaces and anything after the number are skipped, and the number is limited to the
    // range, so 1e9 becomes 1. Text without a number counts as 0, which is why "on" sets Stereo
    // Switch to 0.0, while Bypass knows the word and refuses others.
    const Case cases[] = {
        {kMixId, "45", kResultOk, 0.45},         {kMixId, "  12.5 %", kResultOk, 0.125},
        {kMixId, "abc", kResultOk, 0.0},         {kMixId, "1e9", kResultOk, 1.0},
        {kMixId, "nan", kResultOk, 0.0},         {kMixId, "-inf", kResultOk, 0.0},
        {kStereoSwitchId, "on", kResultOk, 0.0}, {kBypassId, "on", kResultOk, 1.0},
        {kBypassId, "off", kResultOk, 0.0},      {kBypassId, "maybe", kResultFalse, -1.0},
        {12345, "1", kResultFalse, -1.0},
    };
    for (const Case& c : cases) {
        String128 text;
        Utf8ToString128(c.text, text);
        // The start value lies outside the range, so a row that expects -1 proves that a refused
        // text leaves the output untouched.
        ParamValue value = -1.0;
        EXPECT_EQ(Controller()->getParamValueByString(c.id, text, value), c.result) << c.text;
        EXPECT_DOUBLE_EQ(value, c.normalized) << c.text;
    }
}

TEST_F(Parameters, TextThatIsNotUtf16IsRefusedWithoutAnException) {
    // A lone surrogate: the SDK's own text conversion of the "Preset" parameter throws on it.
    const TChar broken[] = {0xD800, '1', 0};
    // The list needs one element type, so kMixId is cast to match the other two.
    for (ParamID id : {kPresetId, kBypassId, static_cast<ParamID>(kMixId)}) {
        String128 text = {};
        std::copy(std::begin(broken), std::end(broken), text);
        ParamValue value = -1.0;
        const tresult result = Controller()->getParamValueByString(id, text, value);
        // Either answer will do for these ids, but an accepted text must give a value in range. An
        // exception would leave the test body and fail it.
        if (result == kResultOk) {
            EXPECT_TRUE(value >= 0.0 && value <= 1.0) << id;
        }
    }
    String128 text = {};
    std::copy(std::begin(broken), std::end(broken), text);
    ParamValue value = -1.0;
    // For the preset the answer is fixed: the text has to be refused.
    EXPECT_EQ(Controller()->getParamValueByString(kPresetId, text, value), kResultFalse);
}

TEST_F(Parameters, ConversionsFollowTheRecordsCurves) {
    IEditController* c = Controller();
    EXPECT_DOUBLE_EQ(c->normalizedParamToPlain(kMixId, 0.25), 25.0);
    // The square curve both ways: 310 * 0.5 * 0.5 = 77.5, and sqrt(77.5 / 310) = 0.5.
    EXPECT_DOUBLE_EQ(c->normalizedParamToPlain(kMasterVolumeId, 0.5), 77.5);
    EXPECT_DOUBLE_EQ(c->plainParamToNormalized(kMasterVolumeId, 77.5), 0.5);
    // Plain values beyond the ends of the range land on 0 and 1.
    EXPECT_DOUBLE_EQ(c->plainParamToNormalized(kMixId, -5.0), 0.0);
    EXPECT_DOUBLE_EQ(c->plainParamToNormalized(kMixId, 500.0), 1.0);
    EXPECT_DOUBLE_EQ(c->normalizedParamToPlain(kBypassId, 1.0), 1.0);
    EXPECT_DOUBLE_EQ(c->normalizedParamToPlain(kBypassId, 0.4), 0.0);
    // An unknown id passes the number through unchanged in both directions, even 42, which is no
    // normalized value.
    EXPECT_DOUBLE_EQ(c->normalizedParamToPlain(12345, 0.7), 0.7);
    EXPECT_DOUBLE_EQ(c->plainParamToNormalized(12345, 42.0), 42.0);
}

TEST_F(Parameters, HostValuesOfAnyKindGiveDefinedAnswers) {
    const double values[] = {kNaN, kInf, -kInf, 1e300, -1e300, 2.0, -1.0};
    for (double v : values) {
        for (ParamID id = 0; id < kEffectParamCount; ++id) {
            const std::string text = DisplayText(id, v);
            EXPECT_NE(text, "<refused>");
            // A short text shows that the value was limited before formatting; 1e300 written out
            // with two decimals would take over 300 characters.
            EXPECT_LT(text.size(), 32u);
        }
        const double plain = Controller()->normalizedParamToPlain(kBypassId, v);
        EXPECT_TRUE(std::isfinite(plain) && plain <= 1.0) << v;
    }
}

TEST_F(Parameters, ControllerValuesComeFromTheRecordsAndTheBypassFlag) {
    IEditController* c = Controller();
    EXPECT_EQ(c->setParamNormalized(kMixId, 0.45), kResultOk);
    EXPECT_DOUBLE_EQ(c->getParamNormalized(kMixId), 0.45);
    // The state holds plain values indexed by parameter id, so 0.45 is stored as 45.
    EXPECT_DOUBLE_EQ(State().plain[kMixId], 45.0);
    // The preset is selected through the processing only.
    EXPECT_EQ(c->setParamNormalized(kPresetId, 1.0), kResultFalse);
    EXPECT_DOUBLE_EQ(c->getParamNormalized(kPresetId), 0.0);
    // Reading an unknown id gives 0, unlike the conversions, which hand the number back.
    EXPECT_DOUBLE_EQ(c->getParamNormalized(12345), 0.0);
}

TEST_F(Parameters, ControllerTakesTheHostsBypassAndReportsItAtOnce) {
    struct Case {
        double value;
        tresult result;
        double reported;
    };
    // In order, each from the state the one before left.
    const Case cases[] = {
        {1.0, kResultOk, 1.0},     {0.5, kResultOk, 0.0},      {0.51, kResultOk, 1.0},
        {kNaN, kResultFalse, 1.0}, {-kInf, kResultFalse, 1.0}, {0.0, kResultOk, 0.0},
        {kInf, kResultFalse, 0.0}, {7.0, kResultOk, 1.0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Controller()->setParamNormalized(kBypassId, c.value), c.result) << c.value;
        EXPECT_DOUBLE_EQ(Controller()->getParamNormalized(kBypassId), c.reported) << c.value;
        // The saved flag is an integer, and it must change together with the reported value,
        // without a block being processed in between.
        EXPECT_EQ(State().bypass, c.reported > 0.5 ? 1 : 0) << c.value;
    }
}

TEST_F(Parameters, HostValuesOutsideZeroToOneAreLimitedIntoIt) {
    struct Case {
        ParamID id;
        double normalized;
        double plain;
    };
    // Finite values are accepted and limited, however far out. The lower end need not be 0: Depth
    // at -0.5 lands on 10. Stepped parameters stop at their last step, so Time at 9 gives 4.
    const Case cases[] = {
        {kMixId, -1e300, 0.0},        {kMixId, 1e300, 100.0},      {kMasterVolumeId, -2.0, 0.0},
        {kReverbDepthId, -0.5, 10.0}, {kReverbPitchId, -3.0, 0.0}, {kReverbTimeId, 9.0, 4.0},
        {kStereoWidthId, 0.25, 12.5}, {kMixId, 0.3, 30.0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Controller()->setParamNormalized(c.id, c.normalized), kResultOk);
        EXPECT_DOUBLE_EQ(State().plain[c.id], c.plain) << c.id << " " << c.normalized;
        EXPECT_GE(Controller()->getParamNormalized(c.id), 0.0) << c.id;
        EXPECT_LE(Controller()->getParamNormalized(c.id), 1.0) << c.id;
    }
}

TEST_F(Parameters, NonFiniteValueFromTheControllerChangesNothing) {
    // One snapshot of all plain values is enough, since no refused call in the loops may change
    // any of them.
    const StateValues before = State();
    for (double v : {kNaN, kInf, -kInf}) {
        for (ParamID id = 0; id < kEffectParamCount; ++id) {
            EXPECT_EQ(Controller()->setParamNormalized(id, v), kResultFalse);
        }
    }
    EXPECT_EQ(State().plain, before.plain);
}

TEST_F(Parameters, OnlyTheRootUnitWhichOffersTheDefaultsThenTheFactoryBank) {
    IUnitInfo* units = UnitInfo();
    ASSERT_NE(units, nullptr);
    EXPECT_EQ(units->getUnitCount(), 1);
    // The full name is needed because the fixture's UnitInfo() method hides the SDK's struct of
    // that name inside a test.
    Steinberg::Vst::UnitInfo root{};
    ASSERT_EQ(units->getUnitInfo(0, root), kResultOk);
    EXPECT_EQ(root.id, kRootUnitId);
    EXPECT_EQ(root.parentUnitId, kNoParentUnitId);
    EXPECT_EQ(Utf16ToUtf8(root.name), "Root Unit");
    // The list carries the id of the Preset parameter, which is how a host knows that this
    // parameter chooses from it.
    EXPECT_EQ(root.programListId, static_cast<ProgramListID>(kPresetId));
    EXPECT_EQ(units->getUnitInfo(1, root), kResultFalse);
    EXPECT_EQ(units->getUnitInfo(-1, root), kResultFalse);
    EXPECT_EQ(units->getSelectedUnit(), kRootUnitId);

    EXPECT_EQ(units->getProgramListCount(), 1);
    ProgramListInfo list{};
    ASSERT_EQ(units->getProgramListInfo(0, list), kResultOk);
    EXPECT_EQ(list.id, static_cast<ProgramListID>(kPresetId));
    EXPECT_EQ(Utf16ToUtf8(list.name), "Factory Presets");
    // Asserted, as the loop below uses this count to index the name table.
    ASSERT_EQ(list.programCount, static_cast<int32>(std::size(kProgramNames)));
    // list.programCount is used again below, so the refused call must leave the structure as it
    // was.
    EXPECT_EQ(units->getProgramListInfo(1, list), kResultFalse);

    String128 name = {};
    for (int32 i = 0; i < list.programCount; ++i) {
        ASSERT_EQ(units->getProgramName(kPresetId, i, name), kResultOk);
        EXPECT_EQ(Utf16ToUtf8(name), kProgramNames[i]) << i;
    }
    // The old text makes sure that the empty name comes from the call. One index past the end is
    // accepted and clears the name, whereas an unknown list id is refused.
    Utf8ToString128("stale", name);
    EXPECT_EQ(units->getProgramName(kPresetId, list.programCount, name), kResultOk);
    EXPECT_EQ(Utf16ToUtf8(name), "");
    EXPECT_EQ(units->getProgramName(7, 0, name), kResultFalse);
    EXPECT_EQ(units->getProgramInfo(kPresetId, 0, "name", name), kNotImplemented);
    EXPECT_EQ(units->selectUnit(0), kNotImplemented);
}

TEST_F(Parameters, SecondControllerInterfaceAcceptsKnobModeAndOffersNoHelp) {
    void* object = nullptr;
    ASSERT_EQ(Controller()->queryInterface(IEditController2::iid, &object), kResultOk);
    auto* controller2 = static_cast<IEditController2*>(object);
    EXPECT_EQ(controller2->setKnobMode(kLinearMode), kResultOk);
    // false asks for the help to be opened, not merely whether there is any.
    EXPECT_EQ(controller2->openHelp(false), kResultFalse);
    EXPECT_EQ(controller2->openAboutBox(false), kResultFalse);
    // Gives back the reference that queryInterface added.
    controller2->release();
}

} // namespace tidewell
