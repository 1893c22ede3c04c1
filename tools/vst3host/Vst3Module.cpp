#include "tools/vst3host/Vst3Module.h"

#include <dlfcn.h>
#include <sys/stat.h>

#include <cstring>

namespace {

#if defined(__x86_64__)
constexpr const char* kArchitectureFolder = "x86_64-linux";
#elif defined(__aarch64__)
constexpr const char* kArchitectureFolder = "aarch64-linux";
#elif defined(__i386__)
constexpr const char* kArchitectureFolder = "i386-linux";
#else
constexpr const char* kArchitectureFolder = "unknown-linux";
#endif

using ModuleEntryFunction = bool (*)(void*);
using ModuleExitFunction = bool (*)();
using GetFactoryFunction = Steinberg::IPluginFactory* (*)();

std::string WithoutTrailingSlashes(std::string path) {
    while (path.size() > 1 && path.back() == '/') {
        path.pop_back();
    }
    return path;
}

bool EndsWith(const std::string& text, const std::string& suffix) {
    return text.size() >= suffix.size() &&
           text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

bool IsDirectory(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool IsFile(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

// dlsym hands out data pointers; the module's entry points are functions.
template <typename Function>
Function LookUp(void* handle, const char* name) {
    void* symbol = ::dlsym(handle, name);
    Function function = nullptr;
    static_assert(sizeof(function) == sizeof(symbol), "function and data pointers differ");
    std::memcpy(&function, &symbol, sizeof(function));
    return function;
}

} // namespace

std::string Vst3Module::BinaryPath(const std::string& bundlePath) {
    const std::string bundle = WithoutTrailingSlashes(bundlePath);
    const size_t slash = bundle.find_last_of('/');
    std::string name = slash == std::string::npos ? bundle : bundle.substr(slash + 1);
    if (EndsWith(name, ".vst3")) {
        name.resize(name.size() - 5);
    }
    return bundle + "/Contents/" + kArchitectureFolder + "/" + name + ".so";
}

std::unique_ptr<Vst3Module> Vst3Module::Load(const std::string& bundlePath, std::string& error) {
    const std::string bundle = WithoutTrailingSlashes(bundlePath);
    if (!EndsWith(bundle, ".vst3")) {
        error = "'" + bundlePath + "' is not a VST3 bundle (the folder name must end in .vst3)";
        return nullptr;
    }
    if (!IsDirectory(bundle)) {
        error = "no VST3 bundle at '" + bundlePath + "' (no such folder)";
        return nullptr;
    }
    const std::string binary = BinaryPath(bundle);
    if (!IsFile(binary)) {
        error = "the bundle '" + bundlePath + "' has no module binary at '" + binary + "'";
        return nullptr;
    }

    std::unique_ptr<Vst3Module> module(new Vst3Module());
    module->bundle = bundle;
    module->handle = ::dlopen(binary.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (module->handle == nullptr) {
        const char* reason = ::dlerror();
        error = "cannot load '" + binary + "': " + (reason != nullptr ? reason : "unknown error");
        return nullptr;
    }

    auto moduleEntry = LookUp<ModuleEntryFunction>(module->handle, "ModuleEntry");
    if (moduleEntry == nullptr) {
        error = "'" + binary + "' does not export ModuleEntry";
        return nullptr;
    }
    if (!moduleEntry(module->handle)) {
        error = "ModuleEntry of '" + binary + "' failed";
        return nullptr;
    }
    module->entered = true;

    auto getFactory = LookUp<GetFactoryFunction>(module->handle, "GetPluginFactory");
    if (getFactory == nullptr) {
        error = "'" + binary + "' does not export GetPluginFactory";
        return nullptr;
    }
    module->factory = getFactory();
    if (module->factory == nullptr) {
        error = "GetPluginFactory of '" + binary + "' returned no factory";
        return nullptr;
    }
    return module;
}

Vst3Module::~Vst3Module() {
    if (factory != nullptr) {
        factory->release();
        factory = nullptr;
    }
    if (entered) {
        auto moduleExit = LookUp<ModuleExitFunction>(handle, "ModuleExit");
        if (moduleExit != nullptr) {
            moduleExit();
        }
    }
    if (handle != nullptr) {
        ::dlclose(handle);
    }
}
