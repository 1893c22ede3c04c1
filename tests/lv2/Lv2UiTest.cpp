// The bundle's editor as an LV2 X11 UI, embedded by a small host into a window of its own under
// Xvfb and driven only by idle calls: it shows the pixels of the VST3 bundle's picture of its
// editor, follows the host's port values, and a drag writes the control port.
#include "editor/PngDecoder.h"
#include "tests/lv2/Lv2TestHost.h"
#include "tests/x11/X11TestHost.h"

#include <gtest/gtest.h>
#include <lv2/atom/atom.h>
#include <lv2/options/options.h>
#include <lv2/ui/ui.h>

#include <dlfcn.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <thread>
#include <utility>
#include <vector>

namespace tidewell {

namespace {

constexpr int kEditorWidth = 665;
constexpr int kEditorHeight = 140;
constexpr int kMixKnobX = 532;
constexpr int kMixKnobY = 52;

TestDisplay& Screen() {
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
    if (image == nullptr) {
        return picture;
    }
    picture.width = image->Width();
    picture.height = image->Height();
    for (int y = 0; y < picture.height; ++y) {
        for (int x = 0; x < picture.width; ++x) {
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
        const LV2_Feature parentFeature = {LV2_UI__parent, reinterpret_cast<void*>(parent)};
        const LV2_Feature resizeFeature = {LV2_UI__resize, &resize};
        options[0] = {LV2_OPTIONS_INSTANCE,
                      0,
                      world.Urid(LV2_UI__scaleFactor),
                      sizeof(float),
                      world.Urid(LV2_ATOM__Float),
                      &scaleFactor};
        const LV2_Feature optionsFeature = {LV2_OPTIONS__options, options};
        const LV2_Feature* features[] = {&parentFeature, &resizeFeature, world.Features()[0],
                                         scale > 0.0f ? &optionsFeature : nullptr, nullptr};
        handle = descriptor->instantiate(descriptor, pluginUri, TIDEWELL_TEST_LV2_BUNDLE, Write,
                                         this, &widget, features);
        idle = static_cast<const LV2UI_Idle_Interface*>(
            descriptor->extension_data(LV2_UI__idleInterface));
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
    void SetPort(uint32_t port, float value) {
        descriptor->port_event(handle, port, sizeof value, 0, &value);
    }
    // Idle calls every few milliseconds until done() holds (10 s at most).
    bool IdleUntil(const std::function<bool()>& done) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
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

private:
    static void Write(LV2UI_Controller self, uint32_t port, uint32_t size, uint32_t protocol,
                      const void* buffer) {
        if (size == sizeof(float) && protocol == 0) {
            static_cast<UiSession*>(self)->writes.emplace_back(port,
                                                               *static_cast<const float*>(buffer));
        }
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
    LV2UI_Resize resize{};
    float scaleFactor;
    LV2_Options_Option options[2] = {};
};

class Lv2Ui : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(Screen().IsOpen()) << "no display: run under Xvfb (DISPLAY unset or dead)";
        ASSERT_NE(world.Plugin(), nullptr);
        ASSERT_EQ(snapshot.width, kEditorWidth) << TIDEWELL_BUNDLE_SNAPSHOT;
        top = Screen().CreateTopLevel(0, 0, kEditorWidth + 40, kEditorHeight + 40);
        session = std::make_unique<UiSession>(world, top, TIDEWELL_TEST_LV2_URI);
        ASSERT_TRUE(session->IsOpen());
    }
    void TearDown() override {
        session.reset();
        Screen().DestroyWindow(top);
    }

    ScreenPicture Shown() const {
        return Screen().Read(Screen().Root(), 0, 0, kEditorWidth, kEditorHeight);
    }
    bool Shows(const ScreenPicture& picture) const { return Shown().pixels == picture.pixels; }
    // 20 pixels up on the Mix knob, geared 4: 20 / 256 of the range.
    static void DragMix() {
        Screen().MoveTo(kMixKnobX, kMixKnobY);
        Screen().Press(1);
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
    EXPECT_EQ(reinterpret_cast<XWindow>(session->widget), children[0]);
    ASSERT_EQ(session->sizes.size(), 1u);
    EXPECT_EQ(session->sizes[0], std::make_pair(kEditorWidth, kEditorHeight));
    EXPECT_TRUE(session->IdleUntil([&] { return Shows(snapshot); }));
    EXPECT_TRUE(session->writes.empty()) << "showing writes no port";
}

TEST_F(Lv2Ui, TheHostsScaleFactorSizesTheWindowAndTheResizeRequest) {
    session.reset();
    UiSession scaled(world, top, TIDEWELL_TEST_LV2_URI, 2.0f);
    ASSERT_TRUE(scaled.IsOpen());
    ASSERT_FALSE(scaled.sizes.empty());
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
    session.reset();
    Lv2TestWorld mono{TIDEWELL_TEST_LV2_BUNDLE, TIDEWELL_TEST_LV2_MONO_URI};
    ASSERT_NE(mono.Plugin(), nullptr);
    EXPECT_FALSE(UiSession(mono, top, "https://quenmark.example/no-such-plugin").IsOpen());

    UiSession monoSession(mono, top, TIDEWELL_TEST_LV2_MONO_URI);
    ASSERT_TRUE(monoSession.IsOpen());
    const uint32_t mix = static_cast<uint32_t>(mono.PortNamed("Mix"));
    ASSERT_NE(static_cast<int>(mix), world.PortNamed("Mix")) << "one input port fewer";
    ASSERT_TRUE(monoSession.IdleUntil([&] { return Shows(snapshot); }));
    DragMix();
    ASSERT_TRUE(monoSession.IdleUntil([&] { return !monoSession.writes.empty(); }));
    EXPECT_EQ(monoSession.writes.back().first, mix);
}

} // namespace

} // namespace tidewell
