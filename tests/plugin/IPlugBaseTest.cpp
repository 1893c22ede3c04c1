/*
 * Exercises a plug through the TestPlug double, which notes what the base class sends to the host
 * and which parameters it reports as updated. The tests follow construction, the parsing of the
 * channel text, a change coming from the editor, the attaching of an editor, and destruction. Two
 * kinds of value travel here: the host and a newly attached editor get normalized ones, while
 * PushParamsToEditor sends plain ones.
 */
#include "plugin/IPlugBase.h"
#include "tests/plugin/TestPlug.h"

#include <gtest/gtest.h>

#include <vector>

namespace tidewell {

namespace {

TEST(PlugConstruction, StartsWithTheIdentityAndSettingsGiven) {
    TestPlug plug;
    EXPECT_STREQ(plug.GetEffectName(), "Tidewell");
    EXPECT_STREQ(plug.GetProductName(), "");
    EXPECT_STREQ(plug.GetMakerName(), "Quenmark");
    EXPECT_EQ(plug.GetVersion(), 0x300);
    EXPECT_EQ(plug.ApiKind(), 1);
    EXPECT_EQ(plug.HostCode(), -1);
    EXPECT_EQ(plug.GetSampleRate(), 44100.0);
    EXPECT_EQ(plug.GetBlockSize(), 0);
    EXPECT_FALSE(plug.IsBypassed());
    EXPECT_EQ(plug.NParams(), 8);
    // Valid indexes are 0 to 7; one past the end gives null. Records within the range exist before
    // they are defined and have the type kParamNone.
    EXPECT_EQ(plug.GetParam(8), nullptr);
    EXPECT_EQ(plug.GetParam(0)->Type(), kParamNone);
    EXPECT_EQ(plug.NPresets(), 1);
    EXPECT_STREQ(plug.GetPresetName(0), "empty");
    EXPECT_EQ(plug.GetEditor(), nullptr);
}

TEST(PlugConstruction, IdentifiedHostGetsItsCodeAndVersionZero) {
    TestPlug plug;
    plug.IdentifyHost("REAPER");
    EXPECT_EQ(plug.HostCode(), 1);
    EXPECT_EQ(plug.HostVersion(), 0);
}

struct ChannelTextCase {
    const char* text;
    std::vector<ChannelConfig> configs;
    // The largest input count among the configurations, with the largest output count below, each
    // taken on its own: "0-2 1-1" gives 1 in and 2 out, though no configuration has that pair.
    int nIn;
    int nOut;
};

TEST(ChannelText, ParsesEveryPairAndSizesTheChannels) {
    const ChannelTextCase cases[] = {
        {"1-1 2-2", {{1, 1}, {2, 2}}, 2, 2}, {"2-2", {{2, 2}}, 2, 2},
        {"0-2 1-1", {{0, 2}, {1, 1}}, 1, 2}, {"1-x 3-1", {{1, 0}, {3, 1}}, 3, 1},
        {"x 1-1", {{0, 0}, {1, 1}}, 1, 1},
    };
    for (const auto& c : cases) {
        TestPlug plug(0, c.text, 0);
        // Stops the test on a mismatch, because the loop below uses the parsed count to index the
        // expected list.
        ASSERT_EQ(plug.NChannelConfigs(), static_cast<int>(c.configs.size())) << c.text;
        for (int i = 0; i < plug.NChannelConfigs(); ++i) {
            EXPECT_EQ(plug.GetChannelConfig(i)->nIn, c.configs[i].nIn) << c.text;
            EXPECT_EQ(plug.GetChannelConfig(i)->nOut, c.configs[i].nOut) << c.text;
        }
        EXPECT_EQ(plug.NInChannels(), c.nIn) << c.text;
        EXPECT_EQ(plug.NOutChannels(), c.nOut) << c.text;
    }
}

TEST(ChannelText, LegalIOMatchesWholeConfigurationsWithWildcards) {
    TestPlug plug;
    const struct {
        int nIn;
        int nOut;
        // Both counts must match within one configuration, so 1 in and 2 out fails although 1-1
        // and 2-2 pass. A count of -1 matches any number, but -1 in with 3 out still finds no
        // configuration with 3 outputs.
        bool legal;
    } cases[] = {{2, 2, true},  {1, 1, true},   {1, 2, false}, {2, 1, false}, {-1, 2, true},
                 {1, -1, true}, {-1, -1, true}, {0, 0, false}, {3, 3, false}, {-1, 3, false}};
    for (const auto& c : cases) {
        EXPECT_EQ(plug.LegalIO(c.nIn, c.nOut), c.legal) << c.nIn << ":" << c.nOut;
    }
}

TEST(EditorChanges, HostHearsTheReceivedValueWhileTheRecordIsStepped) {
    TestPlug plug;
    DefineEffectParams(plug);
    plug.SetParamFromEditor(4, 0.6);
    EXPECT_EQ(plug.GetParam(4)->Value(), 2.0);
    ASSERT_EQ(plug.sent.size(), 1u);
    EXPECT_EQ(plug.sent[0].first, 4);
    // The host gets 0.6 as it came from the editor, not a number recomputed from the rounded 2.0
    // in the record.
    EXPECT_EQ(plug.sent[0].second, 0.6);
    EXPECT_EQ(plug.updated, std::vector<int>{4});
}

TEST(EditorChanges, IndexOutsideTheParametersChangesNothing) {
    TestPlug plug;
    DefineEffectParams(plug);
    plug.SetParamFromEditor(8, 0.5);
    plug.SetParamFromEditor(-1, 0.5);
    EXPECT_TRUE(plug.sent.empty());
    EXPECT_TRUE(plug.updated.empty());
}

TEST(EditorAttachment, PushesNormalizedValuesThenPreparesTheSurface) {
    TestPlug plug;
    DefineEffectParams(plug);
    // The plug takes ownership and deletes the editor in its destructor, so the test must not
    // delete it.
    auto* editor = new FakeEditor();
    plug.AttachEditor(editor);
    EXPECT_EQ(plug.GetEditor(), editor);
    ASSERT_EQ(editor->controlCalls.size(), 8u);
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(editor->controlCalls[i].paramIndex, i);
        EXPECT_DOUBLE_EQ(editor->controlCalls[i].value, plug.GetParam(i)->CurrentNormalized());
    }
    EXPECT_EQ(editor->surfaces, 1);
    // All eight control values had arrived by the time the surface was prepared.
    EXPECT_EQ(editor->surfaceAfterControls, 8);

