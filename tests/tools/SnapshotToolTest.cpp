// Runs the built tidewell-snapshot and checks the pictures it draws.
#include <cmath>
#include <cstdlib>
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

// Reads the whole file as raw bytes and hands them to the decoder, and the caller owns the result.
// A file that cannot be opened gives an empty byte vector, so the decoder then gets a length of 0.
// Tests that read the tool's output check for null before touching a pixel.
std::unique_ptr<IPixelImage> ReadPng(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    // The extra parentheses around the first iterator keep this a variable definition; without
    // them it would parse as a function declaration.
    const std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(file)),
                                           std::istreambuf_iterator<char>());
    return std::unique_ptr<IPixelImage>(DecodePngFromMemory(bytes.data(), bytes.size()));
}

// Whether two pictures of the same size differ inside and outside a rectangle.
struct Difference {
    bool inside = false;
    bool outside = false;
};

// The rectangle is half-open: left and top belong to it, right and bottom do not. Whole pixels are
// compared, alpha included. Only a's size drives the loops, so b must be at least as large. An
// empty rectangle such as 0, 0, 0, 0 makes any difference count as outside.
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
    EXPECT_EQ(picture->Height(), 260);
    // This compares the files byte for byte, so a change in how the PNG is encoded fails here even
    // when every pixel still matches.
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
    // One 64-pixel frame at x 500, y 20, which is the first entry of the control table in
    // ComposedEditor.
    const Difference d = Compare(*a, *b, 500, 20, 564, 84); // the "Mix" knob
    EXPECT_TRUE(d.inside);
    EXPECT_FALSE(d.outside);
}

std::unique_ptr<IPixelImage> SourcePicture(const std::string& relative) {
    return ReadPng(std::string(TIDEWELL_SOURCE_ROOT) + "/" + relative);
}

// Source-alpha copy at full weight with the editor's integer arithmetic: alpha 0 keeps the
// picture, 255 replaces it, otherwise each colour becomes s + (d - s) * (255 - a) / 256.
uint32_t OverWithAlpha(uint32_t s, uint32_t d) {
    const int a = AlphaOf(s);
    // This case cannot be left to the arithmetic below: with s = 0 and d = 200 it would give 200 *
    // 255 / 256 = 199 and darken the picture under fully transparent pixels.
    if (a == 0) {
        return d;
    }
    if (a == 255) {
        return s | 0xff000000u;
    }
    // The division truncates toward zero, and dc - sc may be negative, so the operands must stay
    // signed. For example s = 200, d = 100, a = 128 gives -100 * 127 / 256 = -49, so the result is
    // 151.
    const auto mix = [a](int sc, int dc) { return sc + (dc - sc) * (255 - a) / 256; };
    // The alphas add up and stop at 255, so drawing over an opaque background leaves it opaque.
    const int alpha = AlphaOf(d) + a < 255 ? AlphaOf(d) + a : 255;
    return PackARGB(alpha, mix(RedOf(s), RedOf(d)), mix(GreenOf(s), GreenOf(d)),
                    mix(BlueOf(s), BlueOf(d)));
}

