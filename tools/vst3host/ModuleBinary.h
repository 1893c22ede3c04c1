#pragma once

#include <string>

namespace tidewell {

// The platform's part of loading a VST3 module binary: where it lies in a bundle, opening and
// closing it, finding its exported functions, and the entry and exit calls a host makes.
// Host's main thread; no lock.
struct ModuleBinary {
    // "x86_64-linux", "x86_64-win", ...: the folder under Contents/ holding the binary.
    static const char* ArchitectureFolder();
    // ".so" or ".vst3": the binary's file-name ending.
    static const char* Extension();
    static bool IsPathSeparator(char c);
    static bool IsDirectory(const std::string& path);
    static bool IsFile(const std::string& path);

    // Null with a readable reason in error when the library does not load.
    static void* Open(const std::string& path, std::string& error);
    static void Close(void* handle);

    using Function = void (*)();
    // Null when the library exports no such function.
    static Function LookUp(void* handle, const char* name);

    // The module's entry (ModuleEntry with the handle on Linux, InitDll on Windows) and its
    // counterpart; EntryName names the export, for messages. Enter is false when the export
    // is missing or answers false.
    static const char* EntryName();
    static bool Enter(void* handle);
    static void Exit(void* handle);
};

} // namespace tidewell