    // A null editor is ignored and leaves the attached one in place.
    plug.AttachEditor(nullptr);
    EXPECT_EQ(plug.GetEditor(), editor);
}

TEST(EditorAttachment, PushParamsSendsPlainValues) {
    TestPlug plug;
    DefineEffectParams(plug);
    plug.PushParamsToEditor(); // no editor: nothing to do
    auto* editor = new FakeEditor();
    plug.AttachEditor(editor);
    plug.PushParamsToEditor();
    ASSERT_EQ(editor->paramCalls.size(), 8u);
    EXPECT_EQ(editor->paramCalls[1].value, 110.0);
    EXPECT_FALSE(editor->paramCalls[1].normalized);
}

TEST(PlugDestruction, EditorGoesBeforeTheParameters) {
    // Starts at a count no plug can have, so a deletion that never took place would show. The
    // inner scope destroys the plug before the check.
    int paramsAtDeletion = -1;
    {
        TestPlug plug;
        plug.AttachEditor(new FakeEditor(&plug, &paramsAtDeletion));
    }
    EXPECT_EQ(paramsAtDeletion, 8);
}

TEST(PlugLock, IsRecursive) {
    TestPlug plug;
    IPlugLockGuard outer(plug);
    // The second guard is taken on the same thread; a lock that is not recursive could not be
    // acquired here.
    IPlugLockGuard inner(plug);
    plug.OnParamUpdated(0); // takes the lock again
    EXPECT_EQ(plug.updated.size(), 1u);
}

TEST(DefaultProcessing, CopiesMatchingChannelsAndZerosTheRest) {
    TestPlug plug(0, "1-2", 0);
    double in[3] = {0.5, -0.25, 1.0};
    double out0[3] = {9, 9, 9};
    double out1[3] = {9, 9, 9};
    double* inputs[] = {in};
    double* outputs[] = {out0, out1};
    // The qualified name runs the base class version, whatever TestPlug overrides. The outputs
    // start at 9, so the zeros in the second one must have been written.
    plug.IPlugBase::ProcessBlock(inputs, outputs, 3);
    for (int t = 0; t < 3; ++t) {
        EXPECT_EQ(out0[t], in[t]);
        EXPECT_EQ(out1[t], 0.0);
    }
}

} // namespace

} // namespace tidewell
