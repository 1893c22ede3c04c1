/*
 * These tests check the audio reader and writer by round trips against libsndfile, which serves as
 * the independent reference. Helpers build files from known integers and read them back unscaled,
 * so results compare exactly instead of within a tolerance. Between the two, samples pass through
 * AudioFileReader as doubles and through AudioFileWriter, whose output appears under its name once
 * Commit has run. The remaining tests cover clipping, abandoned output, refused input, the choice
 * of output format, and the PendingFile class on its own. Each test works in its own TempFolder,
 * so no files are shared between them.
 */
#include <gtest/gtest.h>

#include <sndfile.h>

#include <cmath>
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "tests/tools/TempFolder.h"
#include "tools/render/AudioFile.h"
#include "tools/render/PendingFile.h"

namespace tidewell {

namespace {

// Integer samples spread over the whole range, full scale included, as a file would hold them.
std::vector<int> IntegerRamp(int bits, int count) {
    // Both limits are worked out in 64 bits because 32-bit samples are tested too: shifting an int
    // by 31 places, or taking top - bottom (4294967295), would overflow. For 24 bits the limits
    // are 8388607 and -8388608.
    const std::int64_t top = (std::int64_t{1} << (bits - 1)) - 1;
    const std::int64_t bottom = -(std::int64_t{1} << (bits - 1));
    std::vector<int> samples;
    for (int i = 0; i < count; ++i) {
        // Dividing by count - 1 puts the first sample at bottom and the last exactly at top. The
        // count must be at least 6, since indexes 1 to 5 are overwritten below.
        const double t = static_cast<double>(i) / (count - 1);
        samples.push_back(static_cast<int>(bottom + static_cast<std::int64_t>(t * (top - bottom))));
    }
    // The edge values are set by hand, because a ramp with steps this coarse would skip 0, 1 and
    // -1, where errors of sign or rounding show first.
    samples[1] = static_cast<int>(top);
    samples[2] = static_cast<int>(bottom);
    samples[3] = 0;
    samples[4] = 1;
    samples[5] = -1;
    return samples;
}

// Writes raw integers (not normalized) so that the file holds exactly these values.
void WriteIntegerFile(const std::string& path, int format, int channels,
                      const std::vector<int>& values) {
    // A failed ASSERT in this helper returns only from the helper; the calling test goes on and
    // then fails when it opens the file.
    SF_INFO info{};
    info.samplerate = 44100;
    info.channels = channels;
    info.format = format;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    ASSERT_NE(file, nullptr) << sf_strerror(nullptr);
    std::vector<double> raw(values.begin(), values.end());
    // Without this, libsndfile takes doubles as lying between -1 and 1 and scales them. It must be
    // set before the first write.
    sf_command(file, SFC_SET_NORM_DOUBLE, nullptr, SF_FALSE);
    ASSERT_EQ(sf_writef_double(file, raw.data(), static_cast<sf_count_t>(raw.size() / channels)),
              static_cast<sf_count_t>(raw.size() / channels));
    sf_close(file);
}

// Returns the interleaved samples as stored integers and fills info from the file's header. A file
// that cannot be opened records a failure and gives an empty vector, so callers check the size
// before they index.
std::vector<double> ReadRaw(const std::string& path, SF_INFO& info) {
    info = SF_INFO{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    EXPECT_NE(file, nullptr) << sf_strerror(nullptr);
    if (file == nullptr) {
        return {};
    }
    sf_command(file, SFC_SET_NORM_DOUBLE, nullptr, SF_FALSE);
    std::vector<double> samples(static_cast<size_t>(info.frames * info.channels));
    sf_readf_double(file, samples.data(), info.frames);
    sf_close(file);
    return samples;
}

bool Exists(const std::string& path) {
    return std::ifstream(path).good();
}

} // namespace

// Each row goes integers, file, reader, doubles, writer, file, integers. The rows mix containers,
// sample sizes and channel counts, and the last one has to lose precision because 32-bit input
// goes to 24-bit FLAC.
TEST(AudioFiles, IntegerSamplesSurviveReadAndWriteBitForBit) {
    struct Case {
        const char* in;
        int inFormat;
        int bits;
        int channels;
        const char* out;
        int expectedOutFormat;
    };
    const Case cases[] = {
        {"a.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_24, 24, 2, "a-out.wav",
         SF_FORMAT_WAV | SF_FORMAT_PCM_24},
        {"b.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 16, 1, "b-out.flac",
         SF_FORMAT_FLAC | SF_FORMAT_PCM_16},
        {"c.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_24, 24, 2, "c-out.wav",
         SF_FORMAT_WAV | SF_FORMAT_PCM_24},
        {"d.aiff", SF_FORMAT_AIFF | SF_FORMAT_PCM_24, 24, 1, "d-out.flac",
         SF_FORMAT_FLAC | SF_FORMAT_PCM_24},
        {"e.aiff", SF_FORMAT_AIFF | SF_FORMAT_PCM_32, 32, 2, "e-out.wav",
         SF_FORMAT_WAV | SF_FORMAT_PCM_32},
        {"f.aiff", SF_FORMAT_AIFF | SF_FORMAT_PCM_32, 32, 2, "f-out.flac",
         SF_FORMAT_FLAC | SF_FORMAT_PCM_24},
    };
    TempFolder folder;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in);
        const std::vector<int> values = IntegerRamp(c.bits, 1000 * c.channels);
        WriteIntegerFile(folder / c.in, c.inFormat, c.channels, values);

