// The editor's pictures as the DLL carries them: resources of type "PNG" under the editor's ids,
// byte for byte the files of resources/img.

#include "tools/vst3host/Vst3Module.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace tidewell {

namespace {

struct Picture {
    int id;
    const char* file;
};

const Picture kPictures[] = {
    {101, "vol.png"},          {103, "pitch.png"},         {104, "onoff.png"},
    {105, "zeroonetwo.png"},   {106, "background.png"},    {107, "mono.png"},
    {108, "glyphs.png"},       {201, "vol@2x.png"},        {203, "pitch@2x.png"},
    {204, "onoff@2x.png"},     {205, "zeroonetwo@2x.png"}, {206, "background@2x.png"},
    {207, "mono@2x.png"},      {208, "glyphs@2x.png"},     {109, "tuning.png"},
    {110, "tuningbar.png"},    {111, "tuninglamp.png"},    {209, "tuning@2x.png"},
    {210, "tuningbar@2x.png"}, {211, "tuninglamp@2x.png"},
};

// Returns an empty vector when the file can't be opened, so a caller has to check the size before
// it trusts a comparison.
std::vector<unsigned char> ReadSourcePicture(const char* file) {
    std::ifstream in(std::string(TIDEWELL_SOURCE_ROOT) + "/resources/img/" + file,
                     std::ios::binary);
    return std::vector<unsigned char>(std::istreambuf_iterator<char>(in),
                                      std::istreambuf_iterator<char>());
}

// The DLL mapped for its data only: resources can be read without running any of its code.
class ResourceImage {
public:
    // Mapped as a data file, the handle serves the resource functions but not GetProcAddress. It
    // is null when loading fails, so each test asserts Module() before using it.
    ResourceImage()
        : module(::LoadLibraryExA(Vst3Module::BinaryPath(TIDEWELL_BUNDLE_PATH).c_str(), nullptr,
                                  LOAD_LIBRARY_AS_DATAFILE)) {}
    ~ResourceImage() {
        if (module != nullptr) {
            ::FreeLibrary(module);
        }
    }
    // A copy would free the same module handle a second time.
    ResourceImage(const ResourceImage&) = delete;
    ResourceImage& operator=(const ResourceImage&) = delete;

    HMODULE Module() const { return module; }

    // Empty when the resource is missing.
    std::vector<unsigned char> Bytes(int id, const char* type) const {
        HRSRC found = ::FindResourceA(module, MAKEINTRESOURCEA(id), type);
        if (found == nullptr) {
            return {};
        }
        HGLOBAL loaded = ::LoadResource(module, found);
        // The pointer leads into the mapped module and needs no unlocking. The bytes are copied
        // out below, so the result stays valid after the module is freed.
        const auto* bytes = static_cast<const unsigned char*>(::LockResource(loaded));
        const DWORD size = ::SizeofResource(module, found);
        if (bytes == nullptr) {
            return {};
        }
        return std::vector<unsigned char>(bytes, bytes + size);
    }

private:
    HMODULE module;
};

} // namespace

TEST(WindowsModuleResources, EveryPictureIsFoundByIdAndTypeWithTheFilesBytes) {
    ResourceImage image;
    ASSERT_NE(image.Module(), nullptr);
    for (const Picture& picture : kPictures) {
        const std::vector<unsigned char> expected = ReadSourcePicture(picture.file);
        // Stops at a missing or empty source file, which would otherwise equal the empty vector
        // that Bytes() gives for a missing resource.
        ASSERT_GT(expected.size(), 8u) << picture.file;
        EXPECT_EQ(image.Bytes(picture.id, "PNG"), expected) << picture.id << " " << picture.file;
    }
}

TEST(WindowsModuleResources, TypeNameMatchesWithoutRegardToCase) {
    ResourceImage image;
    ASSERT_NE(image.Module(), nullptr);
    EXPECT_EQ(image.Bytes(106, "png"), ReadSourcePicture("background.png"));
}

TEST(WindowsModuleResources, OtherIdsAndTypesFindNothing) {
    ResourceImage image;
    ASSERT_NE(image.Module(), nullptr);
    // 100 lies just below the first id and 112 just above the last plain one, while 102 and 202
    // are gaps inside the two ranges.
    for (int id : {100, 102, 112, 202}) {
        EXPECT_EQ(::FindResourceA(image.Module(), MAKEINTRESOURCEA(id), "PNG"), nullptr) << id;
    }
    EXPECT_EQ(::FindResourceA(image.Module(), MAKEINTRESOURCEA(101), "BMP"), nullptr);
    // Here the type is an integer id instead of a name, so a picture stored under the name "PNG"
    // must not answer to it.
    EXPECT_EQ(::FindResourceA(image.Module(), MAKEINTRESOURCEA(101), MAKEINTRESOURCEA(2)), nullptr);
}

} // namespace tidewell
