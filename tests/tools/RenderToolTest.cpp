// Runs the built tidewell-render on the built bundle, as a user would.
#include <gtest/gtest.h>

#include <sndfile.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/tools/TempFolder.h"
#include "tests/tools/ToolRunner.h"
#include "tools/vst3host/HostApplication.h"
#include "tools/vst3host/PluginInstance.h"
#include "tools/vst3host/ProcessBuffers.h"
#include "tools/vst3host/Vst3Module.h"

namespace tidewell {

namespace {

constexpr int kRate = 44100;
// Half a second at kRate. It is no multiple of the block sizes 100, 333 and 512 used below, so
// those renders end in a shorter block.
constexpr int kFrames = 22050;

// Samples are interleaved: frame j of channel ch is at j * channels + ch.
struct Audio {
    SF_INFO info{};
    std::vector<double> samples; // raw integers for PCM files, as stored
};

// Plucked-like partials with a little noise, peak about -6 dBFS, as 24-bit integers.
std::vector<double> TestSignal(int channels) {
    std::vector<double> samples;
    // A fixed seed makes the signal the same in each run, so a failure can be repeated.
    std::uint32_t noise = 12345;
    for (int j = 0; j < kFrames; ++j) {
        const double t = static_cast<double>(j) / kRate;
        for (int ch = 0; ch < channels; ++ch) {
            // Unsigned arithmetic wraps modulo 2^32, which this generator relies on. It steps once
            // per sample, so the two channels get different noise.
            noise = noise * 1664525u + 1013904223u;
            // The upper 24 bits divided by 2^24 lie in [0, 1); shifted and scaled they give noise
            // between -0.01 and 0.01.
            const double n = (static_cast<double>(noise >> 8) / (1 << 24) - 0.5) * 0.02;
            // The amplitudes add up to at most 0.2 + 0.15 + 0.1 + 0.01 = 0.46, so nothing clips.
            // The first partial is 220 Hz on the left and 440 Hz on the right, so swapped or mixed
            // channels would show.
            const double v = 0.2 * std::sin(2 * M_PI * 220.0 * (ch + 1) * t) +
                             0.15 * std::sin(2 * M_PI * 277.18 * t) * std::exp(-3.0 * t) +
                             0.1 * std::sin(2 * M_PI * 329.63 * t) + n;
            // Full scale in 24 bits is 2^23 = 8388608. Rounding to whole steps here means that a
            // 24-bit file stores exactly these values, and a later comparison can ask for
            // equality.
            samples.push_back(std::nearbyint(v * 8388608.0));
        }
    }
    return samples;
}

// Takes interleaved samples in the file's own units: whole steps for 24-bit files, values around
// 1.0 for float files. A failed open is reported and ends this helper, not the calling test.
void WriteRaw(const std::string& path, int format, int channels, const std::vector<double>& raw) {
    SF_INFO info{};
    info.samplerate = kRate;
    info.channels = channels;
    info.format = format;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    ASSERT_NE(file, nullptr) << sf_strerror(nullptr);
    // By default libsndfile takes doubles as -1.0 to 1.0 and scales them. Turned off before the
    // write, it stores the integers as they are.
    sf_command(file, SFC_SET_NORM_DOUBLE, nullptr, SF_FALSE);
    sf_writef_double(file, raw.data(), static_cast<sf_count_t>(raw.size() / channels));
    sf_close(file);
}

// The counterpart of WriteRaw. On failure it records the error and returns no samples and zero
// frames, since an ASSERT cannot be used in a function with a result.
Audio ReadRaw(const std::string& path) {
    Audio audio;
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &audio.info);
    if (file == nullptr) {
        ADD_FAILURE() << "cannot read " << path << ": " << sf_strerror(nullptr);
        return audio;
    }
    sf_command(file, SFC_SET_NORM_DOUBLE, nullptr, SF_FALSE);
    // Opening has filled in the frame and channel counts. The read below counts in frames, while
    // the buffer needs frames times channels.
    audio.samples.resize(static_cast<size_t>(audio.info.frames * audio.info.channels));
    sf_readf_double(file, audio.samples.data(), audio.info.frames);
    sf_close(file);
    return audio;
}

// A file that cannot be opened gives an empty vector, so callers check the size before they index
// into it.
std::vector<std::uint8_t> ReadBytes(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(file), {});
}

// Copying the bytes avoids reading a double through a pointer of another type, or at an address
// that does not suit it. The caller makes sure that eight bytes follow the offset.
double DoubleAt(const std::vector<std::uint8_t>& bytes, size_t offset) {
    double value = 0.0;
    std::memcpy(&value, bytes.data() + offset, sizeof(value)); // little-endian host
    return value;
}