// The editor at its defaults composed from the strips of one set (scale 1 or 2): the
// background's top left, then each control's default frame at its place, and the tuning
// display's screen at rest.
std::unique_ptr<IPixelImage> ComposedEditor(int scale) {
    const std::string suffix = scale == 2 ? "@2x.png" : ".png";
    struct Placed {
        // Left edge in scale 1 pixels; it is multiplied by the scale when drawn.
        int x;
        const char* strip;
        // Index of the frame counted from the top of the strip, where frames are stacked
        // vertically. At scale 2, frame 30 starts at row 30 * 128 = 3840.
        int frame;
    } controls[] = {
        {500, "vol", 30},  {580, "vol", 60}, {180, "vol", 60}, {260, "vol", 50},
        {340, "pitch", 2}, {20, "mono", 1},  {100, "vol", 60}, {420, "pitch", 0},
    };
    const auto background = SourcePicture("resources/img/background" + suffix);
    std::unique_ptr<IPixelImage> out(IPixelImage::Create(665 * scale, 260 * scale));
    // The background has to be copied first, because the blending below reads back what is already
    // in the output.
    for (int y = 0; y < out->Height(); ++y) {
        for (int x = 0; x < out->Width(); ++x) {
            out->SetPixel(x, y, background->Pixel(x, y));
        }
    }
    const int frame = 64 * scale;
    for (const Placed& c : controls) {
        const auto strip = SourcePicture(std::string("resources/img/") + c.strip + suffix);
        for (int y = 0; y < frame; ++y) {
            for (int x = 0; x < frame; ++x) {
                const int dx = c.x * scale + x;
                // All the controls sit in one row, 20 pixels down at scale 1, so the table holds
                // no y.
                const int dy = 20 * scale + y;
                out->SetPixel(
                    dx, dy,
                    OverWithAlpha(strip->Pixel(x, c.frame * frame + y), out->Pixel(dx, dy)));
            }
        }
    }
    const auto screen = SourcePicture("resources/img/tuning" + suffix);
    // The strip holds three screens of equal height, one above the other; the loop below reads the
    // last, starting at row 2 * screenHeight.
    const int screenHeight = screen->Height() / 3;
    for (int y = 0; y < screenHeight; ++y) {
        for (int x = 0; x < screen->Width(); ++x) {
            const int dx = 20 * scale + x;
            const int dy = 128 * scale + y;
            out->SetPixel(
                dx, dy, OverWithAlpha(screen->Pixel(x, 2 * screenHeight + y), out->Pixel(dx, dy)));
        }
    }
    return out;
}

// A plain bilinear resampling of an opaque picture, each output the source at its centre.
std::unique_ptr<IPixelImage> Bilinear(const IPixelImage& in, int width, int height) {
    std::unique_ptr<IPixelImage> out(IPixelImage::Create(width, height));
    const auto at = [&in](int x, int y, int shift) {
        // Coordinates past an edge are clamped to it, so the border pixels repeat and the
        // neighbours at x0 + 1 and y0 + 1 can be asked for without a check.
        x = x < 0 ? 0 : (x >= in.Width() ? in.Width() - 1 : x);
        y = y < 0 ? 0 : (y >= in.Height() ? in.Height() - 1 : y);
        return static_cast<double>((in.Pixel(x, y) >> shift) & 255u);
    };
    for (int y = 0; y < height; ++y) {
        // Maps the centre of the output row to source rows. Going from 520 to 780 rows, y = 0
        // gives 0.5 * 520 / 780 - 0.5, about -0.17.
        const double sy = (y + 0.5) * in.Height() / height - 0.5;
        // It takes floor and not a plain cast, which would round -0.17 up to 0 and leave a
        // negative weight. With floor, y0 is -1 and fy about 0.83, and both rows clamp to row 0.
        const int y0 = static_cast<int>(std::floor(sy));
        const double fy = sy - y0;
        for (int x = 0; x < width; ++x) {
            const double sx = (x + 0.5) * in.Width() / width - 0.5;
            const int x0 = static_cast<int>(std::floor(sx));
            const double fx = sx - x0;
            uint32_t pixel = 0xff000000u;
            for (int shift = 0; shift < 24; shift += 8) {
                const double top = at(x0, y0, shift) * (1 - fx) + at(x0 + 1, y0, shift) * fx;
                const double bottom =
                    at(x0, y0 + 1, shift) * (1 - fx) + at(x0 + 1, y0 + 1, shift) * fx;
                // The weights are between 0 and 1 and add up to 1, so the rounded value stays
                // within 0 to 255 and cannot spill into the next channel.
                pixel |= static_cast<uint32_t>(std::lround(top * (1 - fy) + bottom * fy)) << shift;
            }
            out->SetPixel(x, y, pixel);
        }
    }
    return out;
}

