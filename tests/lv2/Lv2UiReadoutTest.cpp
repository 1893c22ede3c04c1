// One value, one text: the value readout of the VST3 editor (values through the host's 0..1
// form) and of the LV2 UI (values through float control ports) show the same text for the same
// plain value, and it is the text the VST3 host shows for the parameter. Both editors run in
// process; the LV2 UI embeds into a window under Xvfb.
#include "editor/IGraphics.h"
#include "lv2/Lv2PluginClass.h"
#include "lv2/Lv2Ports.h"
#include "lv2/Lv2Ui.h"
#include "product/Tidewell.h"
#include "tools/vst3host/HostApplication.h"

#include <gtest/gtest.h>

#include <string>

// Last: its macros (None, Bool, Status) would reach the headers above.
#include <X11/Xlib.h>

namespace tidewell {

namespace {

constexpr int kMixKnobX = 532;
constexpr int kMixKnobY = 52;

// The LV2 UI's own instance of the effect, kept where the test can reach its editor.
Tidewell* gLv2Instance = nullptr;

IPlugBase* CreateRemembered() {
    gLv2Instance = new Tidewell();
    return gLv2Instance;
}

const Lv2PluginClass kClass = {
    {{"urn:tidewell-test:stereo", "", 2}, {"urn:tidewell-test:mono", " Mono", 1}},
    "urn:tidewell-test:editor",
    "urn:tidewell-test:state",
    "none.so",
    CreateRemembered,
    {"display", "Display", "urn:tidewell-test:display", "urn:tidewell-test:values", 0, -1},
};

void IgnoreWrite(LV2UI_Controller, uint32_t, uint32_t, uint32_t, const void*) {}

// What the readout says while the Mix knob is pressed.
std::string MixReadout(IGraphics& editor) {
    IMouseState left;
    left.left = true;
    editor.OnMouseDown(kMixKnobX, kMixKnobY, left);
    const std::string text = editor.ValueReadout()->Text();
    editor.OnMouseUp(kMixKnobX, kMixKnobY, IMouseState());
    return text;
}

class OneReadoutText : public testing::Test {
protected:
    void SetUp() override {
        display = XOpenDisplay(nullptr);
        ASSERT_NE(display, nullptr) << "no display: run under Xvfb (DISPLAY unset or dead)";
        ASSERT_EQ(vst3->initialize(&host), Steinberg::kResultOk);
        vst3Editor = dynamic_cast<IGraphics*>(vst3->GetEditor());
        ASSERT_NE(vst3Editor, nullptr);

        top = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 700, 200, 0, 0, 0);
        XMapWindow(display, top);
        XFlush(display);
        const LV2_Feature parent = {LV2_UI__parent, reinterpret_cast<void*>(top)};
        const LV2_Feature* features[] = {&parent, nullptr};
        LV2UI_Widget widget = nullptr;
        lv2.reset(
            Lv2Ui::Create(kClass, kClass.layouts[0].uri, IgnoreWrite, nullptr, features, &widget));
        ASSERT_NE(lv2, nullptr);
        lv2Editor = dynamic_cast<IGraphics*>(gLv2Instance->GetEditor());
        ASSERT_NE(lv2Editor, nullptr);
    }
    void TearDown() override {
        lv2.reset();
        if (display != nullptr) {
            XDestroyWindow(display, top);
            XCloseDisplay(display);
        }
        vst3->terminate();
        vst3->release();
    }

    // The host's text for a normalized Mix value, with the unit the readout adds.
    std::string HostText(double normalized) {
        Steinberg::Vst::String128 wide = {};
        EXPECT_EQ(vst3->getParamStringByValue(kMix, normalized, wide), Steinberg::kResultOk);
        std::string text = "Mix ";
        for (int i = 0; i < 128 && wide[i] != 0; ++i) {
            text += static_cast<char>(wide[i]);
        }
        return text + " %";
    }

    HostApplication host{"readout test"};
    Tidewell* vst3 = new Tidewell();
    IGraphics* vst3Editor = nullptr;
    Display* display = nullptr;
    Window top = 0;
    std::unique_ptr<Lv2Ui> lv2;
    IGraphics* lv2Editor = nullptr;
};

TEST_F(OneReadoutText, BothEditorsAndTheHostShowOneTextForOneValue) {
    const struct {
        double plain;
        const char* text;
    } cases[] = {
        {45.625, "Mix 45.63 %"}, {42.421875, "Mix 42.42 %"}, {0.005, "Mix 0.01 %"},
        {0.015, "Mix 0.02 %"},   {12.345, "Mix 12.35 %"},    {99.995, "Mix 100.00 %"},
        {0.0, "Mix 0.00 %"},     {100.0, "Mix 100.00 %"},    {30.0, "Mix 30.00 %"},
    };
    const uint32_t mixPort = Lv2Ports(2, vst3->NParams()).Param(kMix);
    for (const auto& c : cases) {
        const double normalized = vst3->GetParam(kMix)->ToNormalized(c.plain);
        ASSERT_EQ(vst3->setParamNormalized(kMix, normalized), Steinberg::kResultOk);
        const float port = static_cast<float>(c.plain);
        lv2->PortEvent(mixPort, sizeof port, 0, &port);

        EXPECT_EQ(HostText(normalized), c.text) << c.plain;
        EXPECT_EQ(MixReadout(*vst3Editor), c.text) << "VST3 editor, " << c.plain;
        EXPECT_EQ(MixReadout(*lv2Editor), c.text) << "LV2 UI, " << c.plain;
    }
}

} // namespace

} // namespace tidewell