        AudioFileReader reader;
        std::string error;
        ASSERT_TRUE(reader.Open(folder / c.in, error)) << error;
        EXPECT_EQ(reader.Channels(), c.channels);
        EXPECT_EQ(reader.SampleRate(), 44100);
        std::vector<double> samples(values.size());
        // Read counts frames, not samples: a stereo row fills 2000 doubles and still returns 1000.
        ASSERT_EQ(reader.Read(samples.data(), 1000, error), 1000) << error;
        std::vector<double> past(samples.size());
        // At the end of the file Read gives 0 frames, which is how a caller's loop knows to stop.
        EXPECT_EQ(reader.Read(past.data(), 1000, error), 0);
        for (double s : samples) {
            // The range is open at the top because the integers reach one step further down than
            // up: in 24 bits -8388608 becomes -1.0, while 8388607 stays just below 1.0.
            ASSERT_GE(s, -1.0);
            ASSERT_LT(s, 1.0);
        }

        AudioFileWriter writer;
        // The writer is given the input's format and takes the container from the file name, so
        // row b turns 16-bit WAV into 16-bit FLAC.
        ASSERT_TRUE(writer.Open(folder / c.out, c.channels, 44100, reader.Format(), error))
            << error;
        ASSERT_TRUE(writer.Write(samples.data(), 1000, error)) << error;
        ASSERT_TRUE(writer.Commit(error)) << error;

        SF_INFO info{};
        const std::vector<double> back = ReadRaw(folder / c.out, info);
        EXPECT_EQ(info.format, c.expectedOutFormat);
        ASSERT_EQ(back.size(), values.size());
        // 32-bit samples written as 24-bit FLAC lose their low byte, rounded; nothing else
        // changes.
        const int outBits = (c.expectedOutFormat & SF_FORMAT_SUBMASK) == SF_FORMAT_PCM_24   ? 24
                            : (c.expectedOutFormat & SF_FORMAT_SUBMASK) == SF_FORMAT_PCM_16 ? 16
                                                                                            : 32;
        const int dropped = c.bits - outBits;
        // Clipping is checked only where no bits are dropped. In the 32-bit to FLAC row the top
        // value 2147483647 / 256 rounds up to 8388608, one above the 24-bit maximum, so a clipped
        // sample is legitimate there.
        if (dropped == 0) {
            EXPECT_EQ(writer.ClippedSamples(), 0);
        }
        for (size_t i = 0; i < values.size(); ++i) {
            // With 8 bits dropped, 1 becomes 0, and the top value rounds to 8388608 and is held at
            // 8388607. The bottom value divides exactly to -8388608, so no lower limit is needed.
            const double expected = dropped == 0
                                        ? values[i]
                                        : std::fmin(std::nearbyint(std::ldexp(values[i], -dropped)),
                                                    std::ldexp(1.0, outBits - 1) - 1.0);
            ASSERT_EQ(back[i], expected) << "sample " << i;
        }
    }
}