// An area average of an opaque picture: each output the mean of the source area it covers.
std::unique_ptr<IPixelImage> AreaAverage(const IPixelImage& in, int width, int height) {
    std::unique_ptr<IPixelImage> out(IPixelImage::Create(width, height));
    // Source pixels per output pixel, usually not whole: 520 rows shrunk to 390 give 4/3.
    const double sx = static_cast<double>(in.Width()) / width;
    const double sy = static_cast<double>(in.Height()) / height;
    // The overlap of source pixel j with [begin, end).
    const auto overlap = [](int j, double begin, double end) {
        // The length shared by [j, j + 1) and [begin, end), or 0 when they do not meet. At a ratio
        // of 4/3, output row 1 covers 1.33 to 2.67, so source rows 1 and 2 each share 0.67.
        const double lo = j > begin ? j : begin;
        const double hi = j + 1 < end ? j + 1 : end;
        return hi > lo ? hi - lo : 0.0;
    };
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            double sum[3] = {0, 0, 0};
            // Starts at the source row holding the upper edge. The test against the height stops
            // rounding in the last output row from reading past the picture.
            for (int j = static_cast<int>(y * sy); j < (y + 1) * sy && j < in.Height(); ++j) {
                const double wy = overlap(j, y * sy, (y + 1) * sy);
                for (int i = static_cast<int>(x * sx); i < (x + 1) * sx && i < in.Width(); ++i) {
                    // Dividing by the covered area makes the weights of one output pixel add up to
                    // 1. In the 4/3 example, rows 1 and 2 each weigh 0.67 / 1.33 = 0.5.
                    const double w = wy * overlap(i, x * sx, (x + 1) * sx) / (sx * sy);
                    for (int c = 0; c < 3; ++c) {
                        sum[c] += w * ((in.Pixel(i, j) >> (8 * c)) & 255u);
                    }
                }
            }
            // sum[0] is the lowest byte, so the channels go back to the shifts they were read
            // from, with alpha forced to opaque.
            out->SetPixel(x, y,
                          0xff000000u | static_cast<uint32_t>(std::lround(sum[2])) << 16 |
                              static_cast<uint32_t>(std::lround(sum[1])) << 8 |
                              static_cast<uint32_t>(std::lround(sum[0])));
        }
    }
    return out;
}

// Mean difference of the colour channels, and the share of them off by more than 32.
struct Closeness {
    // In channel levels, from 0 to 255.
    double mean = 0.0;
    // A fraction from 0 to 1, not a percentage; a difference of exactly 32 does not count.
    double farOff = 0.0;
};

// The overload without a rectangle measures how far apart the pictures are and leaves alpha out.
// As with the other one, b must be at least as large as a.
Closeness Compare(const IPixelImage& a, const IPixelImage& b) {
    Closeness c;
    long long sum = 0;
    long long far = 0;
    for (int y = 0; y < a.Height(); ++y) {
        for (int x = 0; x < a.Width(); ++x) {
            for (int shift = 0; shift < 24; shift += 8) {
                // Both channels become int before the subtraction, since an unsigned 10 - 12 would
                // wrap to a huge value.
                const int d = std::abs(static_cast<int>((a.Pixel(x, y) >> shift) & 255u) -
                                       static_cast<int>((b.Pixel(x, y) >> shift) & 255u));
                sum += d;
                far += d > 32 ? 1 : 0;
            }
        }
    }
    c.mean = static_cast<double>(sum) / (3.0 * a.Width() * a.Height());
    c.farOff = static_cast<double>(far) / (3.0 * a.Width() * a.Height());
    return c;
}

// A scale as the tool takes it, and the picture's size at it.
struct ScaleCase {
    // Kept as text because it goes to the command line unchanged and also names the case in
    // failure messages.
    const char* scale;
    int width, height;
};

// The tool's picture at the scale, or null (with a failure) when it is not drawn at that size.
std::unique_ptr<IPixelImage> DrawnAtScale(const TempFolder& folder, const char* scale,
                                          const std::string& path, int width, int height) {
    // Checks here use EXPECT, since the ASSERT macros return without a value and so cannot be used
    // in a function that returns one.
    const ToolResult result =
        RunTool(TIDEWELL_SNAPSHOT_BINARY, {"--scale", scale, path}, folder.Path());
    EXPECT_EQ(result.exitCode, 0) << result.err;
    auto picture = ReadPng(path);
    const bool sized = picture && picture->Width() == width && picture->Height() == height;
    EXPECT_TRUE(sized) << "scale " << scale;
    // Returning null for a wrong size protects the callers, whose comparisons assume equal sizes.
    // The move is spelled out because a local inside a conditional expression is not moved
    // implicitly.
    return sized ? std::move(picture) : nullptr;
}

