/*
 * Follows presets from empty to captured and back into the parameters. Capturing serializes the
 * current values into a preset's chunk, and selecting a captured preset reads that chunk back,
 * notifies for each parameter and refreshes the editor. Selecting an empty preset works the other
 * way round: it stores the current values there under a numbered name and changes no parameter.
 */
#include "plugin/IPlugBase.h"
#include "tests/plugin/TestPlug.h"

#include <gtest/gtest.h>

namespace tidewell {

namespace {

TEST(Presets, CapturedDefaultsAreRestoredBySelection) {
    TestPlug plug;
    DefineEffectParams(plug);
    auto* editor = new FakeEditor();
    plug.AttachEditor(editor);
    plug.CaptureFreePreset();
    EXPECT_STREQ(plug.GetPresetName(0), "-");
    EXPECT_TRUE(plug.GetPreset(0)->captured);
    // Eight parameters at eight bytes each.
    EXPECT_EQ(plug.GetPreset(0)->chunk.Size(), 64);

    for (int i = 0; i < 8; ++i) {
        // Writing to the record directly notifies nobody, so the eight updates counted below come
        // from SelectPreset.
        plug.GetParam(i)->SetFromNormalized(0.9);
    }
    EXPECT_TRUE(plug.SelectPreset(0));
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(plug.GetParam(i)->Value(), plug.GetParam(i)->DefaultValue()) << i;
    }
    EXPECT_EQ(plug.updated.size(), 8u);
    EXPECT_EQ(plug.presetSelections, 1);
    // Attaching sends control calls, not param calls, so these eight belong to the selection.
    EXPECT_EQ(editor->paramCalls.size(), 8u);
}

TEST(Presets, DefinedPresetsFollowTheDefaultsAndRestoreTheirValues) {
    // Three presets leave room for the captured defaults and two defined ones; the third
    // DefinePreset finds none free and returns false.
    TestPlug plug(8, "1-1 2-2", 3);
    DefineEffectParams(plug);
    plug.CaptureFreePreset();
    const double low[8] = {45, 100, 110, 85, 0, 1, 30, 0};
    const double wide[8] = {100, 100, 120, 75, 2, 1, 50, 2};
    EXPECT_TRUE(plug.DefinePreset("Low", low));
    EXPECT_TRUE(plug.DefinePreset("Wide", wide));
    EXPECT_FALSE(plug.DefinePreset("No Room", low)) << "every preset is captured";
    EXPECT_STREQ(plug.GetPresetName(0), "-");
    EXPECT_STREQ(plug.GetPresetName(1), "Low");
    EXPECT_STREQ(plug.GetPresetName(2), "Wide");
    EXPECT_TRUE(plug.updated.empty()) << "defining changes no value";

    EXPECT_TRUE(plug.SelectPreset(2));
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(plug.GetParam(i)->Value(), wide[i]) << i;
    }
    EXPECT_EQ(plug.GetCurrentPresetIdx(), 2);
    // Preset 0 still holds the defaults, so neither defining nor selecting another preset wrote
    // into it.
    EXPECT_TRUE(plug.SelectPreset(0));
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(plug.GetParam(i)->Value(), plug.GetParam(i)->DefaultValue()) << i;
    }
}

TEST(Presets, IndexOutsideThePresetsSelectsNothing) {
    TestPlug plug;
    DefineEffectParams(plug);
    plug.CaptureFreePreset();
    plug.GetParam(0)->SetValue(77);
    EXPECT_FALSE(plug.SelectPreset(1));
    EXPECT_FALSE(plug.SelectPreset(-1));
    EXPECT_EQ(plug.GetParam(0)->Value(), 77.0);
    EXPECT_TRUE(plug.updated.empty());
    EXPECT_EQ(plug.presetSelections, 0);
    EXPECT_EQ(plug.GetCurrentPresetIdx(), 0);
}

TEST(Presets, UncapturedPresetsBecomeNumberedUserPresets) {
    TestPlug plug(8, "1-1 2-2", 3);
    DefineEffectParams(plug);
    plug.GetParam(0)->SetValue(11);
    EXPECT_TRUE(plug.SelectPreset(2));
    // The number counts captures, not positions: preset 2 is filled first and becomes 1, preset 0
    // is filled later and becomes 2.
    EXPECT_STREQ(plug.GetPresetName(2), "user preset 1");
    EXPECT_EQ(plug.GetCurrentPresetIdx(), 2);
    EXPECT_TRUE(plug.updated.empty()) << "capturing changes no value";

    plug.GetParam(0)->SetValue(22);
    EXPECT_TRUE(plug.SelectPreset(0));
    EXPECT_STREQ(plug.GetPresetName(0), "user preset 2");
    EXPECT_STREQ(plug.GetPresetName(1), "empty");
    EXPECT_EQ(plug.GetCurrentPresetIdx(), 0);

    // The same call now restores: preset 2 was captured by the first selection, so its 11 replaces
    // the 22 set since.
    EXPECT_TRUE(plug.SelectPreset(2));
    EXPECT_EQ(plug.GetParam(0)->Value(), 11.0);
    EXPECT_STREQ(plug.GetPresetName(2), "user preset 1");
}

TEST(Presets, CaptureFillsOnlyTheFirstFreePreset) {
    TestPlug plug(8, "1-1 2-2", 2);
    DefineEffectParams(plug);
    plug.CaptureFreePreset();
    EXPECT_STREQ(plug.GetPresetName(0), "-");
    EXPECT_STREQ(plug.GetPresetName(1), "empty");
    plug.CaptureFreePreset();
    plug.CaptureFreePreset(); // all captured: nothing happens
    EXPECT_STREQ(plug.GetPresetName(1), "-");
    // Still 64 bytes: later captures neither rewrote this chunk nor appended to it.
    EXPECT_EQ(plug.GetPreset(0)->chunk.Size(), 64);
}

TEST(Presets, FailedSelectionKeepsTheCurrentIndex) {
    TestPlug plug(0, "1-1", 2); // no parameters: a captured preset reads back nothing
    plug.CaptureFreePreset();
    // Preset 1 is empty, so selecting it captures and succeeds, which moves the index to 1. Preset
    // 0 holds an empty chunk, so its selection fails and must leave the index there.
    EXPECT_TRUE(plug.SelectPreset(1));
    EXPECT_FALSE(plug.SelectPreset(0));
    EXPECT_EQ(plug.GetCurrentPresetIdx(), 1);
}

} // namespace

} // namespace tidewell
