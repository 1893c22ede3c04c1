/*
 * Loads a VST3 module on Windows through LoadLibrary and runs its InitDll and ExitDll exports. The
 * order is Open, Enter, Exit, Close: ExitDll lies in the library and must run while it is still
 * loaded. A failed load is turned into readable text by LastErrorText.
 */
#include "tools/vst3host/ModuleBinary.h"

#include <windows.h>

#include <cstring>

#include "pluginterfaces/base/fplatform.h"

namespace tidewell {

namespace {

using InitDllFunction = bool(PLUGIN_API*)();
using ExitDllFunction = bool(PLUGIN_API*)();

std::string LastErrorText() {
    // Read before anything else, since later system calls may replace the thread's last error.
    const DWORD code = ::GetLastError();
    char text[256] = {};
    // IGNORE_INSERTS leaves placeholders such as %1 as they are; no arguments are passed here that
    // could fill them.
    const DWORD length =
        ::FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code,
                         0, text, static_cast<DWORD>(sizeof(text)), nullptr);
    std::string message = length > 0 ? std::string(text, length) : std::string("error");
    // System messages usually end in a line break, which would split the host's own message. The
    // code is appended in any case, so a code without a text still reads "error (N)".
    while (!message.empty() && (message.back() == '\n' || message.back() == '\r')) {
        message.pop_back();
    }
    return message + " (" + std::to_string(code) + ")";
}

} // namespace

const char* ModuleBinary::ArchitectureFolder() {
    return "x86_64-win";
}

const char* ModuleBinary::Extension() {
    return ".vst3";
}

bool ModuleBinary::IsPathSeparator(char c) {
    // Windows accepts both separators in paths.
    return c == '/' || c == '\\';
}

bool ModuleBinary::IsDirectory(const std::string& path) {
    const DWORD attributes = ::GetFileAttributesA(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

bool ModuleBinary::IsFile(const std::string& path) {
    const DWORD attributes = ::GetFileAttributesA(path.c_str());
    // Anything that exists and is not a directory counts as a file. The first test is needed
    // because INVALID_FILE_ATTRIBUTES has all bits set and would otherwise read as a directory.
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

void* ModuleBinary::Open(const std::string& path, std::string& error) {
    HMODULE handle = ::LoadLibraryA(path.c_str());
    if (handle == nullptr) {
        error = LastErrorText();
    }
    return handle;
}

void ModuleBinary::Close(void* handle) {
    ::FreeLibrary(static_cast<HMODULE>(handle));
}

ModuleBinary::Function ModuleBinary::LookUp(void* handle, const char* name) {
    // GetProcAddress hands out a generic procedure pointer; the exports have their own types.
    FARPROC procedure = ::GetProcAddress(static_cast<HMODULE>(handle), name);
    Function function = nullptr;
    static_assert(sizeof(function) == sizeof(procedure), "procedure pointers differ");
    std::memcpy(&function, &procedure, sizeof(function));
    return function;
}

const char* ModuleBinary::EntryName() {
    return "InitDll";
}

bool ModuleBinary::Enter(void* handle) {
    auto initDll = reinterpret_cast<InitDllFunction>(LookUp(handle, "InitDll"));
    // InitDll takes no handle, unlike the Linux entry. A missing export and a false answer both
    // give false, so the caller cannot tell them apart.
    return initDll != nullptr && initDll();
}

void ModuleBinary::Exit(void* handle) {
    // The export is optional here: without it nothing is called, and its answer is not used.
    if (auto exitDll = reinterpret_cast<ExitDllFunction>(LookUp(handle, "ExitDll"))) {
        exitDll();
    }
}

} // namespace tidewell