TEST(SnapshotTool, ScalesOneAndTwoAreTheirStripSetsPixelForPixel) {
    TempFolder folder;
    const ScaleCase cases[] = {{"1", 665, 260}, {"2", 1330, 520}};
    for (const ScaleCase& c : cases) {
        const std::string path = folder / (std::string("at") + c.scale + ".png");
        const auto picture = DrawnAtScale(folder, c.scale, path, c.width, c.height);
        ASSERT_NE(picture, nullptr);
        // Turns the single digit into a number, "2" into 2, so this works only for one-digit whole
        // scales.
        const auto composed = ComposedEditor(c.scale[0] - '0');
        // The empty rectangle puts each differing pixel outside, so this one flag covers the whole
        // picture.
        EXPECT_FALSE(Compare(*picture, *composed, 0, 0, 0, 0).outside) << c.scale;
    }
    // Reads the file the loop wrote for scale 2, so it must come after the loop and while the
    // folder still exists.
    EXPECT_EQ(ReadText(folder / "at2.png"), ReadText(TIDEWELL_BUNDLE_SNAPSHOT_2X))
        << "the bundle's 2x snapshot";
}

// A chord played before drawing lights the tuning display and nothing else; the README's
// pictures are the tool's own, drawn so.
TEST(SnapshotTool, AChordPlayedFirstShowsInTheTuningDisplayAlone) {
    TempFolder folder;
    const std::string quiet = folder / "quiet.png";
    const std::string chord = folder / "chord.png";
    ASSERT_EQ(RunTool(TIDEWELL_SNAPSHOT_BINARY, {quiet}, folder.Path()).exitCode, 0);
    const ToolResult result =
        RunTool(TIDEWELL_SNAPSHOT_BINARY, {"--chord", "E", chord}, folder.Path());
    ASSERT_EQ(result.exitCode, 0) << result.err;
    const auto a = ReadPng(quiet);
    const auto b = ReadPng(chord);
    ASSERT_TRUE(a && b);
    // The display's area at scale 1; its top left corner, 20, 128, is where ComposedEditor places
    // the tuning screen.
    const Difference d = Compare(*a, *b, 20, 128, 644, 236);
    EXPECT_TRUE(d.inside);
    EXPECT_FALSE(d.outside);
    // The match is byte for byte, so a change in what the tool draws here also requires drawing
    // the documentation picture again.
    EXPECT_EQ(ReadText(chord), ReadText(TIDEWELL_SOURCE_ROOT "/docs/editor.png"));

    // The second picture uses all four options in one run, including names that contain a space.
    const std::string scaled = folder / "scaled.png";
    ASSERT_EQ(RunTool(TIDEWELL_SNAPSHOT_BINARY,
                      {"--scale", "2", "--readout", "Reverb Depth", "--param", "Reverb Time=2",
                       "--chord", "Am", scaled},
                      folder.Path())
                  .exitCode,
              0);
    EXPECT_EQ(ReadText(scaled), ReadText(TIDEWELL_SOURCE_ROOT "/docs/editor@2x.png"));
}

TEST(SnapshotTool, OtherScalesAreCloseToTheTwiceSizePictureResampled) {
    const auto composed = ComposedEditor(2);
    TempFolder folder;
    // 665 * 1.5 is 997.5, and the width expected for it is 998; the other sizes are whole
    // products.
    const ScaleCase cases[] = {{"1.5", 998, 390}, {"3", 1995, 780}};
    for (const ScaleCase& c : cases) {
        const auto picture =
            DrawnAtScale(folder, c.scale, folder / "scaled.png", c.width, c.height);
        ASSERT_NE(picture, nullptr);
        // The editor resamples each strip frame before composing; the reference resamples the
        // composed picture (an area average when it shrinks), so the two differ a little where
        // frames meet the background.
        const auto reference = c.width < composed->Width()
                                   ? AreaAverage(*composed, c.width, c.height)
                                   : Bilinear(*composed, c.width, c.height);
        const Closeness close = Compare(*picture, *reference);
        // On average less than one level out of 255, and below, fewer than 1 in 100 channel values
        // off by more than 32. At 998 x 390 that second limit allows at most 11676 of 1167660
        // values.
        EXPECT_LT(close.mean, 1.0) << c.scale;
        EXPECT_LT(close.farOff, 0.01) << c.scale;
    }
}

