// The resources hosts read from the bundle without loading the module, on each platform: the
// module info and the editor's snapshot, both named by the class id's text.
#include "tests/vst3/PluginFixture.h"

#include "BuildSettings.h"

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

using namespace Steinberg;

namespace tidewell {

namespace {

std::string ReadFile(const std::string& path) {
    // Binary mode keeps the bytes as they are stored, which the picture's signature with its \r\n
    // needs on platforms that translate line ends. A file that cannot be opened gives an empty
    // string, so callers check the size before they look at the content.
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), {});
}

// Reads the four bytes from at on, most significant first, the order PNG uses for its integers.
// The bytes 00 00 02 99 (hex) give 2 * 256 + 153 = 665. The caller makes sure that at + 4 does not
// pass the end.
std::uint32_t BigEndian32(const std::string& bytes, size_t at) {
    std::uint32_t value = 0;
    for (size_t i = 0; i < 4; ++i) {
        // Without the cast, a byte from 0x80 up would be negative where char is signed, and its
        // sign bits would overwrite the bytes already shifted in.
        value = value << 8 | static_cast<unsigned char>(bytes[at + i]);
    }
    return value;
}

// The factory's class id as hosts write it (the SDK's text form of the platform's bytes).
std::string ClassIdText() {
    PClassInfo info{};
    // EXPECT, not ASSERT: a fatal assertion returns without a value, which a function returning a
    // string cannot do.
    EXPECT_EQ(TidewellModule().Factory()->getClassInfo(0, &info), kResultOk);
    char text[33] = {};
    FUID::fromTUID(info.cid).toString(text);
    return text;
}

const std::string kResources = std::string(TIDEWELL_BUNDLE_PATH) + "/Contents/Resources";

} // namespace

TEST(BundleResources, ClassIdTextIsTheSameOnEveryPlatformAndNamesTheClass) {
    const std::string text = ClassIdText();
    // Eight hex digits and the terminator each; %08X keeps leading zeros, so the whole text stays
    // at 16 + 8 + 8 = 32 digits.
    char maker[9], plugin[9];
    std::snprintf(maker, sizeof(maker), "%08X", static_cast<unsigned>(kTidewellMakerCode));
    std::snprintf(plugin, sizeof(plugin), "%08X", static_cast<unsigned>(kTidewellPluginCode));
    EXPECT_EQ(text, std::string("F2AEE70D00DE4F4E") + maker + plugin);
    // The way back: the text must parse to the same bytes the factory reports, not just look
    // right.
    FUID parsed;
    ASSERT_TRUE(parsed.fromString(text.c_str()));
    PClassInfo info{};
    ASSERT_EQ(TidewellModule().Factory()->getClassInfo(0, &info), kResultOk);
    EXPECT_TRUE(parsed == FUID::fromTUID(info.cid)) << "a host reading the text finds the class";
}

TEST(BundleResources, ModuleInfoDescribesTheSameFactoryAndClass) {
    const std::string json = ReadFile(kResources + "/moduleinfo.json");
    ASSERT_FALSE(json.empty());
    const std::string cid = ClassIdText();
    // Each entry is searched for as plain text, so the spacing after the colon counts, while order
    // and nesting are not checked. The class id appears twice: as the class's own id and in the
    // snapshot's file name.
    const std::string expectations[] = {"\"Name\": \"Tidewell\"",
                                        "\"Version\": \"" + std::string(kTidewellVersionText) +
                                            "\"",
                                        "\"Vendor\": \"Quenmark\"",
                                        "\"URL\": \"" + std::string(kTidewellMakerUrl) + "\"",
                                        "\"E-Mail\": \"" + std::string(kTidewellMakerEmail) + "\"",
                                        "\"Unicode\": true",
                                        "\"CID\": \"" + cid + "\"",
                                        "\"Category\": \"Audio Module Class\"",
                                        "\"SDKVersion\": \"VST 3.6.13\"",
                                        "\"Class Flags\": 2",
                                        "\"Cardinality\": 2147483647",
                                        "\"Path\": \"Snapshots/" + cid + "_snapshot.png\""};
    for (const std::string& expected : expectations) {
        EXPECT_NE(json.find(expected), std::string::npos) << expected;
    }
}

TEST(BundleResources, SnapshotIsTheEditorSizedPictureTheModuleInfoNames) {
    const std::string png = ReadFile(kResources + "/Snapshots/" + ClassIdText() + "_snapshot.png");
    // The 8-byte signature, the first chunk's length and type, then width and height end at byte
    // 24. This must be fatal, because the reads below index the string unchecked.
    ASSERT_GE(png.size(), 24u) << "no snapshot";
    EXPECT_EQ(png.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
    EXPECT_EQ(png.substr(12, 4), "IHDR");
    EXPECT_EQ(BigEndian32(png, 16), 665u);
    EXPECT_EQ(BigEndian32(png, 20), 260u);
}

} // namespace tidewell
