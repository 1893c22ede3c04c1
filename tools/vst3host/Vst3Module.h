#pragma once

#include <memory>
#include <string>

#include "pluginterfaces/base/ipluginbase.h"

namespace tidewell {

// A loaded VST3 module: the shared library inside a ".vst3" bundle, entered through
// its entry function (ModuleEntry on Linux, InitDll on Windows) and asked for its factory,
// exactly as a host does.
// Every call runs on the host's main thread; no lock.
class Vst3Module {
public:
    // Loads <bundle>/Contents/<arch>-linux/<name>.so (<bundle>/Contents/x86_64-win/<name>.vst3
    // on Windows), where <name> is the bundle folder's name
    // without ".vst3". Returns null and a readable message in error on every failure.
    static std::unique_ptr<Vst3Module> Load(const std::string& bundlePath, std::string& error);

    // The path of the shared library inside a bundle (whether or not it exists).
    static std::string BinaryPath(const std::string& bundlePath);

    // Releases the factory, calls ModuleExit and closes the library. Every instance created
    // from the factory must have been released before.
    ~Vst3Module();

    Vst3Module(const Vst3Module&) = delete;
    Vst3Module& operator=(const Vst3Module&) = delete;

    // The factory, owned by this object (one reference held).
    Steinberg::IPluginFactory* Factory() const { return factory; }
    const std::string& BundlePath() const { return bundle; }
    // The dlopen handle, for looking up symbols.
    void* Handle() const { return handle; }

private:
    Vst3Module() = default;

    std::string bundle;
    void* handle = nullptr;
    bool entered = false;
    Steinberg::IPluginFactory* factory = nullptr;
};

} // namespace tidewell