TEST(AudioFiles, SamplesBeyondFullScaleAreClippedAndCounted) {
    TempFolder folder;
    AudioFileWriter writer;
    std::string error;
    ASSERT_TRUE(writer.Open(folder / "x.wav", 1, 48000, SF_FORMAT_WAV | SF_FORMAT_PCM_16, error));
    const double samples[] = {1.5, -3.0, 0.5, 1.0, NAN};
    ASSERT_TRUE(writer.Write(samples, 5, error));
    ASSERT_TRUE(writer.Commit(error));
    // The three are 1.5, -3.0 and 1.0. Full scale itself counts because 1.0 * 32768 does not fit
    // in 16 bits; the NaN is replaced but not counted.
    EXPECT_EQ(writer.ClippedSamples(), 3);
    SF_INFO info{};
    const std::vector<double> back = ReadRaw(folder / "x.wav", info);
    ASSERT_EQ(back.size(), 5u);
    EXPECT_EQ(back[0], 32767.0);
    EXPECT_EQ(back[1], -32768.0);
    EXPECT_EQ(back[2], 16384.0);
    EXPECT_EQ(back[3], 32767.0);
    EXPECT_EQ(back[4], 0.0); // NaN is written as silence
}

TEST(AudioFiles, UnfinishedOutputLeavesNothingAndKeepsAnOlderFile) {
    TempFolder folder;
    { std::ofstream(folder / "old.wav") << "older contents"; }
    {
        // The inner scope matters: both writers are destroyed at its end without a Commit, and the
        // folder is looked at only afterwards.
        AudioFileWriter writer;
        std::string error;
        ASSERT_TRUE(
            writer.Open(folder / "new.flac", 2, 48000, SF_FORMAT_WAV | SF_FORMAT_FLOAT, error));
        const double samples[4] = {0.1, 0.2, 0.3, 0.4};
        ASSERT_TRUE(writer.Write(samples, 2, error));
        AudioFileWriter overwriting;
        ASSERT_TRUE(
            overwriting.Open(folder / "old.wav", 2, 48000, SF_FORMAT_WAV | SF_FORMAT_FLOAT, error));
        ASSERT_TRUE(overwriting.Write(samples, 2, error));
        // Neither is committed.
    }
    // Comparing the whole listing also catches a temporary file left under another name, not just
    // a stray new.flac.
    EXPECT_EQ(folder.Entries(), std::vector<std::string>{"old.wav"});
    std::string contents;
    std::getline(std::ifstream(folder / "old.wav"), contents);
    EXPECT_EQ(contents, "older contents");
}

