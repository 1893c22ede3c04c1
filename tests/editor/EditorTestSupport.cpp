/*
 * Supplies what the editor tests share: a plug that records its calls, and a module of PNG
 * resources made in memory. RecordingPlug turns the gesture, value and menu calls into events
 * through the same helpers that tests use to write their expected lists. The pixel functions
 * define the colour of every fixture image, so a test can compute what a drawn pixel must be.
 * FixtureModule encodes the images on its first call, and MakeOffscreen gives each editor that
 * same module.
 */
#include "EditorTestSupport.h"
#include "tests/support/TestParams.h"

#include <png.h>

#include <cstring>
#include <string>

namespace tidewell {

PlugEvent Begin(int param) {
    // Fields that a kind of event does not use are set to 0, so that recorded and expected events
    // can be compared whole.
    return {PlugEvent::kBegin, param, 0.0, 0, 0};
}
PlugEvent Send(int param, double value) {
    return {PlugEvent::kSend, param, value, 0, 0};
}
PlugEvent End(int param) {
    return {PlugEvent::kEnd, param, 0.0, 0, 0};
}
PlugEvent Menu(int param, int x, int y) {
    return {PlugEvent::kMenu, param, 0.0, x, y};
}

RecordingPlug::RecordingPlug(int apiKind)
    : IPlugBase(8, "1-1 2-2", 1, "Tidewell", "", "Quenmark", 0x300, 0x54647765, 0x516e6d6b, apiKind,
                false, false) {
    DefineEffectParamsForTest(*this);
}

void RecordingPlug::BeginParamGesture(int paramIndex) {
    events.push_back(Begin(paramIndex));
}
void RecordingPlug::SendParamToHost(int paramIndex, double normalized) {
    events.push_back(Send(paramIndex, normalized));
}
void RecordingPlug::EndParamGesture(int paramIndex) {
    events.push_back(End(paramIndex));
}
void RecordingPlug::ShowHostParamMenu(int paramIndex, int x, int y) {
    events.push_back(Menu(paramIndex, x, y));
}
void RecordingPlug::OnParamUpdated(int paramIndex) {
    updated.push_back(paramIndex);
}
void RecordingPlug::ResizeEditorWindow(int width, int height) {
    resizedWidth = width;
    resizedHeight = height;
}

uint32_t FramePixel(int frame) {
    // Each frame number up to 255 has its own colour; beyond that 255 - frame would turn negative.
    return PackARGB(255, frame, 255 - frame, 7);
}

uint32_t BackgroundPixel(int x, int y) {
    // The first two colour channels hold the low bytes of x and y, the third their next four bits:
    // (300, 260) gives 44, 4 and 1 | 1 << 4 = 17. No two points of an image up to 4096 pixels a
    // side share a colour.
    return PackARGB(255, x & 255, y & 255, ((x >> 8) & 15) | ((y >> 8) & 15) << 4);
}

uint32_t FramePixel2x(int frame) {
    // The last channel is 201 here and 7 in FramePixel, so no frame of one set can pass for a
    // frame of the other.
    return PackARGB(255, 255 - frame, frame, 201);
}

uint32_t Background2xPixel(int x, int y) {
    // Swaps x and y and counts the third channel down from 255, so it stays at 192 or above, where
    // the 1x background's reaches 19 at most. Three high bits each cover 2048 pixels, enough for
    // the 1854 by 950 image.
    return PackARGB(255, y & 255, x & 255, 255 - (((x >> 8) & 7) | ((y >> 8) & 7) << 3));
}

std::vector<unsigned char> EncodePng(const IPixelImage& image) {
    png_image png;
    // libpng's simplified interface expects the structure zeroed and its version set before any
    // call.
    std::memset(&png, 0, sizeof(png));
    png.version = PNG_IMAGE_VERSION;
    png.width = static_cast<png_uint_32>(image.Width());
    png.height = static_cast<png_uint_32>(image.Height());
    // The pixel words in memory are blue, green, red, alpha on this machine.
    png.format = PNG_FORMAT_BGRA;
    png_alloc_size_t size = 0;
    // With no buffer the first call only reports the size needed; the second writes the file. A
    // row stride of 0 tells libpng that the rows follow each other without gaps from Row(0) on.
    png_image_write_to_memory(&png, nullptr, &size, 0, image.Row(0), 0, nullptr);
    std::vector<unsigned char> bytes(size);
    png_image_write_to_memory(&png, bytes.data(), &size, 0, image.Row(0), 0, nullptr);
    bytes.resize(size);
    return bytes;
}

namespace {

std::vector<unsigned char> EncodeStrip(int frames, int frameHeight,
                                       uint32_t (*pixel)(int) = FramePixel) {
    // Frames are square, so one number gives both sides.
    const int width = frameHeight;
    std::unique_ptr<IPixelImage> image(IPixelImage::Create(width, frames * frameHeight));
    for (int y = 0; y < image->Height(); ++y) {
        for (int x = 0; x < width; ++x) {
            image->SetPixel(x, y, pixel(y / frameHeight));
        }
    }
    return EncodePng(*image);
}

std::vector<unsigned char> EncodeBackground(int scale = 1,
                                            uint32_t (*pixel)(int, int) = BackgroundPixel) {
    std::unique_ptr<IPixelImage> image(IPixelImage::Create(927 * scale, 475 * scale));
    for (int y = 0; y < image->Height(); ++y) {
        for (int x = 0; x < image->Width(); ++x) {
            image->SetPixel(x, y, pixel(x, y));
        }
    }
    return EncodePng(*image);
}

// Offset of the first IDAT chunk's data.
size_t FindImageData(const std::vector<unsigned char>& png) {
    const std::string bytes(png.begin(), png.end());
    // Steps over the four letters of the chunk's type to the data that follows them.
    return bytes.find("IDAT") + 4;
}

// Owns the encoded images and the table that points into them. The entries hold plain pointers to
// the vectors' bytes, so the vectors must not change after add, and the object must stay where it
// is.
struct Fixture {
    std::vector<unsigned char> knob = EncodeStrip(101, 64);
    std::vector<unsigned char> pitch = EncodeStrip(5, 64);
    std::vector<unsigned char> stereo = EncodeStrip(2, 64);
    std::vector<unsigned char> background = EncodeBackground();
    std::vector<unsigned char> knob2x = EncodeStrip(101, 128, FramePixel2x);
    std::vector<unsigned char> pitch2x = EncodeStrip(5, 128, FramePixel2x);
    std::vector<unsigned char> background2x = EncodeBackground(2, Background2xPixel);
    std::vector<unsigned char> shortBytes = {137, 80, 78, 71};
    std::vector<unsigned char> badSignature;
    std::vector<unsigned char> truncated;
    std::vector<unsigned char> damaged;
    std::vector<IResourceEntry> entries;
    IResourceModule module{};