TEST(SnapshotTool, TheReadoutShowsAboveItsControl) {
    TempFolder folder;
    const std::string plain = folder / "plain.png";
    const std::string shown = folder / "shown.png";
    // The plain picture is drawn at the same scale, so the readout is the only thing that can
    // differ.
    ASSERT_EQ(RunTool(TIDEWELL_SNAPSHOT_BINARY, {"--scale", "2", plain}, folder.Path()).exitCode,
              0);
    const ToolResult result = RunTool(TIDEWELL_SNAPSHOT_BINARY,
                                      {"--scale", "2", "--readout", "Mix", shown}, folder.Path());
    ASSERT_EQ(result.exitCode, 0) << result.err;
    const auto a = ReadPng(plain);
    const auto b = ReadPng(shown);
    ASSERT_TRUE(a && b);
    // "Mix 30.00 %": 11 characters and the two ends of 7 x 16 cells, centred over the knob at
    // 500..564, two pixels above it; twice all that at scale 2.
    const Difference d = Compare(*a, *b, 2 * 486, 2 * 2, 2 * 577, 2 * 18);
    EXPECT_TRUE(d.inside);
    EXPECT_FALSE(d.outside);
    const auto glyphs = SourcePicture("resources/img/glyphs@2x.png");
    ASSERT_NE(glyphs, nullptr);
    // The 'M' cell, after the left end, is the strip's cell for 'M' drawn over the panel.
    const int cellX = 2 * (486 + 7);
    // Cells are 32 rows high at scale 2 and follow character codes from the space, 32, which has
    // index 2. 'M' is 77, so its index is 47 and its first row 1504.
    const int first = 32 * (2 + 'M' - 32);
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 14; ++x) {
            // The plain picture supplies what lies under the glyph. ASSERT ends the test at the
            // first wrong pixel instead of reporting up to 448 of them.
            ASSERT_EQ(b->Pixel(cellX + x, 4 + y),
                      OverWithAlpha(glyphs->Pixel(x, first + y), a->Pixel(cellX + x, 4 + y)))
                << x << ", " << y;
        }
    }
    // An unknown control name must be refused. Only the exit code is checked, as the output file
    // already exists from the run above.
    EXPECT_NE(
        RunTool(TIDEWELL_SNAPSHOT_BINARY, {"--readout", "Loudness", shown}, folder.Path()).exitCode,
        0);
}

TEST(SnapshotTool, BadParametersFailWithAMessageAndWriteNothing) {
    const std::vector<std::vector<std::string>> cases = {
        {"--param", "Loudness=3"},
        {"--param", "Mix=101"},
        {"--param", "Mix=lots"},
        {"--param", "Reverb Time"},
        {"--param"},
        {"--scale", "0.5"},
        {"--scale", "5"},
        {"--scale", "two"},
        {"--scale"},
        {"--chord", "H"},
        {"--chord", "Emaj"},
        {"--chord", ""},
        {"--chord"},
        {},
    };
    for (const std::vector<std::string>& args : cases) {
        // A fresh folder for each case, so the emptiness check below sees only what this run left.
        TempFolder folder;
        const std::string path = folder / "out.png";
        std::vector<std::string> all = args;
        // The output path is added only when the option has its value. After a lone "--param" the
        // path would be taken as that value, and the missing-value case would go untested; the
        // empty list likewise runs with no arguments at all.
        if (!args.empty() && args.size() > 1) {
            all.push_back(path);
        }
        const ToolResult result = RunTool(TIDEWELL_SNAPSHOT_BINARY, all, folder.Path());
        // back() must not be called on an empty list, hence the check before naming the case.
        EXPECT_NE(result.exitCode, 0) << (args.empty() ? "" : args.back());
        EXPECT_FALSE(result.err.empty());
        // Looks at the whole folder and not just out.png, so a partial or temporary file under
        // another name fails too.
        EXPECT_TRUE(folder.Entries().empty()) << "nothing left behind";
    }
}

} // namespace

} // namespace tidewell