TEST(AudioFiles, ReaderRefusesWhatCannotBeRendered) {
    TempFolder folder;
    {
        // The three-channel file is valid audio, so the refusal can only come from its channel
        // count. Likewise libsndfile reads the AU file well, and the reader must turn it down for
        // its container.
        SF_INFO info{};
        info.samplerate = 48000;
        info.channels = 3;
        info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
        SNDFILE* file = sf_open((folder / "three.wav").c_str(), SFM_WRITE, &info);
        ASSERT_NE(file, nullptr);
        const short frame[3] = {1, 2, 3};
        sf_writef_short(file, frame, 1);
        sf_close(file);
        std::ofstream(folder / "text.wav") << "this is not audio";
        SF_INFO raw{};
        raw.samplerate = 48000;
        raw.channels = 1;
        raw.format = SF_FORMAT_AU | SF_FORMAT_PCM_16;
        SNDFILE* au = sf_open((folder / "sound.au").c_str(), SFM_WRITE, &raw);
        ASSERT_NE(au, nullptr);
        sf_writef_short(au, frame, 1);
        sf_close(au);
    }
    // Each row pairs a name with a part of the expected message. The last row points the reader at
    // the folder itself.
    const std::pair<std::string, std::string> cases[] = {
        {"missing.wav", "No such file"}, {"three.wav", "3 channels; only mono and stereo"},
        {"text.wav", "as audio"},        {"sound.au", "not a WAV, AIFF or FLAC file"},
        {"", "it is a folder"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.first);
        AudioFileReader reader;
        std::string error;
        EXPECT_FALSE(reader.Open(folder / c.first, error));
        EXPECT_NE(error.find(c.second), std::string::npos) << error;
    }
}

TEST(AudioFiles, OutputFormatFollowsTheExtensionAndKeepsTheInputsSampleFormat) {
    // The extension is matched without regard to case and taken from the file name alone, so a
    // folder called dir.flac has no say. A bare "wav" has no extension. AIFF can be read but not
    // written.
    EXPECT_EQ(OutputKindForPath("x.WAV"), OutputKind::kWav);
    EXPECT_EQ(OutputKindForPath("dir.flac/x.Flac"), OutputKind::kFlac);
    EXPECT_EQ(OutputKindForPath("x.aiff"), OutputKind::kUnsupported);
    EXPECT_EQ(OutputKindForPath("wav"), OutputKind::kUnsupported);
    // FLAC has no float samples; WAV keeps float input as float.
    EXPECT_EQ(AudioFileWriter::OutputFormat(OutputKind::kFlac, SF_FORMAT_WAV | SF_FORMAT_FLOAT),
              SF_FORMAT_FLAC | SF_FORMAT_PCM_24);
    EXPECT_EQ(AudioFileWriter::OutputFormat(OutputKind::kWav, SF_FORMAT_WAV | SF_FORMAT_FLOAT),
              SF_FORMAT_WAV | SF_FORMAT_FLOAT);
    // The container bits of the input are replaced and its sample format is kept: 16-bit FLAC
    // becomes 16-bit WAV.
    EXPECT_EQ(AudioFileWriter::OutputFormat(OutputKind::kWav, SF_FORMAT_FLAC | SF_FORMAT_PCM_16),
              SF_FORMAT_WAV | SF_FORMAT_PCM_16);
}

TEST(PendingFiles, AppearOnlyWhenCommitted) {
    TempFolder folder;
    std::string error;
    {
        // Created but never committed: the final name stays free while the object lives, and its
        // destructor leaves the folder empty.
        PendingFile file;
        ASSERT_TRUE(file.Create(folder / "state.bin", error)) << error;
        EXPECT_FALSE(Exists(folder / "state.bin"));
    }
    EXPECT_TRUE(folder.Entries().empty());

    PendingFile file;
    ASSERT_TRUE(file.Create(folder / "state.bin", error));
    ASSERT_TRUE(file.Commit({1, 2, 3}, error)) << error;
    EXPECT_EQ(folder.Entries(), std::vector<std::string>{"state.bin"});
    std::vector<std::uint8_t> bytes;
    ASSERT_TRUE(ReadWholeFile(folder / "state.bin", bytes, error));
    EXPECT_EQ(bytes, (std::vector<std::uint8_t>{1, 2, 3}));

    // A missing parent folder is reported by Create already, so a caller learns of it before doing
    // the work whose result it wants to save.
    PendingFile nowhere;
    EXPECT_FALSE(nowhere.Create(folder / "no/such/folder/state.bin", error));
    EXPECT_NE(error.find("No such file"), std::string::npos) << error;
}

} // namespace tidewell