// The tail the built plug-in reports at a rate, as the tool reads it: once it is processing.
std::int64_t ReportedTailFrames(double rate) {
    std::string error;
    std::unique_ptr<Vst3Module> module = Vst3Module::Load(TIDEWELL_TEST_BUNDLE, error);
    if (!module) {
        ADD_FAILURE() << error;
        return 0;
    }
    // Locals are destroyed in reverse order, so the instance goes before the host and the module
    // it was created with.
    HostApplication host;
    std::unique_ptr<PluginInstance> plugin = PluginInstance::Create(*module, &host, error);
    if (!plugin || !plugin->StartProcessing(
                       2, MakeProcessSetup(rate, 512, Steinberg::Vst::kSample32), error)) {
        ADD_FAILURE() << error;
        return 0;
    }
    return plugin->Processor()->getTailSamples();
}

class RenderTool : public ::testing::Test {
protected:
    // The folder must exist before anything is written into it. Mono and stereo inputs come in
    // different containers, so the tests cover both formats and channel counts with two files.
    void SetUp() override {
        ASSERT_FALSE(folder.Path().empty());
        stereo = TestSignal(2);
        mono = TestSignal(1);
        WriteRaw(folder / "stereo.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_24, 2, stereo);
        WriteRaw(folder / "mono.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_24, 1, mono);
    }

    // The arguments are taken by value, so adding the bundle leaves the caller's list as it was.
    // Pass false when the line names its own --plugin, or none should be given.
    ToolResult Run(std::vector<std::string> args, bool withDefaultBundle = true) {
        if (withDefaultBundle) {
            args.insert(args.begin(), {"--plugin", TIDEWELL_TEST_BUNDLE});
        }
        return RunTool(TIDEWELL_RENDER_BINARY, args, folder.Path());
    }

    TempFolder folder;
    std::vector<double> stereo, mono;
};

} // namespace

TEST_F(RenderTool, ListsTheTenParametersWithRangesDefaultsAndTexts) {
    const ToolResult result = Run({"--list-params"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    size_t entries = 0;
    // Counts the "  id " marks, one per listed parameter. The search goes on one character after
    // the last hit, so it cannot find the same one twice.
    for (size_t at = result.out.find("  id "); at != std::string::npos;
         at = result.out.find("  id ", at + 1)) {
        ++entries;
    }
    EXPECT_EQ(entries, 10u) << result.out;
    // Some of these texts span lines, so they pin the layout as well as the names, ranges and
    // defaults.
    for (const char* text : {"\"Preset\"  id 0x70727374", "\"Bypass\"  id 0x62706173",
                             "\"Mix\"  id 0\n    range 0 to 100 %\n    default 30",
                             "\"Master Volume\"  id 1\n    range 0 to 310 %\n    default 110",
                             "\"Reverb Pitch\"  id 4\n    range 0 to 4, 4 steps",
                             "\"Stereo Switch\"  id 5", "values 0=\"off\" 1=\"on\""}) {
        EXPECT_NE(result.out.find(text), std::string::npos) << text << "\n" << result.out;
    }
}

TEST_F(RenderTool, BadInputFailsWithAMessageAndLeavesNoOutput) {
    {
        std::ofstream(folder / "text.wav") << "not audio at all";
        SF_INFO info{};
        info.samplerate = kRate;
        info.channels = 3;
        info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
        SNDFILE* file = sf_open((folder / "three.wav").c_str(), SFM_WRITE, &info);
        ASSERT_NE(file, nullptr);
        // One silent frame is enough: the file is valid audio, so its three channels are the
        // reason for the refusal.
        const short frame[3] = {0, 0, 0};
        sf_writef_short(file, frame, 1);
        sf_close(file);
        // A bundle whose folders are right but whose binary is no shared library.
        ASSERT_EQ(
            std::system(
                ("mkdir -p '" + (folder / "Broken.vst3/Contents/x86_64-linux") + "'").c_str()),
            0);
        std::ofstream(folder / "Broken.vst3/Contents/x86_64-linux/Broken.so") << "garbage";
        ASSERT_EQ(std::system(("mkdir -p '" + (folder / "Empty.vst3") + "'").c_str()), 0);
        // Forty bytes, where the plug-in's state takes 68, so the plug-in itself has to turn it
        // down.
        std::ofstream(folder / "short.bin") << std::string(40, '\0');
    }
    const std::string in = folder / "stereo.wav";
    const std::string out = folder / "out.wav";
    struct Case {
        std::vector<std::string> args;
        std::string message;
        bool defaultBundle;
    };
    // Each row has one fault and is otherwise a usable line, so the message can be tied to it. The
    // last field is false where the row brings its own --plugin.
    const std::vector<Case> cases = {
        {{folder / "missing.wav", out}, "cannot read '" + (folder / "missing.wav") + "'", true},
        {{folder / "text.wav", out}, "as audio", true},
        {{folder / "three.wav", out}, "only mono and stereo", true},
        {{in, folder / "out.mp3"}, "must end in .wav or .flac", true},
        {{"--param", "Wetness=3", in, out}, "unknown parameter 'Wetness'", true},
        {{"--param", "99=3", in, out}, "unknown parameter '99'", true},
        {{"--param", "Mix=101", in, out}, "out of range for 'Mix' (0 to 100 %)", true},
        {{"--param", "1=-5", in, out}, "out of range for 'Master Volume'", true},
        {{"--param", "Mix=abc", in, out}, "is not a number", true},
        {{"--param", "Reverb Pitch=2.5", in, out}, "takes only its steps", true},
        {{"--load-state", folder / "none.bin", in, out}, "cannot read", true},
        {{"--load-state", folder / "short.bin", in, out}, "refused the state", true},
        {{"--save-state", folder / "no/folder/s.bin", in, out}, "cannot create", true},
        {{"--plugin", folder / "Nothing.vst3", in, out}, "no VST3 bundle", false},
        {{"--plugin", folder / "Empty.vst3", in, out}, "has no module binary", false},
        {{"--plugin", folder / "Broken.vst3", in, out}, "cannot load", false},
        {{"--plugin", in, in, out}, "is not a VST3 bundle", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.args));
        const ToolResult result = Run(c.args, c.defaultBundle);
        EXPECT_NE(result.exitCode, 0);
        EXPECT_NE(result.err.find(c.message), std::string::npos) << result.err;
        EXPECT_NE(result.err.find("error"), std::string::npos) << result.err;
        EXPECT_TRUE(result.out.empty()) << result.out;
        // Looks for parts of names, so it catches "out.wav", "out.mp3" and a partial file under
        // whatever name holds ".part".
        for (const std::string& name : folder.Entries()) {
            EXPECT_EQ(name.find("out"), std::string::npos) << "left behind: " << name;
            EXPECT_EQ(name.find(".part"), std::string::npos) << "left behind: " << name;
        }
    }
}

TEST_F(RenderTool, FailedRenderKeepsAnEarlierOutputFile) {
    // Mix ends at 100, so the render below must fail. The old file has to survive that, which it
    // would not if the output were opened for writing before the values were checked.
    std::ofstream(folder / "out.wav") << "earlier render";
    const ToolResult result =
        Run({"--param", "Mix=200", folder / "stereo.wav", folder / "out.wav"});
    EXPECT_NE(result.exitCode, 0);
    EXPECT_EQ(ReadText(folder / "out.wav"), "earlier render");
}

// Mix 0 leaves only the dry path, scaled by "Master Volume"; at 100 % that is the input itself.
// 24-bit samples go through the plug-in as float or double and come back exact: the gain's
// round trip through the normalized value is off by at most a few units in the last place of
// a double, far below half a 24-bit step, so only ties can round either way.
TEST_F(RenderTool, DryOnlyRenderEqualsTheInputTimesMasterVolume) {
    struct Case {
        std::vector<std::string> options;
        std::string in, out;
        double gain;
    };
    // Parameters are named in different ways on purpose: "Mix", "mix" and "0" are the same one, as
    // are "Master Volume" and "1". Block sizes 100, 1 and 333 and both sample widths must not
    // change the result; at 333 the last of 67 blocks holds 72 frames.
    const std::vector<Case> cases = {
        {{"--param", "Mix=0", "--param", "Master Volume=100"}, "stereo.wav", "a.wav", 1.0},
        {{"--param", "Mix=0", "--param", "1=100", "--64", "--block", "100"},
         "stereo.wav",
         "b.flac",
         1.0},
        {{"--param", "mix=0", "--param", "Master Volume=100", "--block", "1"},
         "mono.flac",
         "c.wav",
         1.0},
        {{"--param", "0=0", "--param", "Master Volume=50", "--block", "333"},
         "stereo.wav",
         "d.wav",
         0.5},
        {{"--param", "Mix=0", "--param", "Master Volume=50", "--64"}, "mono.flac", "e.flac", 0.5},
        // Bypassed, the plug-in passes the input through whatever the mix.
        {{"--bypass"}, "stereo.wav", "f.wav", 1.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.options) + " " + c.out);
        std::vector<std::string> args = c.options;
        args.push_back(folder / c.in);
        args.push_back(folder / c.out);
        const ToolResult result = Run(args);
        ASSERT_EQ(result.exitCode, 0) << result.err;
        EXPECT_EQ(result.out, "Wrote " + (folder / c.out) + "\n");
        EXPECT_TRUE(result.err.empty()) << result.err; // not a terminal: no progress bar

        const Audio input = ReadRaw(folder / c.in);
        const Audio output = ReadRaw(folder / c.out);
        EXPECT_EQ(output.info.samplerate, kRate);
        EXPECT_EQ(output.info.channels, input.info.channels);
        // Masking leaves the sample format without the container, so one check serves WAV and
        // FLAC.
        EXPECT_EQ(output.info.format & SF_FORMAT_SUBMASK, SF_FORMAT_PCM_24);
        // No --tail is given. With a dry or bypassed path nothing sounds after the input, so the
        // default tail adds no frames.
        ASSERT_EQ(output.samples.size(), input.samples.size());
        for (size_t i = 0; i < input.samples.size(); ++i) {
            // Exact at unity gain. Halving an odd integer lands on a tie between two 24-bit
            // steps, and the gain is 0.5 only to within a few units in the last place, so
            // either neighbour is right: at most half a step away.
            const double expected = input.samples[i] * c.gain;
            if (c.gain == 1.0) {
                ASSERT_EQ(output.samples[i], expected) << "sample " << i;
            } else {
                // An input of 7 gives 3.5, which may be stored as 3 or 4; both are half a step
                // away.
                ASSERT_LE(std::fabs(output.samples[i] - expected), 0.5) << "sample " << i;
            }
        }
    }
}

TEST_F(RenderTool, TailAddsRingingAfterTheInput) {
    const ToolResult result =
        Run({"--tail", "0.5", "--param", "Mix=100", folder / "stereo.wav", folder / "tail.wav"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    const Audio output = ReadRaw(folder / "tail.wav");
    // Half a second is 22050 frames, so the file has 44100. A fixed tail keeps its full length
    // whether or not it rings to the end.
    ASSERT_EQ(output.info.frames, kFrames + kRate / 2);
    double tailEnergy = 0.0;
    // Frame 22050 of a stereo file starts at sample 44100; the energy is summed from there on,
    // over both channels.
    for (size_t i = static_cast<size_t>(kFrames) * 2; i < output.samples.size(); ++i) {
        tailEnergy += output.samples[i] * output.samples[i];
    }
    EXPECT_GT(tailEnergy, 0.0);
}

// Without --tail the render goes on after the input until the output is silent and ends at its
// last sound, or at the plug-in's reported tail if that comes first: it is the same as a render
// with a long fixed tail up to there. Silence is what the file stores as 0 (24-bit zeros for a
// float file). At the defaults the ringing ends well before the reported tail; at the longest
// settings it may reach it. --tail 0 cuts the ringing at the input's end.
TEST_F(RenderTool, DefaultTailKeepsTheRingingUpToItsLastSoundAndTailZeroCutsIt) {
    std::vector<double> floats(stereo.size());
    // A 24-bit integer divided by 2^23 fits a float exactly, so this file carries the same signal
    // as stereo.wav.
    for (size_t i = 0; i < stereo.size(); ++i) {
        floats[i] = stereo[i] / 8388608.0;
    }
    WriteRaw(folder / "float.wav", SF_FORMAT_WAV | SF_FORMAT_FLOAT, 2, floats);
    const std::int64_t reported = ReportedTailFrames(kRate);
    // The reported tail must leave room after the input, or the cases meant to fall silent before
    // the cap would say little.
    ASSERT_GT(reported, kRate / 2);
    const std::vector<std::string> longest = {
        "--param",        "Mix=100", "--param",       "Reverb Depth=91", "--param",
        "Reverb Pitch=0", "--param", "Reverb Time=4", "--param",         "Reverb Volume=250"};
    struct Case {
        std::string in;
        std::vector<std::string> settings;
        // For a float file the limit is 2^-24, half a 24-bit step: what lies at or below it would
        // round to zero in 24 bits. For the 24-bit files it is 0, as the stored integers show
        // silence directly.
        double silenceLimit; // in the file's raw values
        bool silentBeforeTheCap;
    };
    const Case cases[] = {
        {"stereo.wav", {"--param", "Mix=100"}, 0.0, true},
        {"mono.flac", {"--param", "Mix=100", "--param", "Reverb Depth=85"}, 0.0, true},
        {"float.wav", {"--param", "Mix=100"}, std::ldexp(1.0, -24), true},
        {"stereo.wav", longest, 0.0, false},
        {"float.wav", longest, std::ldexp(1.0, -24), false},
    };
    // The division rounds down, so adding 2 puts the long render more than a second past the
    // reported tail. With 100000 frames reported it is 2 + 2 = 4 seconds, or 176400 frames.
    const std::int64_t longTailSeconds = reported / kRate + 2;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in + " " + ::testing::PrintToString(c.settings));
        // The three renders share this list. The tail option stays in the first two places and the
        // output file in the last, because the edits below go by position.
        std::vector<std::string> args = {"--tail", "0"};
        args.insert(args.end(), c.settings.begin(), c.settings.end());
        args.insert(args.end(), {folder / c.in, folder / "cut.wav"});
        ASSERT_EQ(Run(args).exitCode, 0);
        args[1] = std::to_string(longTailSeconds);
        args.back() = folder / "long.wav";
        ASSERT_EQ(Run(args).exitCode, 0);
        // Drops "--tail" and its value, which leaves the default tail to be tested.
        args.erase(args.begin(), args.begin() + 2);
        args.back() = folder / "default.wav";
        ASSERT_EQ(Run(args).exitCode, 0);

        const Audio cut = ReadRaw(folder / "cut.wav");
        const Audio full = ReadRaw(folder / "long.wav");
        const Audio ended = ReadRaw(folder / "default.wav");
        const auto channels = static_cast<std::int64_t>(full.info.channels);
        ASSERT_EQ(cut.info.frames, kFrames);
        ASSERT_EQ(full.info.frames, kFrames + longTailSeconds * kRate);
        // Starts at the input's length because the input is kept whole, even if its last frames
        // are silent.
        std::int64_t lastSound = kFrames;
        // The search in the long render stops at the reported tail, where the default tail is cut
        // as well. Sound after that point must not count.
        for (std::int64_t i = 0; i < (kFrames + reported) * channels; ++i) {
            if (std::fabs(full.samples[static_cast<size_t>(i)]) > c.silenceLimit) {
                // Turns a sample index into a frame count: in stereo, i = 50001 belongs to frame
                // 25000, so 25001 frames are kept.
                lastSound = i / channels + 1;
            }
        }
        EXPECT_GT(lastSound, kFrames);
        EXPECT_EQ(ended.info.frames, lastSound);
        if (c.silentBeforeTheCap) {
            // Strictly shorter, so these cases show that the silence ended the render and not the
            // cap.
            EXPECT_LT(ended.info.frames, kFrames + reported);
        }
        // Both shorter files must be the beginning of the long one, sample for sample: the tail
        // setting decides where a render stops, not what it holds.
        EXPECT_TRUE(std::equal(ended.samples.begin(), ended.samples.end(), full.samples.begin()));
        EXPECT_TRUE(std::equal(cut.samples.begin(), cut.samples.end(), full.samples.begin()));
    }
}

TEST_F(RenderTool, SavedStateHoldsTheValuesAndReproducesTheRender) {
    const ToolResult first =
        Run({"--param", "Mix=45", "--param", "Reverb Pitch=3", "--param", "Stereo Switch=0",
             "--save-state", folder / "state.bin", folder / "stereo.wav", folder / "first.wav"});
    ASSERT_EQ(first.exitCode, 0) << first.err;
    const std::vector<std::uint8_t> state = ReadBytes(folder / "state.bin");
    // The state is eight doubles, 64 bytes, and a four-byte bypass flag. A value's offset is its
    // parameter id times 8: Reverb Pitch has id 4 and sits at 32.
    ASSERT_EQ(state.size(), 68u);
    // 45 of 100 passes through the normalized value, which may cost a last digit, hence the
    // tolerance. Step 3 of 4 is 0.75, which is exact, so Reverb Pitch can be compared for
    // equality.
    EXPECT_NEAR(DoubleAt(state, 0), 45.0, 1e-9);  // Mix
    EXPECT_NEAR(DoubleAt(state, 8), 110.0, 1e-9); // Master Volume at its default
    EXPECT_EQ(DoubleAt(state, 32), 3.0);          // Reverb Pitch
    EXPECT_EQ(DoubleAt(state, 40), 0.0);          // Stereo Switch
    EXPECT_EQ(std::vector<std::uint8_t>(state.end() - 4, state.end()),
              (std::vector<std::uint8_t>{0, 0, 0, 0}));

    const ToolResult second =
        Run({"--load-state", folder / "state.bin", folder / "stereo.wav", folder / "second.wav"});
    ASSERT_EQ(second.exitCode, 0) << second.err;
    // Whole files are compared, headers included, so loading the state must give the very render
    // that its parameters gave.
    EXPECT_EQ(ReadBytes(folder / "first.wav"), ReadBytes(folder / "second.wav"));

    // Loaded, changed on the command line and saved again without rendering anything.
    const ToolResult resaved = Run({"--load-state", folder / "state.bin", "--bypass",
                                    "--save-state", folder / "bypassed.bin"});
    ASSERT_EQ(resaved.exitCode, 0) << resaved.err;
    const std::vector<std::uint8_t> bypassed = ReadBytes(folder / "bypassed.bin");
    ASSERT_EQ(bypassed.size(), 68u);
    // Switching bypass on must leave the 64 bytes of values as loaded and change just the flag, a
    // little-endian 1.
    EXPECT_EQ(std::vector<std::uint8_t>(bypassed.begin(), bypassed.begin() + 64),
              std::vector<std::uint8_t>(state.begin(), state.begin() + 64));
    EXPECT_EQ(std::vector<std::uint8_t>(bypassed.end() - 4, bypassed.end()),
              (std::vector<std::uint8_t>{1, 0, 0, 0}));

    // The bypass flag travels with the state: the render passes the input through.
    const ToolResult third =
        Run({"--load-state", folder / "bypassed.bin", folder / "stereo.wav", folder / "third.wav"});
    ASSERT_EQ(third.exitCode, 0) << third.err;
    // The state still holds a Mix of 45, so an ignored flag would show as reverb in the output.
    // Samples are compared, not file bytes, because the headers need not agree.
    EXPECT_EQ(ReadRaw(folder / "third.wav").samples, ReadRaw(folder / "stereo.wav").samples);
}

TEST_F(RenderTool, PresetFileLoadsAndFilesItCannotUseAreRefused) {
    const std::string preset = std::string(TIDEWELL_PRESET_DIR) + "/Deep Low Ring.vstpreset";
    // Saving the state without rendering shows what the preset put into the plug-in.
    const ToolResult loaded = Run({"--preset", preset, "--save-state", folder / "state.bin"});
    ASSERT_EQ(loaded.exitCode, 0) << loaded.err;
    const std::vector<std::uint8_t> state = ReadBytes(folder / "state.bin");
    ASSERT_EQ(state.size(), 68u);
    EXPECT_EQ(DoubleAt(state, 0), 45.0);  // Mix
    EXPECT_EQ(DoubleAt(state, 24), 85.0); // Reverb Depth
    EXPECT_EQ(DoubleAt(state, 32), 0.0);  // Reverb Pitch: the lowest row
    const ToolResult rendered = Run({"--preset", preset, folder / "stereo.wav", folder / "a.wav"});
    EXPECT_EQ(rendered.exitCode, 0) << rendered.err;

    std::vector<std::uint8_t> other = ReadBytes(preset);
    // A preset file starts with a four-byte mark and a four-byte version, then the class id as
    // text, so its first digit is byte 8. Picking between '0' and '1' makes sure that the digit
    // really changes and stays a valid one.
    other[8] = other[8] == '0' ? '1' : '0'; // the class id's first hex digit
    std::ofstream(folder / "other.vstpreset", std::ios::binary)
        .write(reinterpret_cast<const char*>(other.data()), static_cast<long>(other.size()));
    std::ofstream(folder / "text.vstpreset") << "not a preset";
    const std::vector<std::uint8_t> good = ReadBytes(preset);
    // The header still points to where the parts of the whole file lay, but the last 30 bytes are
    // gone.
    std::ofstream(folder / "cut.vstpreset", std::ios::binary)
        .write(reinterpret_cast<const char*>(good.data()), static_cast<long>(good.size() - 30));
    struct Case {
        std::string file;
        std::string message;
    };
    const Case cases[] = {
        {folder / "other.vstpreset", "is a preset for another plug-in"},
        {folder / "text.vstpreset", "is not a VST3 preset file, or it is damaged"},
        {folder / "cut.vstpreset", "is not a VST3 preset file, or it is damaged"},
        {folder / "none.vstpreset", "cannot open"},
    };
    for (const Case& c : cases) {
        const ToolResult result =
            Run({"--preset", c.file, folder / "stereo.wav", folder / "out.wav"});
        EXPECT_EQ(result.exitCode, 1) << c.file;
        // The message must name the file in quotes, so that the user knows which one was refused.
        EXPECT_NE(result.err.find("'" + c.file + "'"), std::string::npos) << result.err;
        EXPECT_NE(result.err.find(c.message), std::string::npos) << result.err;
        EXPECT_FALSE(std::ifstream(folder / "out.wav").good()) << c.file;
    }
}

// Interrupted while writing, the tool removes its hidden partial file, keeps the earlier
// output and ends by a signal it was sent, as the shell expects of an interrupted program. Also
// when signals come in a burst: timeout sends its signal both to the tool and to the tool's
// process group, so that it arrives twice at once, and an impatient user presses Ctrl-C again.
// A second signal that arrived during the clean-up used to end the tool before it removed the
// file; each burst is sent a few times, as it comes down to timing.
TEST_F(RenderTool, InterruptedRenderLeavesNoPartialFileAndEndsByTheSignal) {
    // With the counts below the test makes 17 runs of the tool.
    struct Burst {
        const char* name;
        std::vector<int> signals; // sent one after the other, at once
        bool alsoToGroup;         // each one also to the tool's process group, as timeout does
        int times;
    };
    const Burst bursts[] = {
        {"SIGINT", {SIGINT}, false, 1},
        {"SIGTERM", {SIGTERM}, false, 1},
        {"SIGHUP", {SIGHUP}, false, 1},
        {"SIGINT to the tool and its group", {SIGINT}, true, 5},
        {"SIGTERM to the tool and its group", {SIGTERM}, true, 3},
        {"five SIGINTs in a row", {SIGINT, SIGINT, SIGINT, SIGINT, SIGINT}, false, 3},
        {"SIGINT, SIGTERM and SIGHUP in a row", {SIGINT, SIGTERM, SIGHUP}, true, 3},
    };
    // Reads the folder afresh at each call. It serves both to see that rendering has begun and to
    // find what was left behind.
    const auto partialFiles = [&] {
        std::vector<std::string> names;
        for (const std::string& name : folder.Entries()) {
            if (name.find(".part") != std::string::npos) {
                names.push_back(name);
            }
        }
        return names;
    };
    for (const Burst& burst : bursts) {
        for (int attempt = 0; attempt < burst.times; ++attempt) {
            SCOPED_TRACE(std::string(burst.name) + ", attempt " + std::to_string(attempt + 1));
            std::ofstream(folder / "out.wav") << "earlier render";
            // An hour of tail in tiny blocks: far longer than the wait for the partial files
            // (the tuning file's and the output's).
            const pid_t pid = StartTool(TIDEWELL_RENDER_BINARY,
                                        {"--plugin", TIDEWELL_TEST_BUNDLE, "--tail", "3600",
                                         "--block", "16", "--tuning", folder / "out.csv",
                                         folder / "stereo.wav", folder / "out.wav"},
                                        folder.Path(), true);
            // The pid goes to kill below, where 0 would mean the test's own process group and -1
            // every process it may signal, so a failed start must stop here.
            ASSERT_GT(pid, 0);
            const auto start = std::chrono::steady_clock::now();
            // Polls every 5 ms and gives up after 30 seconds, so a tool that does not start
            // rendering cannot hang the test.
            while (partialFiles().empty() &&
                   std::chrono::steady_clock::now() - start < std::chrono::seconds(30)) {
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
            const bool rendering = !partialFiles().empty();
            if (rendering) {
                for (int signal : burst.signals) {
                    ::kill(pid, signal);
                    // A negative pid addresses the process group with that number, which requires
                    // the tool to lead a group of its own; the test is then not hit by its own
                    // signals.
                    if (burst.alsoToGroup) {
                        ::kill(-pid, signal);
                    }
                }
            } else {
                ::kill(pid, SIGKILL);
            }
            // The child is waited for before the result is judged, so a failed attempt leaves no
            // process behind. Where no partial file appeared, SIGKILL has ended the tool, and this
            // wait returns as well.
            int status = 0;
            ASSERT_EQ(::waitpid(pid, &status, 0), pid);
            ToolResult result;
            CollectToolOutput(folder.Path(), result);
            ASSERT_TRUE(rendering) << "no partial file appeared: " << result.err;
            // WTERMSIG means something only for a process that a signal ended, so this has to hold
            // before the next check.
            ASSERT_TRUE(WIFSIGNALED(status)) << "exit status " << WEXITSTATUS(status);
            // When different signals arrive together, their order of delivery is not fixed, so
            // whichever of them ended the tool is accepted.
            EXPECT_NE(std::find(burst.signals.begin(), burst.signals.end(), WTERMSIG(status)),
                      burst.signals.end())
                << "ended by " << strsignal(WTERMSIG(status));
            for (const std::string& name : partialFiles()) {
                ADD_FAILURE() << "left behind: " << name;
                ::unlink((folder / name).c_str()); // so that the next attempt waits for its own
            }
            EXPECT_EQ(ReadText(folder / "out.wav"), "earlier render");
            // Neither output may appear under its final name, as that would pass off an unfinished
            // file as a complete one.
            EXPECT_FALSE(std::ifstream(folder / "out.csv").good());
        }
    }
}

TEST_F(RenderTool, OutputOrStateFileNamingTheInputIsRefusedBeforeAnythingIsWritten) {
    // Three ways to reach the input under another path: a link to the file, a link to its folder
    // and a hard link. Comparing path texts misses all three, and resolving links still misses the
    // hard one, which is an equal name for the same file.
    ASSERT_EQ(::symlink((folder / "stereo.wav").c_str(), (folder / "link.wav").c_str()), 0);
    ASSERT_EQ(::symlink(folder.Path().c_str(), (folder / "here").c_str()), 0);
    ASSERT_EQ(::link((folder / "stereo.wav").c_str(), (folder / "hard.wav").c_str()), 0);
    const std::vector<std::uint8_t> original = ReadBytes(folder / "stereo.wav");
    const std::string in = folder / "stereo.wav";
    struct Case {
        std::vector<std::string> args;
        std::string message;
    };
    // The input may also be the one that goes through a link, and state and tuning files can
    // overwrite it just as the output can, so those are covered too.
    const std::vector<Case> cases = {
        {{in, in}, "the output '" + in + "' is the input file itself"},
        {{in, folder / "link.wav"}, "is the input file itself"},
        {{in, folder / "here/stereo.wav"}, "is the input file itself"},
        {{in, folder / "hard.wav"}, "is the input file itself"},
        {{folder / "link.wav", in}, "is the input file itself"},
        {{"--save-state", in, in, folder / "out.wav"}, "the state file '" + in + "' is the input"},
        {{"--tuning", in, in, folder / "out.wav"}, "the tuning file '" + in + "' is the input"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.args));
        const ToolResult result = Run(c.args);
        EXPECT_NE(result.exitCode, 0);
        EXPECT_NE(result.err.find(c.message), std::string::npos) << result.err;
        // A refusal that came after the file was opened for writing would show here as an emptied
        // or changed input.
        EXPECT_EQ(ReadBytes(in), original);
        for (const std::string& name : folder.Entries()) {
            EXPECT_EQ(name.find(".part"), std::string::npos) << "left behind: " << name;
            EXPECT_NE(name, "out.wav");
        }
    }
}

TEST_F(RenderTool, StateFileOfAnotherLengthIsWarnedAboutAndTakenOnlyWhenThePluginTakesIt) {
    ASSERT_EQ(Run({"--param", "Mix=45", "--save-state", folder / "state.bin"}).exitCode, 0);
    std::vector<std::uint8_t> state = ReadBytes(folder / "state.bin");
    ASSERT_EQ(state.size(), 68u);
    // Writes the bytes and returns the full path, so that a call can stand directly in an argument
    // list.
    const auto write = [&](const std::string& name, const std::vector<std::uint8_t>& bytes) {
        std::ofstream(folder / name, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()),
                   static_cast<std::streamsize>(bytes.size()));
        return folder / name;
    };
    std::vector<std::uint8_t> longer = state;
    // The first 68 bytes stay a valid state, followed by 32 filler bytes. They are not zero, so
    // they would stand out if they reached the saved state.
    longer.resize(100, 0xAB);
    // Forty bytes end cleanly after the fifth double; the other three and the bypass flag are
    // missing.
    const std::vector<std::uint8_t> shorter(state.begin(), state.begin() + 40);

