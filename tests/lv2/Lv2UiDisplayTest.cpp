// The LV2 UI shows the display port's events: the bundle's plug-in, hosted through lilv, plays a
// chord, and its newest event handed to an LV2 UI in process (under Xvfb) becomes the tuning
// the UI's editor instance gives; malformed events and events on other ports change nothing.
#include "lv2/Lv2PluginClass.h"
#include "lv2/Lv2Ports.h"
#include "lv2/Lv2Ui.h"
#include "product/Tidewell.h"
#include "product/TuningValues.h"
#include "tests/lv2/Lv2TestHost.h"

#include <gtest/gtest.h>
#include <lv2/atom/util.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <vector>

// Last: its macros (None, Bool, Status) would reach the headers above.
#include <X11/Xlib.h>

namespace tidewell {

namespace {

constexpr double kRate = 48000.0;
// Samples per channel in each run, and the largest block the plug-in instance has buffers for.
constexpr int kBlock = 512;

// The LV2 UI's own instance of the effect, kept where the test can reach it.
Tidewell* gUiInstance = nullptr;

// Stands in for the class's own create function. Each UI made through it replaces the pointer, so
// the pointer means the newest UI's instance and is used only while that UI lives.
IPlugBase* CreateRemembered() {
    gUiInstance = new Tidewell();
    return gUiInstance;
}

// These tests only send towards the UI, so what it writes to its ports is dropped.
void IgnoreWrite(LV2UI_Controller, uint32_t, uint32_t, uint32_t, const void*) {}

// An event's atom as the host transfers it, 64-bit aligned, with the byte count it gives.
struct Event {
    // Words instead of bytes give the alignment the casts below rely on.
    std::vector<uint64_t> words;
    uint32_t size = 0;

    // The accessors assume an object whose first property is the vector of doubles; they check
    // nothing.
    LV2_Atom_Object* Object() { return reinterpret_cast<LV2_Atom_Object*>(words.data()); }
    LV2_Atom_Property_Body* Property() {
        return reinterpret_cast<LV2_Atom_Property_Body*>(Object() + 1);
    }
    LV2_Atom_Vector* Vector() { return reinterpret_cast<LV2_Atom_Vector*>(&Property()->value); }
    // The values start at byte 40: 16 for the object's header, 8 for the property's key and
    // context, and 16 for the vector's header.
    double* Values() { return reinterpret_cast<double*>(Vector() + 1); }
};

class Lv2UiDisplay : public testing::Test {
protected:
    void SetUp() override {
        display = XOpenDisplay(nullptr);
        ASSERT_NE(display, nullptr) << "no display: run under Xvfb (DISPLAY unset or dead)";
        ASSERT_NE(world.Plugin(), nullptr);
        top = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 700, 200, 0, 0, 0);
        XMapWindow(display, top);
        // The UI gets only the window's number, not this connection, so the requests must have
        // left for the server before the UI uses the window as its parent.
        XFlush(display);
        // Has to be set before the UI is created, or gUiInstance would not be the UI's instance.
        uiClass.create = CreateRemembered;
        const LV2_Feature parent = {LV2_UI__parent, reinterpret_cast<void*>(top)};
        const LV2_Feature* features[] = {&parent, world.Features()[0], nullptr};
        LV2UI_Widget widget = nullptr;
        ui.reset(Lv2Ui::Create(uiClass, uiClass.layouts[0].uri, IgnoreWrite, nullptr, features,
                               &widget));
        ASSERT_NE(ui, nullptr);
    }
    void TearDown() override {
        // The UI goes first, while its parent window still exists. The display is null when SetUp
        // stopped at its first check.
        ui.reset();
        if (display != nullptr) {
            XDestroyWindow(display, top);
            XCloseDisplay(display);
        }
    }

    // The plug-in's newest event after a second of E major (E3, G sharp 3, B3).
    Event PlayedEvent() {
        Lv2TestInstance plugin(world, kRate, kBlock);
        const int port = world.PortNamed("Tuning");
        // Its size stays 0 when the plug-in sends nothing, which the tests check before they use
        // the accessors.
        Event newest;
        // 48000 / 512 is 93.75, so this makes 94 runs, a little over a second.
        for (int64_t played = 0; played < static_cast<int64_t>(kRate); played += kBlock) {
            for (int c = 0; c < 2; ++c) {
                for (int i = 0; i < kBlock; ++i) {
                    const double t = static_cast<double>(played + i) / kRate;
                    plugin.Audio(c)[i] =
                        static_cast<float>(0.15 * (std::sin(2.0 * M_PI * 164.81 * t) +
                                                   std::sin(2.0 * M_PI * 207.65 * t) +
                                                   std::sin(2.0 * M_PI * 246.94 * t)));
                }
            }
            plugin.Run(kBlock);
            LV2_ATOM_SEQUENCE_FOREACH(&plugin.AtomOutput(port), event) {
                newest.size = static_cast<uint32_t>(sizeof(LV2_Atom)) + event->body.size;
                // One word more than the whole words in the size, so that a rest is covered: 20
                // bytes take 20 / 8 + 1 = 3 words.
                newest.words.assign(newest.size / sizeof(uint64_t) + 1, 0);
                // Copied because the next run overwrites the port's buffer. The copy starts at the
                // event's body, so the time stamp is left out.
                std::memcpy(newest.words.data(), &event->body, newest.size);
            }
        }
        return newest;
    }