    Fixture() {
        badSignature = stereo;
        // Byte 1 is the P of the PNG signature; everything after it stays intact.
        badSignature[1] = 'Q';
        truncated.assign(stereo.begin(), stereo.begin() + stereo.size() / 2);
        damaged = stereo;
        const size_t data = FindImageData(damaged);
        // Flips bits in the first 16 bytes of compressed data and leaves the signature, header and
        // chunk lengths as they were, so the damage shows up only when the pixels are decoded.
        for (size_t i = data; i < data + 16 && i < damaged.size(); ++i) {
            damaged[i] ^= 0x5a;
        }
        auto add = [this](int id, const char* type, const std::vector<unsigned char>& bytes) {
            entries.push_back({id, type, bytes.data(), static_cast<unsigned>(bytes.size())});
        };
        add(101, "PNG", knob);
        add(103, "PNG", pitch);
        add(106, "PNG", background);
        add(107, "PNG", stereo);
        // A 2x image has the id of its 1x image plus 100. 107 has no such partner, which gives the
        // tests a strip that must be enlarged.
        add(201, "PNG", knob2x);
        add(203, "PNG", pitch2x);
        add(206, "PNG", background2x);
        add(900, "PNG", shortBytes);
        add(901, "PNG", badSignature);
        add(902, "PNG", truncated);
        add(903, "PNG", damaged);
        // The same good bytes are stored under another type name here and as a PNG under 905, so
        // the two entries differ only in type and id.
        add(904, "BMP", stereo);
        add(905, "PNG", stereo);
        // Set last, because the table's address can change while entries are still being added.
        module = {entries.data(), static_cast<int>(entries.size())};
    }
};

} // namespace

const IResourceModule* FixtureModule() {
    // Built once, on the first call, and kept until the program ends, so the returned pointer and
    // the image bytes behind it outlive the tests' editors.
    static const Fixture fixture;
    return &fixture.module;
}

std::unique_ptr<IGraphicsOffscreen> MakeOffscreen(IPlugBase* plug, int width, int height) {
    return std::make_unique<IGraphicsOffscreen>(plug, width, height, 25, FixtureModule());
}

} // namespace tidewell