    const ToolResult exact =
        Run({"--load-state", write("exact.bin", state), "--save-state", folder / "again.bin"});
    ASSERT_EQ(exact.exitCode, 0) << exact.err;
    // The right length must give no warning, or the warning in the next case would prove nothing.
    EXPECT_TRUE(exact.err.empty()) << exact.err;

    const ToolResult taken =
        Run({"--load-state", write("long.bin", longer), "--save-state", folder / "from-long.bin"});
    ASSERT_EQ(taken.exitCode, 0) << taken.err;
    EXPECT_NE(taken.err.find("warning: '" + (folder / "long.bin") +
                             "' holds 100 bytes; the plug-in's state is 68 bytes long"),
              std::string::npos)
        << taken.err;
    // The saved state is back to 68 bytes and equal to the original, so the filler was not carried
    // along.
    EXPECT_EQ(ReadBytes(folder / "from-long.bin"), state);

    const ToolResult refused = Run(
        {"--load-state", write("short.bin", shorter), "--save-state", folder / "from-short.bin"});
    EXPECT_NE(refused.exitCode, 0);
    // The warning about the length comes even when the plug-in then refuses the state, so both
    // messages are expected.
    EXPECT_NE(refused.err.find("holds 40 bytes"), std::string::npos) << refused.err;
    EXPECT_NE(refused.err.find("error: the plug-in refused the state"), std::string::npos)
        << refused.err;
    EXPECT_FALSE(std::ifstream(folder / "from-short.bin").good());
}

