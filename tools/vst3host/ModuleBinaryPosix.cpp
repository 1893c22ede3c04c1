/*
 * Loads a VST3 module on POSIX systems through dlopen and runs its exported entry and exit
 * functions. A host calls Open, then Enter, and at the end Exit before Close, because Exit runs
 * code inside the library that Close may unmap. The path tests and folder names serve to find the
 * binary in its bundle.
 */
#include "tools/vst3host/ModuleBinary.h"

#include <dlfcn.h>
#include <sys/stat.h>

#include <cstring>

namespace tidewell {

namespace {

using ModuleEntryFunction = bool (*)(void*);
using ModuleExitFunction = bool (*)();

} // namespace

// Chosen by the host's own build target, since a process can load only libraries of its own
// architecture.
const char* ModuleBinary::ArchitectureFolder() {
#if defined(__x86_64__)
    return "x86_64-linux";
#elif defined(__aarch64__)
    return "aarch64-linux";
#elif defined(__i386__)
    return "i386-linux";
#else
    return "unknown-linux";
#endif
}

const char* ModuleBinary::Extension() {
    return ".so";
}

bool ModuleBinary::IsPathSeparator(char c) {
    return c == '/';
}

bool ModuleBinary::IsDirectory(const std::string& path) {
    struct stat info {};
    // stat follows symbolic links, so a link to a directory counts as one; a path that cannot be
    // examined gives false.
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool ModuleBinary::IsFile(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

void* ModuleBinary::Open(const std::string& path, std::string& error) {
    // RTLD_NOW makes unresolved symbols fail here rather than at a later call, and RTLD_LOCAL
    // keeps the module's symbols from resolving those of libraries loaded afterwards.
    void* handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        const char* reason = ::dlerror();
        // Assigning a null pointer to a std::string is undefined, hence the fallback text.
        error = reason != nullptr ? reason : "unknown error";
    }
    return handle;
}

void ModuleBinary::Close(void* handle) {
    ::dlclose(handle);
}

ModuleBinary::Function ModuleBinary::LookUp(void* handle, const char* name) {
    // dlsym hands out data pointers; the module's exports are functions.
    void* symbol = ::dlsym(handle, name);
    Function function = nullptr;
    static_assert(sizeof(function) == sizeof(symbol), "function and data pointers differ");
    std::memcpy(&function, &symbol, sizeof(function));
    return function;
}

const char* ModuleBinary::EntryName() {
    return "ModuleEntry";
}

bool ModuleBinary::Enter(void* handle) {
    auto entry = reinterpret_cast<ModuleEntryFunction>(LookUp(handle, "ModuleEntry"));
    return entry != nullptr && entry(handle);
}

void ModuleBinary::Exit(void* handle) {
    // A missing ModuleExit is passed over, and its answer is not used.
    if (auto exit = reinterpret_cast<ModuleExitFunction>(LookUp(handle, "ModuleExit"))) {
        exit();
    }
}

} // namespace tidewell
