// Runs the built tidewell-snapshot and checks the pictures it draws.
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "TempFolder.h"
#include "ToolRunner.h"
#include "editor/PngDecoder.h"

namespace tidewell {

namespace {

std::unique_ptr<IPixelImage> ReadPng(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    const std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(file)),
                                           std::istreambuf_iterator<char>());
    return std::unique_ptr<IPixelImage>(DecodePngFromMemory(bytes.data(), bytes.size()));
}

// Whether two pictures of the same size differ inside and outside a rectangle.
struct Difference {
    bool inside = false;
    bool outside = false;
};

Difference Compare(const IPixelImage& a, const IPixelImage& b, int left, int top, int right,
                   int bottom) {
    Difference d;
    for (int y = 0; y < a.Height(); ++y) {
        for (int x = 0; x < a.Width(); ++x) {
            if (a.Pixel(x, y) != b.Pixel(x, y)) {
                const bool in = x >= left && x < right && y >= top && y < bottom;
                (in ? d.inside : d.outside) = true;
            }
        }
    }
    return d;
}

TEST(SnapshotTool, DrawsTheEditorAtItsDefaultsAsTheBundleShowsIt) {
    TempFolder folder;
    const std::string path = folder / "defaults.png";
    const ToolResult result = RunTool(TIDEWELL_SNAPSHOT_BINARY, {path}, folder.Path());
    ASSERT_EQ(result.exitCode, 0) << result.err;
    const auto picture = ReadPng(path);
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->Width(), 665);
    EXPECT_EQ(picture->Height(), 140);
    EXPECT_EQ(ReadText(path), ReadText(TIDEWELL_BUNDLE_SNAPSHOT));
}

TEST(SnapshotTool, ParameterValuesMoveOnlyTheirOwnControl) {
    TempFolder folder;
    const std::string defaults = folder / "defaults.png";
    const std::string moved = folder / "moved.png";
    ASSERT_EQ(RunTool(TIDEWELL_SNAPSHOT_BINARY, {defaults}, folder.Path()).exitCode, 0);
    const ToolResult result =
        RunTool(TIDEWELL_SNAPSHOT_BINARY, {"--param", "Mix=100", moved}, folder.Path());
    ASSERT_EQ(result.exitCode, 0) << result.err;
    const auto a = ReadPng(defaults);
    const auto b = ReadPng(moved);
    ASSERT_TRUE(a && b);
    const Difference d = Compare(*a, *b, 500, 20, 564, 84); // the "Mix" knob
    EXPECT_TRUE(d.inside);
    EXPECT_FALSE(d.outside);
}

TEST(SnapshotTool, BadParametersFailWithAMessageAndWriteNothing) {
    const std::vector<std::vector<std::string>> cases = {
        {"--param", "Loudness=3"},
        {"--param", "Mix=101"},
        {"--param", "Mix=lots"},
        {"--param", "Reverb Time"},
        {"--param"},
        {},
    };
    for (const std::vector<std::string>& args : cases) {
        TempFolder folder;
        const std::string path = folder / "out.png";
        std::vector<std::string> all = args;
        if (!args.empty() && args.size() > 1) {
            all.push_back(path);
        }
        const ToolResult result = RunTool(TIDEWELL_SNAPSHOT_BINARY, all, folder.Path());
        EXPECT_NE(result.exitCode, 0) << (args.empty() ? "" : args.back());
        EXPECT_FALSE(result.err.empty());
        EXPECT_TRUE(folder.Entries().empty()) << "nothing left behind";
    }
}

} // namespace

} // namespace tidewell
