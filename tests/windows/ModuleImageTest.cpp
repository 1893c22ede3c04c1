// What a Windows host sees of the DLL before calling into it: the bundle layout, the exported
// entry points and the DLLs it needs.

#include "tools/vst3host/Vst3Module.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <set>
#include <string>
#include <vector>

namespace tidewell {

namespace {

// DLL names compare without regard to case on Windows, so an import spelled KERNEL32.dll has to
// match the lower-case list. The lambda takes unsigned char because tolower is undefined for
// negative values.
std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// The DLL mapped as an image but not started: no DllMain runs, the headers are read in place.
class MappedImage {
public:
    // This flag still lays the sections out at their virtual addresses, which At() relies on. The
    // DLLs it imports are not loaded, so one that is absent can still be listed by name.
    explicit MappedImage(const std::string& path)
        : module(::LoadLibraryExA(path.c_str(), nullptr, DONT_RESOLVE_DLL_REFERENCES)) {}
    ~MappedImage() {
        if (module != nullptr) {
            ::FreeLibrary(module);
        }
    }
    // A copy would free the same module handle twice.
    MappedImage(const MappedImage&) = delete;
    MappedImage& operator=(const MappedImage&) = delete;

    bool Loaded() const { return module != nullptr; }

    std::vector<std::string> ExportNames() const {
        std::vector<std::string> names;
        const IMAGE_DATA_DIRECTORY& directory = Directory(IMAGE_DIRECTORY_ENTRY_EXPORT);
        // A zero size means the image has no such table, and its address must not be followed.
        if (directory.Size == 0) {
            return names;
        }
        const auto* exports = At<IMAGE_EXPORT_DIRECTORY>(directory.VirtualAddress);
        // Two steps lead to a name: this array holds offsets from the image base, and each offset
        // leads to a null-terminated string. Functions exported by ordinal alone have no entry
        // here.
        const auto* nameRvas = At<DWORD>(exports->AddressOfNames);
        for (DWORD i = 0; i < exports->NumberOfNames; ++i) {
            names.push_back(At<char>(nameRvas[i]));
        }
        return names;
    }

    std::vector<std::string> ImportedDlls() const {
        std::vector<std::string> dlls;
        const IMAGE_DATA_DIRECTORY& directory = Directory(IMAGE_DIRECTORY_ENTRY_IMPORT);
        if (directory.Size == 0) {
            return dlls;
        }
        // The import table carries no count; a zeroed descriptor ends it, so a zero Name stops the
        // loop. Delay-loaded DLLs are kept in another directory and are not listed.
        for (const auto* entry = At<IMAGE_IMPORT_DESCRIPTOR>(directory.VirtualAddress);
             entry->Name != 0; ++entry) {
            dlls.push_back(Lower(At<char>(entry->Name)));
        }
        return dlls;
    }

    WORD Machine() const { return Headers()->FileHeader.Machine; }
    WORD Characteristics() const { return Headers()->FileHeader.Characteristics; }

private:
    const IMAGE_NT_HEADERS64* Headers() const {
        const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(module);
        // e_lfanew is a file offset, but it also works as an offset from the base because the
        // headers are mapped at the very start of the image.
        return At<IMAGE_NT_HEADERS64>(static_cast<DWORD>(dos->e_lfanew));
    }
    const IMAGE_DATA_DIRECTORY& Directory(int index) const {
        return Headers()->OptionalHeader.DataDirectory[index];
    }
    template <typename T>
    const T* At(DWORD rva) const {
        // The module handle is the image's base address, so base 0x180000000 with rva 0x1000 gives
        // 0x180001000.
        return reinterpret_cast<const T*>(reinterpret_cast<const BYTE*>(module) + rva);
    }

    HMODULE module;
};

std::string ModulePath() {
    return Vst3Module::BinaryPath(TIDEWELL_BUNDLE_PATH);
}

} // namespace

TEST(WindowsModuleImage, BundleHoldsTheDllUnderTheWindowsArchitectureFolder) {
    EXPECT_EQ(ModulePath(),
              std::string(TIDEWELL_BUNDLE_PATH) + "/Contents/x86_64-win/Tidewell.vst3");
    MappedImage image(ModulePath());
    // Stops the test here on failure, because the header readers below dereference the module
    // without a null check.
    ASSERT_TRUE(image.Loaded()) << ModulePath();
    EXPECT_EQ(image.Machine(), IMAGE_FILE_MACHINE_AMD64);
    EXPECT_NE(image.Characteristics() & IMAGE_FILE_DLL, 0);
}

TEST(WindowsModuleImage, ExportsExactlyTheThreeEntryPoints) {
    MappedImage image(ModulePath());
    ASSERT_TRUE(image.Loaded());
    std::vector<std::string> names = image.ExportNames();
    // Sorting makes the comparison independent of table order. Comparing whole vectors then fails
    // on an extra export as well as on a missing one.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"ExitDll", "GetPluginFactory", "InitDll"}));
}

// Hosts load the DLL on machines without a compiler: the C, C++ and threads runtimes must be
// inside it, and every DLL it names must come with Windows itself.
TEST(WindowsModuleImage, NeedsOnlyTheSystemsOwnDlls) {
    const std::set<std::string> system = {
        "kernel32.dll", "user32.dll",   "gdi32.dll",  "comctl32.dll", "comdlg32.dll",
        "shell32.dll",  "wininet.dll",  "ole32.dll",  "msvcrt.dll",   "advapi32.dll",
        "shlwapi.dll",  "oleaut32.dll", "msimg32.dll"};
    MappedImage image(ModulePath());
    ASSERT_TRUE(image.Loaded());
    const std::vector<std::string> dlls = image.ImportedDlls();
    // With an empty list the loop below would pass without having checked anything.
    EXPECT_FALSE(dlls.empty());
    for (const std::string& dll : dlls) {
        EXPECT_TRUE(system.count(dll) == 1) << dll << " is not a system DLL";
    }
}

TEST(WindowsModuleImage, LoadingRunsInitDllAndGivesTheFactory) {
    std::string error;
    std::unique_ptr<Vst3Module> module = Vst3Module::Load(TIDEWELL_BUNDLE_PATH, error);
    // Must be an ASSERT: the lines below call through the pointer.
    ASSERT_NE(module, nullptr) << error;
    EXPECT_NE(module->Factory(), nullptr);
    EXPECT_EQ(module->Factory()->countClasses(), 1);
}

TEST(WindowsModuleImage, MissingBundleIsReportedNotLoaded) {
    std::string error;
    EXPECT_EQ(Vst3Module::Load(std::string(TIDEWELL_BUNDLE_PATH) + "-missing.vst3", error),
              nullptr);
    EXPECT_NE(error.find("no VST3 bundle"), std::string::npos) << error;
}

} // namespace tidewell
