// Module loading as a Windows host does it: LoadLibrary, InitDll, GetPluginFactory; ExitDll and
// FreeLibrary on the way out. Built in place of Vst3Module.cpp for Windows.

#include "tools/vst3host/Vst3Module.h"

#include <windows.h>

#include <cstring>

namespace {

constexpr const char* kArchitectureFolder = "x86_64-win";

using InitDllFunction = bool(PLUGIN_API*)();
using ExitDllFunction = bool(PLUGIN_API*)();
using GetFactoryFunction = Steinberg::IPluginFactory*(PLUGIN_API*)();

bool IsSeparator(char c) {
    return c == '/' || c == '\\';
}

std::string WithoutTrailingSlashes(std::string path) {
    // The last remaining character is kept even if it is a separator, so a path of slashes alone
    // does not become empty.
    while (path.size() > 1 && IsSeparator(path.back())) {
        path.pop_back();
    }
    return path;
}

bool EndsWith(const std::string& text, const std::string& suffix) {
    return text.size() >= suffix.size() &&
           text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

bool IsDirectory(const std::string& path) {
    const DWORD attributes = ::GetFileAttributesA(path.c_str());
    // INVALID_FILE_ATTRIBUTES has every bit set, the directory bit included, so without the first
    // test a missing path would pass as a folder.
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

bool IsFile(const std::string& path) {
    const DWORD attributes = ::GetFileAttributesA(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

std::string LastErrorText() {
    // Read before anything else here, since later system calls can replace the thread's last
    // error.
    const DWORD code = ::GetLastError();
    char text[256] = {};
    // System messages may contain insert marks such as %1. No arguments are passed, so the flag
    // leaves those marks as plain text.
    const DWORD length =
        ::FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code,
                         0, text, static_cast<DWORD>(sizeof(text)), nullptr);
    // A length of zero means that no message was found; code 126 would then read "error (126)".
    std::string message = length > 0 ? std::string(text, length) : std::string("error");
    // System messages usually end in a line break, which would push the code onto a line of its
    // own.
    while (!message.empty() && (message.back() == '\n' || message.back() == '\r')) {
        message.pop_back();
    }
    return message + " (" + std::to_string(code) + ")";
}

// GetProcAddress hands out a generic procedure pointer; the entry points have their own types.
template <typename Function>
Function LookUp(void* handle, const char* name) {
    // A missing export gives a null procedure, which the copy below carries over as a null
    // function, so callers test the result before calling it.
    FARPROC procedure = ::GetProcAddress(static_cast<HMODULE>(handle), name);
    Function function = nullptr;
    static_assert(sizeof(function) == sizeof(procedure), "procedure pointers differ");
    std::memcpy(&function, &procedure, sizeof(function));
    return function;
}

} // namespace

std::string Vst3Module::BinaryPath(const std::string& bundlePath) {
    const std::string bundle = WithoutTrailingSlashes(bundlePath);
    // Both separators are accepted, and a path with neither is itself the name. "C:\P\Foo.vst3"
    // leads to "C:\P\Foo.vst3/Contents/x86_64-win/Foo.vst3".
    const size_t slash = bundle.find_last_of("/\\");
    std::string name = slash == std::string::npos ? bundle : bundle.substr(slash + 1);
    if (EndsWith(name, ".vst3")) {
        name.resize(name.size() - 5);
    }
    return bundle + "/Contents/" + kArchitectureFolder + "/" + name + ".vst3";
}

std::unique_ptr<Vst3Module> Vst3Module::Load(const std::string& bundlePath, std::string& error) {
    const std::string bundle = WithoutTrailingSlashes(bundlePath);
    if (!EndsWith(bundle, ".vst3")) {
        error = "'" + bundlePath + "' is not a VST3 bundle (the folder name must end in .vst3)";
        return nullptr;
    }
    // The binary inside a bundle has the same suffix as the folder, so a lone file "Foo.vst3"
    // passes the name test and is turned away here.
    if (!IsDirectory(bundle)) {
        error = "no VST3 bundle at '" + bundlePath + "' (no such folder)";
        return nullptr;
    }
    const std::string binary = BinaryPath(bundle);
    if (!IsFile(binary)) {
        error = "the bundle '" + bundlePath + "' has no module binary at '" + binary + "'";
        return nullptr;
    }

    // Created before the library is loaded, so that each failure below unloads it through the
    // destructor.
    std::unique_ptr<Vst3Module> module(new Vst3Module());
    module->bundle = bundle;
    module->handle = ::LoadLibraryA(binary.c_str());
    if (module->handle == nullptr) {
        error = "cannot load '" + binary + "': " + LastErrorText();
        return nullptr;
    }

    auto initDll = LookUp<InitDllFunction>(module->handle, "InitDll");
    if (initDll == nullptr) {
        error = "'" + binary + "' does not export InitDll";
        return nullptr;
    }
    // The library's own setup must succeed before its factory is requested.
    if (!initDll()) {
        error = "InitDll of '" + binary + "' failed";
        return nullptr;
    }
    // From here on the destructor owes the library an ExitDll call; the returns above leave
    // without one.
    module->entered = true;

    auto getFactory = LookUp<GetFactoryFunction>(module->handle, "GetPluginFactory");
    if (getFactory == nullptr) {
        error = "'" + binary + "' does not export GetPluginFactory";
        return nullptr;
    }
    // The returned reference belongs to the module, and the destructor releases it.
    module->factory = getFactory();
    if (module->factory == nullptr) {
        error = "GetPluginFactory of '" + binary + "' returned no factory";
        return nullptr;
    }
    return module;
}

Vst3Module::~Vst3Module() {
    // Teardown reverses Load: the factory and ExitDll are both code in the library, so FreeLibrary
    // has to come after them.
    if (factory != nullptr) {
        factory->release();
        factory = nullptr;
    }
    if (entered) {
        // Load does not demand this export, so a library without it is simply unloaded.
        auto exitDll = LookUp<ExitDllFunction>(handle, "ExitDll");
        if (exitDll != nullptr) {
            exitDll();
        }
    }
    if (handle != nullptr) {
        ::FreeLibrary(static_cast<HMODULE>(handle));
    }
}
