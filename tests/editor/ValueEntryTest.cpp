/*
 * Exercises entering parameter values by text and by menu on an offscreen editor, without a real
 * window. The fixture places a knob on parameter 0 and a switch on parameter 5; a test opens a
 * prompt, answers it through the editor, then reads the value back from the control, the parameter
 * or both. Menu numbering and font caching are tested on their own objects, without the fixture.
 */
#include "EditorTestSupport.h"
#include "editor/IBitmapControl.h"
#include "editor/IFontCache.h"
#include "editor/IKnobControl.h"

#include <gtest/gtest.h>

namespace tidewell {

namespace {

// Describes square 64-pixel frames stacked vertically, so 101 frames give a height of 6464.
IBitmapInfo Strip(int frames) {
    IBitmapInfo info;
    info.width = 64;
    info.height = frames * 64;
    info.frameCount = frames;
    return info;
}

IMouseState Right() {
    IMouseState s;
    s.right = true;
    return s;
}

// Value entry is off on every control of the effect; these controls switch it on.
class ValueEntryTest : public ::testing::Test {
protected:
    // The editor pointer is taken before host gives up ownership to AttachEditor. The fixture's
    // pointers are borrowed from then on, and nothing here deletes them.
    void SetUp() override {
        auto host = MakeOffscreen(&plug);
        editor = host.get();
        knob = new IKnobMultiControl(&plug, 100, 20, 0, Strip(101));
        knob->SetPromptDisabled(false);
        editor->AddControl(knob);
        sw = new ISwitchControl(&plug, 20, 20, 5, Strip(2));
        sw->SetPromptDisabled(false);
        editor->AddControl(sw);
        plug.AttachEditor(host.release());
    }

    RecordingPlug plug;
    IGraphicsOffscreen* editor = nullptr;
    IKnobMultiControl* knob = nullptr;
    ISwitchControl* sw = nullptr;
};

TEST_F(ValueEntryTest, ADisabledPromptDoesNothing) {
    knob->SetPromptDisabled(true);
    knob->OnMouseDown(110, 30, Right());
    EXPECT_FALSE(editor->TextEntryOpen());
}

TEST_F(ValueEntryTest, NumbersAreEnteredInASmallFieldOverTheControl) {
    knob->OnMouseDown(110, 30, Right());
    ASSERT_TRUE(editor->TextEntryOpen());
    EXPECT_STREQ(editor->TextEntryText(), "30.00");
    // The knob covers 100 to 164 across and 20 to 84 down, so its centre is (132, 52); the field
    // is 40 by 16 around that point.
    EXPECT_EQ(editor->TextEntryArea(), IBounds(112, 44, 152, 60));
    EXPECT_TRUE(knob->RedrawAgain());
    editor->CommitTextEntry("62.5");
    EXPECT_FALSE(editor->TextEntryOpen());
    // The control holds the value scaled to 0..1 while the parameter keeps its own units, so 62.5
    // is 0.625 on the knob.
    EXPECT_DOUBLE_EQ(knob->Value(), 0.625);
    EXPECT_DOUBLE_EQ(plug.GetParam(0)->Value(), 62.5);
}

// The knob's parameter starts at 30, so reading 0 shows that the text was applied as zero and not
// ignored.
TEST_F(ValueEntryTest, TextThatIsNotANumberEntersZero) {
    knob->OnMouseDown(110, 30, Right());
    editor->CommitTextEntry("loud");
    EXPECT_DOUBLE_EQ(plug.GetParam(0)->Value(), 0.0);
}

TEST_F(ValueEntryTest, ListParametersAreChosenFromAMenu) {
    // The queued choice answers one menu only. The second prompt below finds none and must leave
    // the value as it was.
    editor->SetNextMenuChoice(0);
    ASSERT_EQ(sw->Value(), 1.0);
    sw->PromptValueEntry();
    EXPECT_EQ(sw->Value(), 0.0) << "item 0 is \"off\"";
    EXPECT_EQ(plug.GetParam(5)->Value(), 0.0);

    sw->PromptValueEntry(); // no choice made this time
    EXPECT_EQ(sw->Value(), 0.0);
}

// Calls the text handler directly, with no entry field open. A text that matches no list item
// falls back to 0.
TEST_F(ValueEntryTest, ListTextsMatchDisplayTextsOrEnterZero) {
    editor->ApplyEnteredText(sw, plug.GetParam(5), "on");
    EXPECT_EQ(plug.GetParam(5)->Value(), 1.0);
    editor->ApplyEnteredText(sw, plug.GetParam(5), "maybe");
    EXPECT_EQ(plug.GetParam(5)->Value(), 0.0);
}

// Item index 1 is shown as number 2, padded with zeros to the given digits; 0 digits leaves the
// number out. Until something is picked the chosen index is -1.
TEST(ChoiceMenuTest, NumbersItemsFromOneWithTheChosenWidth) {
    struct Case {
        int digits;
        const char* shown;
    } cases[] = {{0, "Hall"}, {1, "2: Hall"}, {2, "02: Hall"}, {3, "002: Hall"}};
    for (const Case& c : cases) {
        IChoiceMenu menu(c.digits);
        menu.AddItem("Room");
        menu.AddItem("Hall", kMenuItemChecked, new IChoiceMenu());
        char text[32];
        menu.ShownText(1, text, sizeof(text));
        EXPECT_STREQ(text, c.shown);
        EXPECT_EQ(menu.ChosenItemIndex(), -1);
        ASSERT_NE(menu.GetItem(1)->Submenu(), nullptr);
        EXPECT_EQ(menu.GetItem(1)->Flags(), kMenuItemChecked);
    }
}

TEST(FontCacheTest, OneFontPerFaceSizeStyleAndOrientation) {
    IFontCache cache;
    ITextStyle plain;
    ITextStyle bold;
    bold.style = kTextBold;
    bold.orientation = 90;
    ITextStyle italic;
    italic.style = kTextItalic;
    ITextStyle otherColour;
    otherColour.color = kColorWhite;

    IPlatformFont* a = cache.FontFor(plain);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(cache.FontFor(otherColour), a) << "colour is not part of the key";
    IPlatformFont* b = cache.FontFor(bold);
    IPlatformFont* c = cache.FontFor(italic);
    EXPECT_NE(b, a);
    // Four styles were requested, but the one differing only in colour shares the first font.
    EXPECT_EQ(cache.NFonts(), 3);
    EXPECT_STREQ(a->face, "Verdana");
    EXPECT_EQ(a->weight, 400);
    EXPECT_EQ(b->weight, 700);
    // Escapement is in tenths of a degree, so an orientation of 90 becomes 900.
    EXPECT_EQ(b->escapement, 900);
    EXPECT_TRUE(c->italic);
    EXPECT_EQ(c->weight, 400);
}

} // namespace

} // namespace tidewell
