/*
 * Answers a host's questions about the module's single class and makes instances of it. The
 * product's description is copied once into fixed-size SDK structures, and the constructor derives
 * the UTF-16 form from the 8-bit one, so later queries are plain copies. The host gets the factory
 * from AcquirePluginFactory, reads the class id from it and passes that id to createInstance,
 * which calls the creation function. A single factory is shared through gFactory; one lock covers
 * finding it, making it and dropping references, while a separate lock serialises the making of
 * instances.
 */
#include "vst3/PluginFactory.h"

#include "vst3/IPlugVST3.h"
#include "vst3/ModuleClass.h"

#include "pluginterfaces/vst/ivstaudioprocessor.h"

#include <cstring>
#include <mutex>
#include <new>

using namespace Steinberg;

namespace tidewell {

namespace {

constexpr int32 kAnyNumberOfInstances = 0x7FFFFFFF;
constexpr uint32 kSimpleModeSupported = 2;

// A function-local static is constructed on first use, so the lock works however early a host
// calls in, and being outside the factory it outlives the object that release deletes.
std::mutex& FactoryLock() {
    static std::mutex lock;
    return lock;
}

// Holds no reference of its own: the references belong to the callers, and the pointer is cleared
// when the last one goes.
PluginFactory* gFactory = nullptr;

// Zero-filled, at most size - 1 characters, so every field stays terminated.
void CopyField(char8* field, int size, const char* text) {
    std::memset(field, 0, static_cast<size_t>(size));
    std::strncpy(field, text, static_cast<size_t>(size - 1));
}

// The size counts characters, not bytes: a field of 64 takes at most 63 and a terminator. Each
// byte becomes one UTF-16 unit.
void CopyField16(char16* field, int size, const char8* text) {
    std::memset(field, 0, static_cast<size_t>(size) * sizeof(char16));
    for (int i = 0; i < size - 1 && text[i] != '\0'; ++i) {
        // The step through unsigned char prevents sign extension where char is signed: the byte
        // 0xE9 becomes 0x00E9, not 0xFFE9.
        field[i] = static_cast<char16>(static_cast<unsigned char>(text[i]));
    }
}

PFactoryInfo MakeFactoryInfo(const ModuleClass& product) {
    PFactoryInfo filled;
    CopyField(filled.vendor, PFactoryInfo::kNameSize, product.vendor);
    CopyField(filled.url, PFactoryInfo::kURLSize, product.url);
    CopyField(filled.email, PFactoryInfo::kEmailSize, product.email);
    filled.flags = PFactoryInfo::kUnicode;
    return filled;
}

PClassInfo2 MakeClassInfo(const ModuleClass& product) {
    PClassInfo2 filled;
    const std::uint32_t* words = product.classIdWords;
    // INLINE_UID lays the four words out in the byte order the SDK uses on this platform, so the
    // id must not be copied from the words directly.
    const TUID cid = INLINE_UID(words[0], words[1], words[2], words[3]);
    std::memcpy(filled.cid, cid, sizeof(TUID));
    filled.cardinality = kAnyNumberOfInstances;
    CopyField(filled.category, PClassInfo::kCategorySize, product.category);
    CopyField(filled.name, PClassInfo::kNameSize, product.name);
    filled.classFlags = kSimpleModeSupported;
    CopyField(filled.subCategories, PClassInfo2::kSubCategoriesSize, product.subCategories);
    CopyField(filled.vendor, PClassInfo2::kVendorSize, "");
    CopyField(filled.version, PClassInfo2::kVersionSize, product.version);
    CopyField(filled.sdkVersion, PClassInfo2::kVersionSize, product.sdkVersion);
    return filled;
}

// Instances are made one at a time. Nothing thrown while building one leaves the module.
FUnknown* CreateProductEffect(void* /*context*/) {
    static std::mutex creationLock;
    std::lock_guard<std::mutex> lock(creationLock);
    try {
        IPlugVST3* effect = ProductModuleClass().create();
        // Naming one base settles which FUnknown is returned; an object with several interface
        // bases has more than one, and a direct conversion would be ambiguous.
        return effect == nullptr ? nullptr : static_cast<Vst::IAudioProcessor*>(effect);
    } catch (...) {
        return nullptr;
    }
}

} // namespace

PluginFactory::PluginFactory(const PFactoryInfo& info, const PClassInfo2& effectInfo,
                             CreateInstanceFunction create, void* context)
    : factoryInfo(info), classInfo(effectInfo), createFunction(create), createContext(context) {
    // The id, category and subcategories are 8-bit in both structures and are copied as they are;
    // the name, vendor and the two versions are widened.
    classInfoW = PClassInfoW();
    std::memcpy(classInfoW.cid, classInfo.cid, sizeof(TUID));
    classInfoW.cardinality = classInfo.cardinality;
    std::memcpy(classInfoW.category, classInfo.category, sizeof(classInfoW.category));
    CopyField16(classInfoW.name, PClassInfo::kNameSize, classInfo.name);
    classInfoW.classFlags = classInfo.classFlags;
    std::memcpy(classInfoW.subCategories, classInfo.subCategories,
                sizeof(classInfoW.subCategories));
    CopyField16(classInfoW.vendor, PClassInfoW::kVendorSize, classInfo.vendor);
    CopyField16(classInfoW.version, PClassInfoW::kVersionSize, classInfo.version);
    CopyField16(classInfoW.sdkVersion, PClassInfoW::kVersionSize, classInfo.sdkVersion);
}

PluginFactory::~PluginFactory() = default;

tresult PLUGIN_API PluginFactory::queryInterface(const TUID iid, void** obj) {
    if (obj == nullptr) {
        return kInvalidArgument;
    }
    if (FUnknownPrivate::iidEqual(iid, FUnknown::iid) ||
        FUnknownPrivate::iidEqual(iid, IPluginFactory::iid) ||
        FUnknownPrivate::iidEqual(iid, IPluginFactory2::iid) ||
        FUnknownPrivate::iidEqual(iid, IPluginFactory3::iid)) {
        // One pointer serves all four ids because the interfaces form a single inheritance chain.
        addRef();
        *obj = static_cast<IPluginFactory3*>(this);
        return kResultOk;
    }
    *obj = nullptr;
    return kNoInterface;
}

// Takes no lock, which lets AcquirePluginFactory call it while already holding the factory lock;
// that mutex is not recursive.
uint32 PLUGIN_API PluginFactory::addRef() {
    return static_cast<uint32>(++refCount);
}

uint32 PLUGIN_API PluginFactory::release() {
    // Held from the decrement to the delete. Otherwise AcquirePluginFactory could find gFactory
    // after the count had reached zero and hand out a factory about to be destroyed.
    std::lock_guard<std::mutex> lock(FactoryLock());
    const int32 remaining = --refCount;
    if (remaining == 0) {
        if (gFactory == this) {
            gFactory = nullptr;
        }
        delete this;
        return 0;
    }
    return static_cast<uint32>(remaining);
}

tresult PLUGIN_API PluginFactory::getFactoryInfo(PFactoryInfo* info) {
    if (info == nullptr) {
        return kInvalidArgument;
    }
    *info = factoryInfo;
    return kResultOk;
}

int32 PLUGIN_API PluginFactory::countClasses() {
    return 1;
}

tresult PLUGIN_API PluginFactory::getClassInfo(int32 index, PClassInfo* info) {
    if (info == nullptr || index != 0) {
        return kInvalidArgument;
    }
    // PClassInfo is the short form, so just the four fields it shares with PClassInfo2 are filled.
    std::memcpy(info->cid, classInfo.cid, sizeof(TUID));
    info->cardinality = classInfo.cardinality;
    std::memcpy(info->category, classInfo.category, sizeof(info->category));
    std::memcpy(info->name, classInfo.name, sizeof(info->name));
    return kResultOk;
}

tresult PLUGIN_API PluginFactory::getClassInfo2(int32 index, PClassInfo2* info) {
    if (info == nullptr || index != 0) {
        return kInvalidArgument;
    }
    *info = classInfo;
    return kResultOk;
}

tresult PLUGIN_API PluginFactory::getClassInfoUnicode(int32 index, PClassInfoW* info) {
    if (info == nullptr || index != 0) {
        return kInvalidArgument;
    }
    *info = classInfoW;
    return kResultOk;
}

tresult PLUGIN_API PluginFactory::createInstance(FIDString cid, FIDString iid, void** obj) {
    if (obj == nullptr) {
        return kInvalidArgument;
    }
    *obj = nullptr;
    // The id is sixteen raw bytes despite its string type and may contain zeros, so it is compared
    // with memcmp over its full length.
    if (cid == nullptr || iid == nullptr || std::memcmp(cid, classInfo.cid, sizeof(TUID)) != 0) {
        return kNoInterface;
    }
    FUnknown* instance = createFunction(createContext);
    if (instance == nullptr) {
        return kNoInterface;
    }
    const tresult result = instance->queryInterface(iid, obj);
    // Drops the reference that came from creation. After a successful query the caller's own
    // reference remains; after a refused one this lets the unused instance go.
    instance->release();
    if (result != kResultOk) {
        *obj = nullptr;
        return kNoInterface;
    }
    return kResultOk;
}

tresult PLUGIN_API PluginFactory::setHostContext(FUnknown* /*context*/) {
    return kNotImplemented;
}

IPluginFactory* AcquirePluginFactory() {
    std::lock_guard<std::mutex> lock(FactoryLock());
    if (gFactory != nullptr) {
        gFactory->addRef();
        return gFactory;
    }
    const ModuleClass& product = ProductModuleClass();
    // The count starts at 1, which is the first caller's reference, so no addRef follows. If the
    // allocation fails, gFactory stays null and the next call tries again.
    gFactory = new (std::nothrow) PluginFactory(MakeFactoryInfo(product), MakeClassInfo(product),
                                                CreateProductEffect, nullptr);
    return gFactory;
}

} // namespace tidewell
