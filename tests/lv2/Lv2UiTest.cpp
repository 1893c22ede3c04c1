// The bundle's editor as an LV2 X11 UI, embedded by a small host into a window of its own under
// Xvfb and driven only by idle calls: it shows the pixels of the VST3 bundle's picture of its
// editor, follows the host's port values, a drag writes the control port inside ui:touch, and
// the display scale follows the host's options and GDK_SCALE.
#include "editor/PngDecoder.h"
#include "tests/lv2/Lv2TestHost.h"
#include "tests/x11/X11TestHost.h"

#include <gtest/gtest.h>
#include <lv2/atom/atom.h>
#include <lv2/options/options.h>
#include <lv2/ui/ui.h>

#include <dlfcn.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <thread>
#include <utility>
#include <vector>

// Last: its macros (None, Bool, Status) would reach the headers above.
#include <X11/Xutil.h>

namespace tidewell {

namespace {

constexpr int kEditorWidth = 665;
constexpr int kEditorHeight = 260;
constexpr int kMixKnobX = 532;
constexpr int kMixKnobY = 52;

TestDisplay& Screen() {
    // Opened on first use and shared by all tests in the process.
    static TestDisplay display;
    return display;
}

// The VST3 bundle's picture of the editor at the defaults, as the screen reads it.
ScreenPicture Vst3Snapshot() {
    std::ifstream file(TIDEWELL_BUNDLE_SNAPSHOT, std::ios::binary);
    const std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(file)),
                                           std::istreambuf_iterator<char>());
    std::unique_ptr<IPixelImage> image(DecodePngFromMemory(bytes.data(), bytes.size()));
    ScreenPicture picture;
    // When decoding fails, the picture goes back before its size is set, which leaves the width
    // check in SetUp to stop the test.
    if (image == nullptr) {
        return picture;
    }
    picture.width = image->Width();
    picture.height = image->Height();
    for (int y = 0; y < picture.height; ++y) {
        for (int x = 0; x < picture.width; ++x) {
            // Keeps the low 24 bits, so 0xff102030 becomes 0x102030. Pixels go in row by row,
            // since Shows compares the whole vectors.
            picture.pixels.push_back(image->Pixel(x, y) & 0xffffffu);
        }
    }
    return picture;
}

// The host side of one embedded UI: the module's UI descriptor found through lilv, the parent
// window, the resize feature and the port writes it records.
class UiSession {
public:
    // A scale above 0 is offered as the host's ui:scaleFactor option.
    UiSession(Lv2TestWorld& world, XWindow parent, const char* pluginUri, float scale = 0.0f)
        : scaleFactor(scale) {
        LilvUIs* uis = lilv_plugin_get_uis(world.Plugin());
        LilvNode* x11 = lilv_new_uri(world.World(), LV2_UI__X11UI);
        LILV_FOREACH(uis, i, uis) {
            const LilvUI* ui = lilv_uis_get(uis, i);
            if (!lilv_ui_is_a(ui, x11)) {
                continue;
            }
            char* path = lilv_file_uri_parse(lilv_node_as_uri(lilv_ui_get_binary_uri(ui)), nullptr);
            library = dlopen(path, RTLD_NOW | RTLD_LOCAL);
            lilv_free(path);
            uri = lilv_node_as_uri(lilv_ui_get_uri(ui));
        }
        lilv_node_free(x11);
        lilv_uis_free(uis);
        if (library == nullptr) {
            return;
        }
        using Entry = const LV2UI_Descriptor* (*)(uint32_t);
        const auto entry = reinterpret_cast<Entry>(dlsym(library, "lv2ui_descriptor"));
        descriptor = entry != nullptr ? entry(0) : nullptr;
        if (descriptor == nullptr || uri != descriptor->URI) {
            return;
        }
        resize = {this, Resize};
        touch = {this, Touch};
        const LV2_Feature parentFeature = {LV2_UI__parent, reinterpret_cast<void*>(parent)};
        const LV2_Feature resizeFeature = {LV2_UI__resize, &resize};
        const LV2_Feature touchFeature = {LV2_UI__touch, &touch};
        options[0] = {LV2_OPTIONS_INSTANCE,
                      0,
                      world.Urid(LV2_UI__scaleFactor),
                      sizeof(float),
                      world.Urid(LV2_ATOM__Float),
                      &scaleFactor};
        const LV2_Feature optionsFeature = {LV2_OPTIONS__options, options};
        const LV2_Feature* features[] = {&parentFeature,
                                         &resizeFeature,
                                         &touchFeature,
                                         world.Features()[0],
                                         scale > 0.0f ? &optionsFeature : nullptr,
                                         nullptr};
        handle = descriptor->instantiate(descriptor, pluginUri, TIDEWELL_TEST_LV2_BUNDLE, Write,
                                         this, &widget, features);
        idle = static_cast<const LV2UI_Idle_Interface*>(
            descriptor->extension_data(LV2_UI__idleInterface));
        optionsInterface = static_cast<const LV2_Options_Interface*>(
            descriptor->extension_data(LV2_OPTIONS__interface));
    }
    ~UiSession() {
        if (handle != nullptr) {
            descriptor->cleanup(handle);
        }
        if (library != nullptr) {
            dlclose(library);
        }
    }