// A recording cut off (its header still counts the frames it was meant to hold) is rendered as
// far as it goes, with a warning naming both lengths.
TEST_F(RenderTool, TruncatedInputIsRenderedWithAWarningOfBothLengths) {
    struct Case {
        const char* name;
        int format;
    };
    const Case cases[] = {{"cut.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_24},
                          {"cut.aiff", SF_FORMAT_AIFF | SF_FORMAT_PCM_16},
                          {"whole.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_24}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string in = folder / c.name;
        WriteRaw(in, c.format, 2, stereo);
        // Names that begin with "cut" are shortened below; "whole.wav" goes through the same steps
        // untouched and must give no warning.
        const bool cut = std::string(c.name).rfind("cut", 0) == 0;
        if (cut) {
            // Opened at its end, so that tellg gives the size of the file.
            std::ifstream file(in, std::ios::binary | std::ios::ate);
            // Half the file goes, but the header stays as written. In the WAV case a frame takes 6
            // bytes, so of 22050 promised frames about 11000 remain.
            ASSERT_EQ(::truncate(in.c_str(), static_cast<off_t>(file.tellg()) / 2), 0);
        }
        // What libsndfile can still read from the cut file is the measure for the render and for
        // the second number in the warning.
        const Audio held = ReadRaw(in);
        // Mix 0 leaves no ringing, so the output ends with the input and the two lengths can be
        // compared directly.
        const ToolResult result = Run({"--param", "Mix=0", in, folder / "out.wav"});
        ASSERT_EQ(result.exitCode, 0) << result.err;
        const Audio output = ReadRaw(folder / "out.wav");
        EXPECT_EQ(output.info.frames, held.info.frames);
        if (cut) {
            // Makes sure that the cut really cost frames and did not just remove something stored
            // after the audio.
            EXPECT_LT(held.info.frames, kFrames);
            EXPECT_NE(result.err.find("warning: '" + in + "' is cut short: its header promises " +
                                      std::to_string(kFrames) + " frames, it holds " +
                                      std::to_string(held.info.frames)),
                      std::string::npos)
                << result.err;
        } else {
            EXPECT_TRUE(result.err.empty()) << result.err;
        }
    }
}

} // namespace tidewell
