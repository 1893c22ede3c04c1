/*
 * Follows a picture from the resource table to the editor: lookup by id and type, the check of the
 * name's extension, PNG decoding, and the cache that shares decoded pixels. The fixture table
 * supplies sound and broken pictures; the last test reads the module's own. The cache behind
 * LoadImageStrip belongs to the module and outlives a single test, so what one test loads is still
 * there for the next.
 */
#include "EditorTestSupport.h"
#include "editor/IImageCache.h"
#include "editor/PngResourceLoader.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace tidewell {

namespace {

// The type is compared without regard to case, but it has to match: an id stored under another
// type is not found. A null module or entry gives null or 0.
TEST(ModuleResourcesTest, FindsByIdAndTypeLikeTheWindowsResourceFunctions) {
    const IResourceModule* module = FixtureModule();
    const IResourceEntry* png = FindModuleResource(module, 107, "PNG");
    ASSERT_NE(png, nullptr);
    EXPECT_EQ(FindModuleResource(module, 107, "png"), png);
    EXPECT_GT(SizeofModuleResource(module, png), 8u);
    EXPECT_NE(LockModuleResource(module, png), nullptr);

    EXPECT_EQ(FindModuleResource(module, 108, "PNG"), nullptr);
    EXPECT_EQ(FindModuleResource(module, 904, "PNG"), nullptr) << "stored as BMP";
    EXPECT_EQ(FindModuleResource(nullptr, 107, "PNG"), nullptr);
    EXPECT_EQ(SizeofModuleResource(module, nullptr), 0u);
    EXPECT_EQ(LockModuleResource(module, nullptr), nullptr);
}

TEST(ModuleResourcesTest, ExtensionIsTheTextAfterTheLastDot) {
    EXPECT_STREQ(ResourceNameExtension("resources/img/vol.png"), "png");
    EXPECT_STREQ(ResourceNameExtension("a.b.PNG"), "PNG");
    EXPECT_STREQ(ResourceNameExtension("xpng"), "png") << "no dot: all after the first character";
    EXPECT_STREQ(ResourceNameExtension(""), "");
}

struct LoadCase {
    int id;
    const char* name;
    bool loads;
    const char* why;
};

// Several conditions must hold together: the name ends in png in any case, the id exists under
// type PNG, and the bytes decode. Resource 107 is a good picture, yet it is refused under the name
// mono.bmp.
TEST(ModuleResourcesTest, LoadsOnlyPngNamedDecodableResources) {
    const LoadCase cases[] = {
        {107, "resources/img/mono.png", true, "the stereo strip"},
        {107, "RESOURCES/IMG/MONO.PNG", true, "the extension in capitals"},
        {107, "mono.Png", true, "mixed case"},
        {107, "resources/img/mono.bmp", false, "another extension"},
        {107, "resources/img/mono.png.txt", false, "only the last extension counts"},
        {107, "mono", false, "no extension"},
        {108, "missing.png", false, "no such resource"},
        {900, "short.png", false, "fewer than 8 bytes"},
        {901, "signature.png", false, "a wrong signature"},
        {902, "truncated.png", false, "a truncated picture"},
        {903, "damaged.png", false, "damaged image data"},
        {904, "bitmap.png", false, "a resource of another type"},
    };
    for (const LoadCase& c : cases) {
        // The loader returns a plain pointer that the caller must delete, hence the unique_ptr.
        std::unique_ptr<IPixelImage> image(LoadPngResource(FixtureModule(), c.id, c.name));
        EXPECT_EQ(image != nullptr, c.loads) << c.why;
    }
}

// The id alone finds the cached picture: the second load uses another name and still gets the same
// pixels.
TEST(ImageCacheTest, TwoLoadsOfOneIdSharePixels) {
    RecordingPlug plug;
    auto graphics = MakeOffscreen(&plug);
    const IBitmapInfo first = graphics->LoadImageStrip(101, "resources/img/vol.png", 101);
    const IBitmapInfo second = graphics->LoadImageStrip(101, "other/name.PNG", 101);
    // Needed before the comparison, since two failed loads would have equal null pointers as well.
    ASSERT_NE(first.pixels, nullptr);
    EXPECT_EQ(first.pixels, second.pixels);
    EXPECT_EQ(first.width, 64);
    EXPECT_EQ(first.height, 6464);
    EXPECT_EQ(first.frameCount, 101);
    EXPECT_FALSE(first.framesHorizontal);

    // A second editor of the module finds the same picture.
    auto other = MakeOffscreen(&plug);
    EXPECT_EQ(other->LoadImageStrip(101, "resources/img/vol.png", 101).pixels, first.pixels);
}

// Uses id 905, which no other test loads; any id already in the module's cache would be found
// there and the load could not fail.
TEST(ImageCacheTest, AFailedLoadIsTriedAgainAndKeptOnce) {
    RecordingPlug plug;
    auto graphics = MakeOffscreen(&plug);
    const IBitmapInfo bad = graphics->LoadImageStrip(905, "resources/img/mono.gif", 2);
    EXPECT_EQ(bad.pixels, nullptr);
    EXPECT_EQ(bad.width, 0);
    // The frame count asked for is returned even when there is no picture.
    EXPECT_EQ(bad.frameCount, 2);
    // Counted after the first failure, so whatever that one added is already included.
    const int entries = IImageCache::Module().NEntries();
    EXPECT_EQ(graphics->LoadImageStrip(905, "resources/img/mono.gif", 2).pixels, nullptr);
    EXPECT_EQ(IImageCache::Module().NEntries(), entries) << "repeated failures do not grow it";

    const IBitmapInfo good = graphics->LoadImageStrip(905, "resources/img/mono.png", 2);
    ASSERT_NE(good.pixels, nullptr);
    EXPECT_EQ(good.height, 128);
    EXPECT_EQ(graphics->LoadImageStrip(905, "resources/img/mono.png", 2).pixels, good.pixels);
    // One success adds a single entry, although it was asked for twice.
    EXPECT_EQ(IImageCache::Module().NEntries(), entries + 1);
}

// The cache takes over both images, so they are not deleted here. Find must pass over the null
// entry and return a, the first real image for id 5; b stays owned but is not found.
TEST(ImageCacheTest, LocalCacheOwnsAndFindsTheFirstImageOfAnId) {
    IImageCache cache;
    IPixelImage* a = IPixelImage::Create(1, 1);
    IPixelImage* b = IPixelImage::Create(1, 1);
    EXPECT_EQ(cache.Find(5), nullptr);
    cache.Append(5, nullptr);
    cache.Append(5, a);
    cache.Append(5, b);
    EXPECT_EQ(cache.Find(5), a);
    EXPECT_EQ(cache.Find(6), nullptr);
}

// The module's own pictures, as far as they exist in resources/img at build time.
TEST(ModuleResourcesTest, ModulePicturesDecodeAtTheirSizes) {
    struct Picture {
        int id, width, height;
    } pictures[] = {{101, 64, 6464}, {103, 64, 320},  {104, 64, 128},
                    {105, 64, 192},  {106, 927, 475}, {107, 64, 128}};
    int present = 0;
    for (const Picture& p : pictures) {
        // A picture that was not built in is passed over; one that is there must decode to its
        // listed size.
        if (FindModuleResource(ThisResourceModule(), p.id, "PNG") == nullptr) {
            continue;
        }
        ++present;
        // The name matters just for its extension; the id selects the picture.
        std::unique_ptr<IPixelImage> image(LoadPngResource(ThisResourceModule(), p.id, "a.png"));
        ASSERT_NE(image, nullptr) << "resource " << p.id;
        EXPECT_EQ(image->Width(), p.width) << "resource " << p.id;
        EXPECT_EQ(image->Height(), p.height) << "resource " << p.id;
    }
    // Reports a skip, because a pass would suggest that pictures had been checked.
    if (present == 0) {
        GTEST_SKIP() << "resources/img holds no pictures yet";
    }
}

} // namespace

} // namespace tidewell