    bool IsOpen() const { return handle != nullptr && idle != nullptr; }
    // The host sets one option while the UI is open, through the UI's options interface.
    uint32_t SetOption(LV2_URID key, LV2_URID type, const void* value, uint32_t size) {
        if (optionsInterface == nullptr) {
            return LV2_OPTIONS_ERR_UNKNOWN;
        }
        const LV2_Options_Option set[] = {{LV2_OPTIONS_INSTANCE, 0, key, size, type, value},
                                          {LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr}};
        return optionsInterface->set(handle, set);
    }
    void SetPort(uint32_t port, float value) {
        descriptor->port_event(handle, port, sizeof value, 0, &value);
    }
    // Idle calls every few milliseconds until done() holds (10 s at most).
    bool IdleUntil(const std::function<bool()>& done,
                   std::chrono::milliseconds limit = std::chrono::seconds(10)) {
        const auto end = std::chrono::steady_clock::now() + limit;
        while (std::chrono::steady_clock::now() < end) {
            idle->idle(handle);
            if (done()) {
                return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return false;
    }

    LV2UI_Widget widget = nullptr;
    std::vector<std::pair<uint32_t, float>> writes;
    std::vector<std::pair<int, int>> sizes;
    // Port writes and touches in the order the host heard them: "write", "grab", "release".
    std::vector<std::pair<std::string, uint32_t>> portLog;

private:
    static void Write(LV2UI_Controller self, uint32_t port, uint32_t size, uint32_t protocol,
                      const void* buffer) {
        if (size == sizeof(float) && protocol == 0) {
            auto* session = static_cast<UiSession*>(self);
            session->writes.emplace_back(port, *static_cast<const float*>(buffer));
            session->portLog.emplace_back("write", port);
        }
    }
    static void Touch(LV2UI_Feature_Handle self, uint32_t port, bool grabbed) {
        static_cast<UiSession*>(self)->portLog.emplace_back(grabbed ? "grab" : "release", port);
    }
    static int Resize(LV2UI_Feature_Handle self, int width, int height) {
        static_cast<UiSession*>(self)->sizes.emplace_back(width, height);
        return 0;
    }

    void* library = nullptr;
    std::string uri;
    const LV2UI_Descriptor* descriptor = nullptr;
    LV2UI_Handle handle = nullptr;
    const LV2UI_Idle_Interface* idle = nullptr;
    const LV2_Options_Interface* optionsInterface = nullptr;
    LV2UI_Resize resize{};
    LV2UI_Touch touch{};
    float scaleFactor;
    LV2_Options_Option options[2] = {};
};

class Lv2Ui : public testing::Test {
protected:
    // A failed assertion here makes gtest skip the test body, so the tests can rely on an open
    // session.
    void SetUp() override {
        ASSERT_TRUE(Screen().IsOpen()) << "no display: run under Xvfb (DISPLAY unset or dead)";
        ASSERT_NE(world.Plugin(), nullptr);
        ASSERT_EQ(snapshot.width, kEditorWidth) << TIDEWELL_BUNDLE_SNAPSHOT;
        top = Screen().CreateTopLevel(0, 0, kEditorWidth + 40, kEditorHeight + 40);
        session = std::make_unique<UiSession>(world, top, TIDEWELL_TEST_LV2_URI);
        ASSERT_TRUE(session->IsOpen());
    }
    void TearDown() override {
        // The session closes first because X destroys child windows along with their parent, and
        // cleanup would otherwise act on a window already gone.
        session.reset();
        Screen().DestroyWindow(top);
    }

    ScreenPicture Shown() const {
        // Reads the root window rather than the editor's own, so the comparison covers what is
        // really visible on the screen.
        return Screen().Read(Screen().Root(), 0, 0, kEditorWidth, kEditorHeight);
    }
    bool Shows(const ScreenPicture& picture) const { return Shown().pixels == picture.pixels; }
    // 20 pixels up on the Mix knob, geared 4: 20 / 256 of the range.
    static void DragMix() {
        Screen().MoveTo(kMixKnobX, kMixKnobY);
        Screen().Press(1);
        // The stop halfway can yield a value in between: from 30, ten pixels give 30 + 100 * 10 /
        // 256 = 33.90625.
        Screen().MoveTo(kMixKnobX, kMixKnobY - 10);
        Screen().MoveTo(kMixKnobX, kMixKnobY - 20);
        Screen().Release(1);
    }

    Lv2TestWorld world{TIDEWELL_TEST_LV2_BUNDLE, TIDEWELL_TEST_LV2_URI};
    const ScreenPicture snapshot = Vst3Snapshot();
    XWindow top = 0;
    std::unique_ptr<UiSession> session;
};

TEST_F(Lv2Ui, EmbedsInTheParentAtItsSizeAndShowsTheVst3EditorsPixels) {
    const std::vector<XWindow> children = Screen().Children(top);
    ASSERT_EQ(children.size(), 1u);
    // An X11 UI returns its window id in the widget pointer, hence the cast.
    EXPECT_EQ(reinterpret_cast<XWindow>(session->widget), children[0]);
    // No idle call has run yet, so the single size request must have come from instantiate.
    ASSERT_EQ(session->sizes.size(), 1u);
    EXPECT_EQ(session->sizes[0], std::make_pair(kEditorWidth, kEditorHeight));
    EXPECT_TRUE(session->IdleUntil([&] { return Shows(snapshot); }));
    EXPECT_TRUE(session->writes.empty()) << "showing writes no port";
}

TEST_F(Lv2Ui, TheHostsScaleFactorSizesTheWindowAndTheResizeRequest) {
    // Closes the unscaled editor so that the scaled one is alone in the parent window.
    session.reset();
    UiSession scaled(world, top, TIDEWELL_TEST_LV2_URI, 2.0f);
    ASSERT_TRUE(scaled.IsOpen());
    ASSERT_FALSE(scaled.sizes.empty());
    // Twice 665 by 140 is 1330 by 280. The last request counts, as earlier ones are allowed.
    EXPECT_EQ(scaled.sizes.back(), std::make_pair(2 * kEditorWidth, 2 * kEditorHeight));
    int x = -1, y = -1, width = 0, height = 0;
    ASSERT_TRUE(Screen().Geometry(reinterpret_cast<XWindow>(scaled.widget), x, y, width, height));
    EXPECT_EQ(width, 2 * kEditorWidth);
    EXPECT_EQ(height, 2 * kEditorHeight);
}

TEST_F(Lv2Ui, FollowsThePortsAndADragWritesTheControlPort) {
    const uint32_t mix = static_cast<uint32_t>(world.PortNamed("Mix"));
    ASSERT_TRUE(session->IdleUntil([&] { return Shows(snapshot); }));
    session->SetPort(mix, 60.0f);
    EXPECT_TRUE(session->IdleUntil([&] { return !Shows(snapshot); })) << "the knob turned";
    session->SetPort(mix, 30.0f);
    EXPECT_TRUE(session->IdleUntil([&] { return Shows(snapshot); })) << "and back";
    EXPECT_TRUE(session->writes.empty()) << "the host's values are not sent back";

    DragMix();
    const float expected = 37.81f; // 30 + 100 x 20 / 256 (37.8125), as the readout shows it
    ASSERT_TRUE(session->IdleUntil(
        [&] { return !session->writes.empty() && session->writes.back().second == expected; }));
    for (const auto& [port, value] : session->writes) {
        EXPECT_EQ(port, mix);
        EXPECT_GT(value, 30.0f);
        EXPECT_LE(value, expected);
    }
}

TEST_F(Lv2Ui, TheMonoPlugInsEditorWritesItsOwnPortsAndAnUnknownPlugInIsRefused) {
    // The stereo fixture's editor would otherwise share the parent window with the mono one and
    // could take the mouse input.
    session.reset();
    Lv2TestWorld mono{TIDEWELL_TEST_LV2_BUNDLE, TIDEWELL_TEST_LV2_MONO_URI};
    ASSERT_NE(mono.Plugin(), nullptr);
    // The module's UI is found as usual, but instantiate gets a plug-in URI it does not know and
    // must return a null handle.
    EXPECT_FALSE(UiSession(mono, top, "https://quenmark.example/no-such-plugin").IsOpen());

    UiSession monoSession(mono, top, TIDEWELL_TEST_LV2_MONO_URI);
    ASSERT_TRUE(monoSession.IsOpen());
    const uint32_t mix = static_cast<uint32_t>(mono.PortNamed("Mix"));
    // The two Mix indexes must differ, or the last check could not tell whether the editor uses
    // the mono plug-in's own port numbers.
    ASSERT_NE(static_cast<int>(mix), world.PortNamed("Mix")) << "one input port fewer";
    ASSERT_TRUE(monoSession.IdleUntil([&] { return Shows(snapshot); }));
    DragMix();
    ASSERT_TRUE(monoSession.IdleUntil([&] { return !monoSession.writes.empty(); }));
    EXPECT_EQ(monoSession.writes.back().first, mix);
}

// The host hears the start and end of the drag around its port writes, as a VST3 host hears
// beginEdit and endEdit, so that it records the drag as automation.
TEST_F(Lv2Ui, ADragIsTouchedAroundItsPortWrites) {
    const uint32_t mix = static_cast<uint32_t>(world.PortNamed("Mix"));
    ASSERT_TRUE(session->IdleUntil([&] { return Shows(snapshot); }));
    DragMix();
    ASSERT_TRUE(session->IdleUntil(
        [&] { return !session->portLog.empty() && session->portLog.back().first == "release"; }));
    const auto& log = session->portLog;
    ASSERT_GE(log.size(), 3u);
    EXPECT_EQ(log.front(), std::make_pair(std::string("grab"), mix));
    EXPECT_EQ(log.back(), std::make_pair(std::string("release"), mix));
    for (size_t i = 1; i + 1 < log.size(); ++i) {
        EXPECT_EQ(log[i], std::make_pair(std::string("write"), mix)) << i;
    }
    EXPECT_EQ(session->writes.back().second, 37.81f) << "the drag's last value is inside it";
}

TEST_F(Lv2Ui, TheHostCanSetTheScaleFactorWhileTheUiIsOpen) {
    ASSERT_TRUE(session->IdleUntil([&] { return Shows(snapshot); }));
    const LV2_URID scaleKey = world.Urid(LV2_UI__scaleFactor);
    const LV2_URID floatType = world.Urid(LV2_ATOM__Float);
    const float two = 2.0f;
    ASSERT_EQ(session->SetOption(scaleKey, floatType, &two, sizeof two), LV2_OPTIONS_SUCCESS);
    EXPECT_EQ(session->sizes.size(), 1u) << "not from inside the host's call";
    ASSERT_TRUE(session->IdleUntil([&] { return session->sizes.size() == 2; }));
    EXPECT_EQ(session->sizes.back(), std::make_pair(2 * kEditorWidth, 2 * kEditorHeight));
    int x = -1, y = -1, width = 0, height = 0;
    ASSERT_TRUE(Screen().Geometry(reinterpret_cast<XWindow>(session->widget), x, y, width, height));
    EXPECT_EQ(width, 2 * kEditorWidth);
    EXPECT_EQ(height, 2 * kEditorHeight);

    const float tooSmall = 0.5f;
    const double notAFloat = 2.0;
    EXPECT_EQ(session->SetOption(scaleKey, floatType, &tooSmall, sizeof tooSmall),
              LV2_OPTIONS_ERR_BAD_VALUE);
    EXPECT_EQ(
        session->SetOption(scaleKey, world.Urid(LV2_ATOM__Double), &notAFloat, sizeof notAFloat),
        LV2_OPTIONS_ERR_BAD_VALUE);
    EXPECT_EQ(session->SetOption(world.Urid(LV2_UI__updateRate), floatType, &two, sizeof two),
              LV2_OPTIONS_ERR_BAD_KEY);
    session->IdleUntil([] { return false; }, std::chrono::milliseconds(100));
    EXPECT_EQ(session->sizes.size(), 2u) << "refused values change nothing";
}

// Xvfb's display has no Xft.dpi: a host that passes no factor leaves GDK_SCALE to decide. A GTK
// host multiplies the sizes it is told by GDK_SCALE, so the resize request is in its pixels.
TEST_F(Lv2Ui, GdkScaleSizesTheEditorWhenTheHostGivesNoFactor) {
    session.reset();
    const struct {
        const char* gdkScale;
        float hostScale;
        int width, height;               // the window
        int requestWidth, requestHeight; // the resize request
    } cases[] = {
        {"2", 0.0f, 2 * kEditorWidth, 2 * kEditorHeight, kEditorWidth, kEditorHeight},
        {"3", 0.0f, 3 * kEditorWidth, 3 * kEditorHeight, kEditorWidth, kEditorHeight},
        {"2", 1.5f, 998, 390, 998, 390}, // the host's factor comes first, in its own pixels
        {"1.5", 0.0f, kEditorWidth, kEditorHeight, kEditorWidth, kEditorHeight}, // not whole
        {"9", 0.0f, kEditorWidth, kEditorHeight, kEditorWidth, kEditorHeight},   // beyond 4
    };
    for (const auto& c : cases) {
        setenv("GDK_SCALE", c.gdkScale, 1);
        UiSession scaled(world, top, TIDEWELL_TEST_LV2_URI, c.hostScale);
        unsetenv("GDK_SCALE");
        ASSERT_TRUE(scaled.IsOpen());
        ASSERT_FALSE(scaled.sizes.empty());
        EXPECT_EQ(scaled.sizes.back(), std::make_pair(c.requestWidth, c.requestHeight))
            << c.gdkScale;
        int x = -1, y = -1, width = 0, height = 0;
        ASSERT_TRUE(
            Screen().Geometry(reinterpret_cast<XWindow>(scaled.widget), x, y, width, height));
        EXPECT_EQ(std::make_pair(width, height), std::make_pair(c.width, c.height)) << c.gdkScale;
    }
}

// suil's GTK 3 embedding reads the base size from the window's WM_NORMAL_HINTS and resizes the
// window to its allocation, both in GTK's pixels; at GDK_SCALE 2 those are twice the window's.
TEST_F(Lv2Ui, AtGdkScaleTheWindowNamesItsSizeInTheHostsPixelsAndKeepsItsOwn) {
    session.reset();
    setenv("GDK_SCALE", "2", 1);
    UiSession scaled(world, top, TIDEWELL_TEST_LV2_URI);
    unsetenv("GDK_SCALE");
    ASSERT_TRUE(scaled.IsOpen());
    const auto window = reinterpret_cast<XWindow>(scaled.widget);
    XSizeHints hints = {};
    long supplied = 0;
    ASSERT_NE(XGetWMNormalHints(Screen().Get(), window, &hints, &supplied), 0);
    EXPECT_NE(hints.flags & PBaseSize, 0);
    EXPECT_EQ(std::make_pair(hints.base_width, hints.base_height),
              std::make_pair(kEditorWidth, kEditorHeight));

    XResizeWindow(Screen().Get(), window, kEditorWidth, kEditorHeight); // as the embedding does
    XSync(Screen().Get(), False);
    int x = -1, y = -1, width = 0, height = 0;
    EXPECT_TRUE(scaled.IdleUntil([&] {
        return Screen().Geometry(window, x, y, width, height) && width == 2 * kEditorWidth;
    }));
    EXPECT_EQ(height, 2 * kEditorHeight);
}

} // namespace

} // namespace tidewell