    void Send(uint32_t port, Event& event, LV2_URID format) {
        // The size counts the atom's header too, as PlayedEvent set it.
        ui->PortEvent(port, event.size, format, event.words.data());
    }

    // Declared before eventTransfer, which is mapped through it. The plug-in and the UI get the
    // same map, so their type numbers agree.
    Lv2TestWorld world{TIDEWELL_TEST_LV2_BUNDLE, TIDEWELL_TEST_LV2_URI};
    Lv2PluginClass uiClass = ProductLv2Class();
    const uint32_t displayPort = Lv2Ports(2, kTidewellParamCount).Display();
    const LV2_URID eventTransfer = world.Urid(LV2_ATOM__eventTransfer);
    Display* display = nullptr;
    Window top = 0;
    std::unique_ptr<Lv2Ui> ui;
};

TEST_F(Lv2UiDisplay, ThePluginsEventBecomesTheTuningTheEditorShows) {
    Event event = PlayedEvent();
    ASSERT_GT(event.size, 0u) << "the plug-in sent nothing";
    TuningSnapshot tuning;
    ASSERT_FALSE(gUiInstance->TakeNewestTuning(tuning)) << "a tuning before any event";

    Send(displayPort, event, eventTransfer);
    ASSERT_TRUE(gUiInstance->TakeNewestTuning(tuning));
    std::vector<double> shown(kTuningValueCount);
    // Encoding the decoded tuning again allows an exact comparison with the doubles the plug-in
    // sent.
    ASSERT_EQ(EncodeTuning(tuning, shown.data(), kTuningValueCount), kTuningValueCount);
    EXPECT_EQ(shown, std::vector<double>(event.Values(), event.Values() + kTuningValueCount));
    // Class 4 is E, counted in semitones from C at 0.
    EXPECT_GT(tuning.channels[0].profile[4], 0.0) << "E is heard";
    // Taking a tuning uses it up until another event arrives.
    EXPECT_FALSE(gUiInstance->TakeNewestTuning(tuning)) << "the same event taken twice";
}

// Each case spoils one thing in a fresh copy of a good event, so a refusal can be traced to that
// one thing.
TEST_F(Lv2UiDisplay, MalformedEventsAndOtherPortsChangeNothing) {
    const Event played = PlayedEvent();
    ASSERT_GT(played.size, 0u) << "the plug-in sent nothing";
    const LV2_URID floatType = world.Urid(LV2_ATOM__Float);
    const struct {
        const char* what;
        std::function<void(Event&, uint32_t& port, LV2_URID& format)> spoil;
    } cases[] = {
        {"another object type",
         [&](Event& e, uint32_t&, LV2_URID&) { e.Object()->body.otype = floatType; }},
        {"another key", [&](Event& e, uint32_t&, LV2_URID&) { e.Property()->key = floatType; }},
        {"a vector of another type",
         [&](Event& e, uint32_t&, LV2_URID&) { e.Vector()->body.child_type = floatType; }},
        {"cut short by the host", [](Event& e, uint32_t&, LV2_URID&) { e.size -= 8; }},
        {"a value running past the object",
         [](Event& e, uint32_t&, LV2_URID&) {
             // The object and the host's count shrink together and still agree, but the vector
             // inside keeps its old size and now ends 16 bytes beyond the object. In the case
             // before, only the host's count shrinks.
             e.Object()->atom.size -= 16;
             e.size -= 16;
         }},
        {"more values than the effect gives",
         [](Event& e, uint32_t&, LV2_URID&) {
             // The room comes first, and the accessors are called after it because resizing may
             // move the words. All three sizes then grow by one double, so they agree with each
             // other and only the number of values is wrong.
             e.words.resize(e.words.size() + 1, 0);
             e.size += 8;
             e.Object()->atom.size += 8;
             e.Vector()->atom.size += 8;
         }},
        {"values of another layout", [](Event& e, uint32_t&, LV2_URID&) { e.Values()[0] = 2.0; }},
        {"a profile that is no number",
         [](Event& e, uint32_t&, LV2_URID&) { e.Values()[5] = std::nan(""); }},
        {"the float protocol", [](Event&, uint32_t&, LV2_URID& format) { format = 0; }},
        {"another port", [](Event&, uint32_t& port, LV2_URID&) { port -= 1; }},
    };
    for (const auto& c : cases) {
        Event event = played;
        uint32_t port = displayPort;
        LV2_URID format = eventTransfer;
        c.spoil(event, port, format);
        Send(port, event, format);
        TuningSnapshot tuning;
        // Checked after every case, so an event wrongly accepted is reported under its own name.
        EXPECT_FALSE(gUiInstance->TakeNewestTuning(tuning)) << c.what;
    }
    // Shows that the unspoilt event is accepted, and that the refused ones did not stop the UI
    // from taking later events.
    Event whole = played;
    Send(displayPort, whole, eventTransfer);
    TuningSnapshot tuning;
    EXPECT_TRUE(gUiInstance->TakeNewestTuning(tuning)) << "the whole event after the spoilt ones";
}

} // namespace

} // namespace tidewell
