/*
 * Turns a bundle path into a running module in fixed steps: check the paths, open the library,
 * call its entry function, then ask for the factory. ModuleBinary supplies the platform-dependent
 * parts. The module object exists before the library is opened and records each completed step in
 * its fields, so an early return destroys it and the destructor undoes just what was done.
 */
#include "tools/vst3host/Vst3Module.h"

#include "tools/vst3host/ModuleBinary.h"

namespace tidewell {

namespace {

using GetFactoryFunction = Steinberg::IPluginFactory*(PLUGIN_API*)();

std::string WithoutTrailingSeparators(std::string path) {
    // Stopping at one character keeps the root path "/" from becoming empty.
    while (path.size() > 1 && ModuleBinary::IsPathSeparator(path.back())) {
        path.pop_back();
    }
    return path;
}

bool EndsWith(const std::string& text, const std::string& suffix) {
    return text.size() >= suffix.size() &&
           text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

} // namespace

// For "/a/Foo.vst3/" the name is "Foo", and the result is "/a/Foo.vst3/Contents/", the
// architecture folder, "/Foo" and the extension.
std::string Vst3Module::BinaryPath(const std::string& bundlePath) {
    const std::string bundle = WithoutTrailingSeparators(bundlePath);
    size_t nameStart = bundle.size();
    while (nameStart > 0 && !ModuleBinary::IsPathSeparator(bundle[nameStart - 1])) {
        --nameStart;
    }
    std::string name = bundle.substr(nameStart);
    if (EndsWith(name, ".vst3")) {
        name.resize(name.size() - 5);
    }
    return bundle + "/Contents/" + ModuleBinary::ArchitectureFolder() + "/" + name +
           ModuleBinary::Extension();
}

std::unique_ptr<Vst3Module> Vst3Module::Load(const std::string& bundlePath, std::string& error) {
    // Separators go first, because "Foo.vst3/" would fail the suffix test below.
    const std::string bundle = WithoutTrailingSeparators(bundlePath);
    if (!EndsWith(bundle, ".vst3")) {
        error = "'" + bundlePath + "' is not a VST3 bundle (the folder name must end in .vst3)";
        return nullptr;
    }
    if (!ModuleBinary::IsDirectory(bundle)) {
        error = "no VST3 bundle at '" + bundlePath + "' (no such folder)";
        return nullptr;
    }
    const std::string binary = BinaryPath(bundle);
    if (!ModuleBinary::IsFile(binary)) {
        error = "the bundle '" + bundlePath + "' has no module binary at '" + binary + "'";
        return nullptr;
    }

    std::unique_ptr<Vst3Module> module(new Vst3Module());
    module->bundle = bundle;
    std::string reason;
    module->handle = ModuleBinary::Open(binary, reason);
    if (module->handle == nullptr) {
        error = "cannot load '" + binary + "': " + reason;
        return nullptr;
    }

    const char* entry = ModuleBinary::EntryName();
    // Looking the entry up before calling it gives a missing export its own message, apart from an
    // entry that ran and failed.
    if (ModuleBinary::LookUp(module->handle, entry) == nullptr) {
        error = "'" + binary + "' does not export " + entry;
        return nullptr;
    }
    if (!ModuleBinary::Enter(module->handle)) {
        error = std::string(entry) + " of '" + binary + "' failed";
        return nullptr;
    }
    // Set only after a successful entry, so a failed one is not paired with an exit call.
    module->entered = true;

    auto getFactory = reinterpret_cast<GetFactoryFunction>(
        ModuleBinary::LookUp(module->handle, "GetPluginFactory"));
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

// The factory's code lives in the library, so its reference is dropped before the module is
// exited, and the library is closed last.
Vst3Module::~Vst3Module() {
    if (factory != nullptr) {
        factory->release();
        factory = nullptr;
    }
    if (entered) {
        ModuleBinary::Exit(handle);
    }
    if (handle != nullptr) {
        ModuleBinary::Close(handle);
    }
}

} // namespace tidewell
