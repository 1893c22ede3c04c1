/*
 * Loads the built bundle as a host would and checks what it offers before a sound is processed:
 * factory and class descriptions, the class id bytes, reference counts, exported symbols, the
 * interfaces of the plug-in object and its editor view. The Factory and Module tests work on the
 * module that TidewellModule() shares across the process, so a factory reference one of them
 * leaves behind is seen by the next. The Instance tests take a component and controller from
 * PluginFixture, which creates them before the test body runs. Interface pointers from
 * queryInterface and views from createView carry a reference that the test itself has to release.
 */
#include "tests/vst3/PluginFixture.h"

#include "BuildSettings.h"
#include "tools/vst3host/Utf16Text.h"

#include "pluginterfaces/gui/iplugview.h"
#include "pluginterfaces/gui/iplugviewcontentscalesupport.h"
#include "pluginterfaces/vst/ivstmessage.h"

#include <dlfcn.h>

#include <cstring>

namespace Steinberg {
// The SDK's id files leave out the view interfaces; a host defines those it asks for.
DEF_CLASS_IID(IPlugViewContentScaleSupport)
} // namespace Steinberg

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace tidewell {

namespace {

// The class id bytes as the SDK lays them out on Linux: each of the four words most
// significant byte first.
std::vector<std::uint8_t> ExpectedClassId() {
    // The first two words are fixed here, while the last two come from the build settings, so a
    // changed maker or plug-in code moves this expectation along with the plug-in.
    const std::uint32_t words[4] = {0xF2AEE70D, 0x00DE4F4E,
                                    static_cast<std::uint32_t>(kTidewellMakerCode),
                                    static_cast<std::uint32_t>(kTidewellPluginCode)};
    std::vector<std::uint8_t> bytes;
    for (std::uint32_t word : words) {
        // Shifts of 24, 16, 8 and 0 turn 0xF2AEE70D into F2, AE, E7, 0D. The counter has to be
        // signed, since the loop ends by going below zero.
        for (int shift = 24; shift >= 0; shift -= 8) {
            bytes.push_back(static_cast<std::uint8_t>(word >> shift));
        }
    }
    return bytes;
}

// A TUID parameter decays to a pointer and loses its length, so the 16 is written out. Comparing
// the arrays directly would compare addresses; the vectors compare contents.
std::vector<std::uint8_t> Bytes(const TUID id) {
    return std::vector<std::uint8_t>(reinterpret_cast<const std::uint8_t*>(id),
                                     reinterpret_cast<const std::uint8_t*>(id) + 16);
}

// Returns null when the object refuses the interface. On success queryInterface has added a
// reference, which the caller must release. The object itself must not be null.
template <typename Interface>
Interface* Query(FUnknown* object) {
    void* result = nullptr;
    if (object->queryInterface(Interface::iid, &result) != kResultOk) {
        return nullptr;
    }
    return static_cast<Interface*>(result);
}

} // namespace

TEST(Factory, DescribesTheVendorAndUnicodeClassInfo) {
    PFactoryInfo info{};
    // The call is asserted because the fields below mean something only once the factory has
    // filled them.
    ASSERT_EQ(TidewellModule().Factory()->getFactoryInfo(&info), kResultOk);
    EXPECT_STREQ(info.vendor, "Quenmark");
    EXPECT_STREQ(info.url, kTidewellMakerUrl);
    EXPECT_STREQ(info.email, kTidewellMakerEmail);
    EXPECT_EQ(info.flags, 16);
}

TEST(Factory, OffersExactlyOneReverbClassInEveryForm) {
    IPluginFactory* factory = TidewellModule().Factory();
    ASSERT_EQ(factory->countClasses(), 1);
    PClassInfo info{};
    ASSERT_EQ(factory->getClassInfo(0, &info), kResultOk);
    EXPECT_STREQ(info.category, "Audio Module Class");
    EXPECT_STREQ(info.name, "Tidewell");
    EXPECT_EQ(info.cardinality, 0x7FFFFFFF);
    // With a count of 1, index 1 is the first past the end. The class id in info is compared again
    // further down, so this refused call must also leave it as it was.
    EXPECT_NE(factory->getClassInfo(1, &info), kResultOk);

    IPluginFactory2* factory2 = Query<IPluginFactory2>(factory);
    ASSERT_NE(factory2, nullptr);
    PClassInfo2 info2{};
    ASSERT_EQ(factory2->getClassInfo2(0, &info2), kResultOk);
    EXPECT_EQ(info2.classFlags, 2u);
    EXPECT_STREQ(info2.subCategories, "Fx|Reverb");
    // The vendor stands on the factory alone; the class entry leaves it empty, both here and in
    // the wide form below.
    EXPECT_STREQ(info2.vendor, "");
    EXPECT_STREQ(info2.version, kTidewellVersionText);
    EXPECT_STREQ(info2.sdkVersion, "VST 3.6.13");
    // The three class info calls must agree on the id, or a host that lists classes through one
    // form could not match them with another.
    EXPECT_EQ(Bytes(info2.cid), Bytes(info.cid));
    factory2->release();

    IPluginFactory3* factory3 = Query<IPluginFactory3>(factory);
    ASSERT_NE(factory3, nullptr);
    // This form holds name, vendor and versions as UTF-16, which needs converting before
    // comparison. The category and subcategories stay 8-bit text and are compared directly.
    PClassInfoW infoW{};
    ASSERT_EQ(factory3->getClassInfoUnicode(0, &infoW), kResultOk);
    EXPECT_EQ(Utf16ToUtf8(infoW.name), "Tidewell");
    EXPECT_EQ(Utf16ToUtf8(infoW.vendor), "");
    EXPECT_EQ(Utf16ToUtf8(infoW.version), kTidewellVersionText);
    EXPECT_EQ(Utf16ToUtf8(infoW.sdkVersion), "VST 3.6.13");
    EXPECT_STREQ(infoW.category, "Audio Module Class");
    EXPECT_STREQ(infoW.subCategories, "Fx|Reverb");
    EXPECT_EQ(infoW.classFlags, 2u);
    EXPECT_EQ(Bytes(infoW.cid), Bytes(info.cid));
    EXPECT_NE(factory3->getClassInfoUnicode(1, &infoW), kResultOk);
    factory3->release();
}

TEST(Factory, ClassIdIsTheFourWordsMostSignificantByteFirst) {
    PClassInfo info{};
    ASSERT_EQ(TidewellModule().Factory()->getClassInfo(0, &info), kResultOk);
    EXPECT_EQ(Bytes(info.cid), ExpectedClassId());
    // Literal bytes check the helper itself: without them, a wrong byte order in ExpectedClassId
    // would show up only as a disagreement with the plug-in. Just the first eight can be written
    // out, as the rest depend on the build settings.
    const std::vector<std::uint8_t> firstEight = {0xF2, 0xAE, 0xE7, 0x0D, 0x00, 0xDE, 0x4F, 0x4E};
    const std::vector<std::uint8_t> expected = ExpectedClassId();
    EXPECT_EQ(std::vector<std::uint8_t>(expected.begin(), expected.begin() + 8), firstEight);
}

TEST(Factory, EveryCallOfGetPluginFactoryAddsAReferenceToTheSameObject) {
    using GetFactory = IPluginFactory* (*)();
    // The entry point is looked up in the module that is already loaded, so the calls below reach
    // the same factory that TidewellModule() holds.
    auto get = reinterpret_cast<GetFactory>(dlsym(TidewellModule().Handle(), "GetPluginFactory"));
    ASSERT_NE(get, nullptr);
    IPluginFactory* first = get();
    IPluginFactory* second = get();
    EXPECT_EQ(first, TidewellModule().Factory());
    EXPECT_EQ(second, first);
    // The module holds one reference, the two calls two more.
    EXPECT_EQ(first->addRef(), 4u);
    // The addRef above made the fourth reference. These three releases give back that one and the
    // two from get, which leaves 1 for the module; one release more would take the factory away
    // from the tests that follow.
    EXPECT_EQ(first->release(), 3u);
    EXPECT_EQ(first->release(), 2u);
    EXPECT_EQ(second->release(), 1u);
}

TEST(Factory, RefusesUnknownClassesAndInterfaces) {
    IPluginFactory* factory = TidewellModule().Factory();
    PClassInfo info{};
    ASSERT_EQ(factory->getClassInfo(0, &info), kResultOk);
    // The pointer starts out non-null so that the null check below proves the factory cleared it,
    // not merely that it left it alone.
    void* object = &info;
    TUID unknown = {};
    EXPECT_EQ(factory->createInstance(unknown, IComponent::iid, &object), kNoInterface);
    EXPECT_EQ(object, nullptr);
    object = &info;
    // Here the class id is the real one and just the interface is wrong, so the refusal has to
    // come from the created object's side and not from the class lookup.
    EXPECT_EQ(factory->createInstance(info.cid, IPluginFactory::iid, &object), kNoInterface);
    EXPECT_EQ(object, nullptr);
}

TEST(Module, ExportsOnlyTheEntryPoints) {
    void* handle = TidewellModule().Handle();
    for (const char* name :
         {"GetPluginFactory", "InitDll", "ExitDll", "ModuleEntry", "ModuleExit"}) {
        EXPECT_NE(dlsym(handle, name), nullptr) << name;
    }
    // Internal classes of the core and of the SDK stay inside the module.
    for (const char* name : {"_ZNK9IPlugBase7LegalIOEii", "_ZN9Steinberg7FObject6addRefEv",
                             "_ZN9IPlugVST37processERN9Steinberg3Vst11ProcessDataE"}) {
        // These are mangled C++ names, which include the parameter types. If one of the signatures
        // changes, its name here must follow, because a symbol that no longer exists gives null
        // just like a hidden one.
        EXPECT_EQ(dlsym(handle, name), nullptr) << name;
    }
}

// Adds nothing to the fixture but its own test group name.
class Instance : public PluginFixture {};

TEST_F(Instance, OneObjectAnswersEveryInterfaceOfComponentAndController) {
    // Under multiple inheritance the component and controller pointers of one object may differ in
    // address, so they can't be compared directly. The rule for these interfaces is that asking
    // for FUnknown gives the same pointer whichever interface is asked, and that pointer stands
    // for the object.
    FUnknown* identity = Query<FUnknown>(Component());
    ASSERT_NE(identity, nullptr);
    FUnknown* fromController = Query<FUnknown>(Controller());
    EXPECT_EQ(fromController, identity);
    const FUID* interfaces[] = {&IComponent::iid,      &IAudioProcessor::iid,  &IPluginBase::iid,
                                &IEditController::iid, &IEditController2::iid, &IUnitInfo::iid};
    for (const FUID* iid : interfaces) {
        void* object = nullptr;
        ASSERT_EQ(identity->queryInterface(*iid, &object), kResultOk);
        FUnknown* answer = static_cast<FUnknown*>(object);
        FUnknown* back = Query<FUnknown>(answer);
        EXPECT_EQ(back, identity);
        // Both the interface and the way back to FUnknown added a reference, so each round of the
        // loop drops two.
        back->release();
        answer->release();
    }
    fromController->release();
    identity->release();
}

TEST_F(Instance, SecondInitializeIsRefusedAndRegistersNothingMore) {
    // The fixture's instance is already initialized. If this call registered things again, the
    // counts below would double to 20 parameters and 2 buses a side.
    EXPECT_EQ(Component()->initialize(nullptr), kResultFalse);
    EXPECT_EQ(Controller()->getParameterCount(), 10);
    EXPECT_EQ(Component()->getBusCount(kAudio, kInput), 1);
    EXPECT_EQ(Component()->getBusCount(kAudio, kOutput), 1);
}

TEST_F(Instance, TerminateAndInitializeRegisterEverythingAnew) {
    EXPECT_EQ(Component()->terminate(), kResultOk);
    EXPECT_EQ(Controller()->getParameterCount(), 0);
    EXPECT_EQ(Component()->getBusCount(kAudio, kOutput), 0);
    // Starting again from zero must give exactly the first counts, and it leaves the object
    // initialized, as the fixture handed it over.
    EXPECT_EQ(Component()->initialize(nullptr), kResultOk);
    EXPECT_EQ(Controller()->getParameterCount(), 10);
    EXPECT_EQ(Component()->getBusCount(kAudio, kOutput), 1);
}

TEST_F(Instance, ViewIsMadeOnlyForTheEditorNameAndEmbedsOnlyIntoItsPlatformType) {
    // The cast gives the list one element type, which a bare nullptr would prevent. The message
    // replaces the null name because streaming a null char pointer is undefined.
    for (const char* name : {"Editor", "editor1", static_cast<const char*>(nullptr)}) {
        EXPECT_EQ(Controller()->createView(name), nullptr) << (name ? name : "null");
    }
    IPlugView* view = Controller()->createView("editor");
    ASSERT_NE(view, nullptr);
    // The Linux bundle embeds into X11 windows only.
    EXPECT_EQ(view->isPlatformTypeSupported("X11EmbedWindowID"), kResultOk);
    // The type name must match in case and in full length: a different case or one extra character
    // is refused like another platform's type.
    for (const char* type : {"x11embedwindowid", "X11EmbedWindowID2", "HWND", "NSView"}) {
        EXPECT_EQ(view->isPlatformTypeSupported(type), kResultFalse) << type;
    }
    ViewRect rect;
    ASSERT_EQ(view->getSize(&rect), kResultOk) << "the size is known before attaching";
    EXPECT_EQ(rect.left, 0);
    EXPECT_EQ(rect.top, 0);
    EXPECT_EQ(rect.right, 665);
    EXPECT_EQ(rect.bottom, 260);
    EXPECT_EQ(view->canResize(), kResultFalse);
    EXPECT_EQ(view->checkSizeConstraint(&rect), kResultFalse);
    // Another platform type opens no window but reports success; removing then closes nothing.
    EXPECT_EQ(view->attached(nullptr, "NSView"), kResultOk);
    EXPECT_EQ(view->removed(), kResultOk);
    // createView handed over the sole reference, so a count of 0 shows that neither attaching nor
    // removing kept one.
    EXPECT_EQ(view->release(), 0u);
}

// A host frame that grants every size the view asks for and keeps the requests.
class RecordingFrame : public IPlugFrame {
public:
    // The out pointer is cleared even though the request is refused, as callers may look at it
    // without checking the result.
    tresult PLUGIN_API queryInterface(const TUID, void** obj) override {
        *obj = nullptr;
        return kNoInterface;
    }
    // The frame lives on the test's stack, so counting would have nothing to delete. It must
    // therefore outlive the view that holds a pointer to it.
    uint32 PLUGIN_API addRef() override { return 1; }
    uint32 PLUGIN_API release() override { return 1; }
    tresult PLUGIN_API resizeView(IPlugView* view, ViewRect* size) override {
        // The rectangle belongs to the caller and may change after the call, so a copy is kept.
        requests.push_back(*size);
        // Granting a request means calling onSize back on the view; without that a view waiting
        // for the host's answer would not learn its new size.
        return view->onSize(size);
    }
    std::vector<ViewRect> requests;
};

TEST_F(Instance, ContentScaleSizesTheViewAndAsksTheFrameForTheNewSize) {
    IPlugView* view = Controller()->createView("editor");
    ASSERT_NE(view, nullptr);
    RecordingFrame frame;
    ASSERT_EQ(view->setFrame(&frame), kResultOk);
    IPlugViewContentScaleSupport* scaling = nullptr;
    ASSERT_EQ(
        view->queryInterface(IPlugViewContentScaleSupport::iid, reinterpret_cast<void**>(&scaling)),
        kResultOk);
    ASSERT_NE(scaling, nullptr);
    // The rows run in order on one view, so a refused factor is expected to show the size of the
    // row before: 0.5 and 4.5 keep the 998 by 390 of factor 1.5. That width is 665 * 1.5 = 997.5
    // rounded up. Factors 1.0 and 4.0 are still taken.
    struct Case {
        float factor;
        tresult result;
        int width, height;
    } cases[] = {
        {2.0f, kResultTrue, 1330, 520},  {1.5f, kResultTrue, 998, 390},
        {0.5f, kResultFalse, 998, 390},  {4.5f, kResultFalse, 998, 390},
        {4.0f, kResultTrue, 2660, 1040}, {1.0f, kResultTrue, 665, 260},
    };
    size_t resizes = 0;
    for (const Case& c : cases) {
        EXPECT_EQ(scaling->setContentScaleFactor(c.factor), c.result) << c.factor;
        ViewRect rect;
        ASSERT_EQ(view->getSize(&rect), kResultOk);
        EXPECT_EQ(rect.getWidth(), c.width) << c.factor;
        EXPECT_EQ(rect.getHeight(), c.height) << c.factor;
        if (c.result == kResultTrue) {
            // The counter grows on accepted rows alone, so a request sent by a refused factor
            // would be found out at the next accepted row.
            ASSERT_EQ(frame.requests.size(), ++resizes) << "a changed size goes to the frame";
            EXPECT_EQ(frame.requests.back().getWidth(), c.width);
            EXPECT_EQ(frame.requests.back().getHeight(), c.height);
        }
    }
    // The last row already set 1.0. Repeating it succeeds, yet must not send the frame another
    // request.
    EXPECT_EQ(scaling->setContentScaleFactor(1.0f), kResultTrue);
    EXPECT_EQ(frame.requests.size(), resizes) << "the same factor again changes nothing";
    scaling->release();
    EXPECT_EQ(view->release(), 0u);
}

TEST_F(Instance, ReleasingEitherOfTwoViewsKeepsTheOtherUsable) {
    IPlugView* first = Controller()->createView("editor");
    IPlugView* second = Controller()->createView("editor");
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    // The first view is gone at this point, so the calls on the second show that it does not
    // depend on anything the first one owned.
    EXPECT_EQ(first->release(), 0u);
    ViewRect rect;
    EXPECT_EQ(second->getSize(&rect), kResultOk);
    EXPECT_EQ(second->release(), 0u);
}

} // namespace tidewell
