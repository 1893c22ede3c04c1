#include "engine/TidewellProcessor.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "ParameterChangeSteps.h"
#include "SignalTools.h"

namespace tidewell {

namespace {

struct Stereo {
    std::vector<double> left, right;
};

// Deterministic plucky test signal: decaying partials of a few notes plus a little noise.
Stereo TestSignal(int frames, double rate, bool sameOnBoth = false) {
    Stereo s{std::vector<double>(frames), std::vector<double>(frames)};
    std::uint32_t seed = 1;
    for (int n = 0; n < frames; ++n) {
        const double t = n / rate;
        seed = seed * 1664525u + 1013904223u;
        // The top 24 bits divided by 2^24 lie in [0, 1), so the noise stays between -0.01 and
        // 0.01.
        const double noise = ((seed >> 8) / double(1u << 24) - 0.5) * 0.02;
        // The envelope restarts at 1 each half second and has fallen to exp(-1.5), about 0.22, by
        // its end.
        const double env = std::exp(-3.0 * std::fmod(t, 0.5));
        s.left[n] = env * 0.4 * std::sin(2 * kTestPi * 329.63 * t) + noise;
        // Noise enters a separate right channel with the opposite sign, so it cancels in the
        // average of the two channels.
        s.right[n] = sameOnBoth ? s.left[n] : env * 0.4 * std::sin(2 * kTestPi * 196.0 * t) - noise;
    }
    return s;
}

// Tests rely on some of these values without naming them, such as the master volume of 1.1 in an
// expected output and the width of 0.3 that feeds the channels across.
void ApplyDefaults(TidewellProcessor& p) {
    p.SetMix(0.3);
    p.SetMasterVolume(1.1);
    p.SetReverbVolume(0.9);
    p.SetReverbDepth(0.3);
    p.SetReverbPitch(2);
    p.SetStereo(true);
    p.SetStereoWidth(0.3);
    p.SetReverbTime(0);
}

std::unique_ptr<TidewellProcessor> DefaultProcessor(double rate) {
    auto p = std::make_unique<TidewellProcessor>(rate);
    ApplyDefaults(*p);
    return p;
}

// Runs the signal through in blocks of the given size with separate input and output buffers.
Stereo Render(TidewellProcessor& p, const Stereo& in, int blockFrames,
              bool secondInputMissing = false) {
    const int frames = static_cast<int>(in.left.size());
    Stereo out{std::vector<double>(frames), std::vector<double>(frames)};
    for (int first = 0; first < frames; first += blockFrames) {
        // The last block may be shorter: 12000 frames in blocks of 512 give 23 full ones and one
        // of 224.
        const int count = std::min(blockFrames, frames - first);
        const double* inputs[2] = {in.left.data() + first, in.right.data() + first};
        double* outputs[2] = {out.left.data() + first, out.right.data() + first};
        p.ProcessBlock(inputs, outputs, count, secondInputMissing);
    }
    return out;
}

// The same, but processing in place: each output channel is its input channel's memory.
Stereo RenderInPlace(TidewellProcessor& p, const Stereo& in, int blockFrames) {
    Stereo io = in;
    const int frames = static_cast<int>(in.left.size());
    for (int first = 0; first < frames; first += blockFrames) {
        const int count = std::min(blockFrames, frames - first);
        double* channels[2] = {io.left.data() + first, io.right.data() + first};
        p.ProcessBlock(channels, channels, count, false);
    }
    return io;
}

TEST(TidewellProcessor, MixZeroGivesInputTimesMasterVolumeExactly) {
    for (bool stereo : {true, false}) {
        auto p = DefaultProcessor(48000.0);
        p->SetMix(0.0);
        p->SetStereo(stereo);
        p->SetMasterVolume(3.1);
        const Stereo in = TestSignal(12000, 48000.0);
        const Stereo out = Render(*p, in, 512);
        for (size_t n = 0; n < in.left.size(); ++n) {
            const double mono = (in.right[n] + in.left[n]) * 0.5;
            // Equality holds from frame 0, so values set before the first block apply at once,
            // without the ramp that a change during playing gets.
            ASSERT_EQ(out.left[n], (stereo ? in.left[n] : mono) * 3.1) << n;
            ASSERT_EQ(out.right[n], (stereo ? in.right[n] : mono) * 3.1) << n;
        }
    }
}

TEST(TidewellProcessor, WidthHalfKeepsTheWetChannelsApart) {
    auto p = DefaultProcessor(48000.0);
    p->SetStereoWidth(0.5);
    p->SetMix(1.0);
    Stereo in = TestSignal(20000, 48000.0);
    // With a silent right input and width 0.5, a right output other than exactly 0 could only have
    // come across from the left channel.
    std::fill(in.right.begin(), in.right.end(), 0.0);
    const Stereo out = Render(*p, in, 256);
    double leftEnergy = 0.0;
    for (size_t n = 0; n < out.left.size(); ++n) {
        ASSERT_EQ(out.right[n], 0.0) << n;
        leftEnergy += out.left[n] * out.left[n];
    }
    // Keeps the test from passing on an output that is silent altogether.
    EXPECT_GT(leftEnergy, 1.0);
}

TEST(TidewellProcessor, WidthBelowHalfCrossFeedsTheWetSignal) {
    auto p = DefaultProcessor(48000.0);
    Stereo in = TestSignal(20000, 48000.0);
    std::fill(in.right.begin(), in.right.end(), 0.0);
    const Stereo out = Render(*p, in, 256);
    // The right input is silent, its dry part included, so this energy is wet signal from the
    // left.
    double rightEnergy = 0.0;
    for (double v : out.right) {
        rightEnergy += v * v;
    }
    EXPECT_GT(rightEnergy, 1e-3);
}

TEST(TidewellProcessor, InPlaceProcessingGivesTheSameOutputAsSeparateBuffers) {
    for (bool stereo : {true, false}) {
        auto separate = DefaultProcessor(48000.0);
        auto inPlace = DefaultProcessor(48000.0);
        separate->SetStereo(stereo);
        inPlace->SetStereo(stereo);
        // With stereo off both outputs depend on both inputs, so a channel written before the
        // other has been read would show up here.
        const Stereo in = TestSignal(30000, 48000.0);
        const Stereo a = Render(*separate, in, 1000);
        const Stereo b = RenderInPlace(*inPlace, in, 1000);
        EXPECT_EQ(a.left, b.left) << stereo;
        EXPECT_EQ(a.right, b.right) << stereo;
    }
}

TEST(TidewellProcessor, OutputDoesNotDependOnTheBlockSize) {
    const Stereo in = TestSignal(30000, 96000.0);
    auto whole = DefaultProcessor(96000.0);
    auto small = DefaultProcessor(96000.0);
    const Stereo a = Render(*whole, in, 30000);
    // Blocks of 7 are odd against the rate factor of 2 at 96000 Hz, so their starts fall on both
    // phases of the decimation.
    const Stereo b = Render(*small, in, 7);
    EXPECT_EQ(a.left, b.left);
    EXPECT_EQ(a.right, b.right);
}

TEST(TidewellProcessor, StereoOffProcessesTheAverageAndChannelOneResumesFromSilence) {
    // Width 0.5 keeps channel 1's wet signal alone on the right output.
    for (double rate : {48000.0, 96000.0}) {
        // The 20 ms crossfade is 960 frames at 48000 Hz and 1920 at 96000 Hz.
        const int crossfade = static_cast<int>(0.02 * rate);
        auto paused = DefaultProcessor(rate);
        paused->SetReverbTime(4);
        paused->SetReverbDepth(0.9);
        paused->SetStereoWidth(0.5);
        Render(*paused, TestSignal(8000, rate), 512);
        paused->SetStereo(false);
        // Both channels run while the outputs crossfade to the mono form.
        Render(*paused, TestSignal(crossfade, rate), crossfade);
        // A block that ends exactly with the crossfade still counts two channels; the drop to one
        // shows after the next rendering.
        EXPECT_EQ(paused->ChannelCount(), 2);
        // If channel 1 ran during the mono stretch, its tone output would move; finding the same
        // value afterwards shows that it stood still.
        const double toneBefore = paused->Tone(1).LastOutput();
        const Stereo mono = Render(*paused, TestSignal(9000, rate), 512);
        EXPECT_EQ(mono.left, mono.right);
        EXPECT_EQ(paused->ChannelCount(), 1);
        EXPECT_EQ(paused->Tone(1).LastOutput(), toneBefore);

        // On silence, once the outputs have left channel 0's mono form, channel 1 has nothing
        // to play but what it held when it stopped.
        paused->SetStereo(true);
        const Stereo silence{std::vector<double>(20000), std::vector<double>(20000)};
        const Stereo resumed = Render(*paused, silence, 512);
        EXPECT_TRUE(std::all_of(resumed.right.begin() + crossfade, resumed.right.end(),
                                [](double x) { return x == 0.0; }))
            << rate;
        EXPECT_NE(resumed.left, silence.left) << "channel 0 rings on";
    }
}

TEST(TidewellProcessor, SecondBankThatStoodStillResumesFromSilence) {
    // Without comb feedback only the filters' decay is left of the first bank a second after
    // the input stops; a bank that replayed what it held would stand far above it.
    const double rate = 48000.0;
    auto p = DefaultProcessor(rate);
    p->SetMix(1.0);
    p->SetReverbDepth(0.0);
    p->SetReverbTime(3);
    // Sound in time mode 3 fills the second bank; mode 0 then stops it for a second while the
    // first bank decays, and mode 2 starts it again.
    Render(*p, TestSignal(48000, rate), 512);
    p->SetReverbTime(0);
    const Stereo silence{std::vector<double>(48000), std::vector<double>(48000)};
    const Stereo before = Render(*p, silence, 512);
    p->SetReverbTime(2);
    const Stereo after = Render(*p, silence, 512);
    auto peak = [](const Stereo& s, size_t from) {
        double largest = 0.0;
        for (size_t n = from; n < s.left.size(); ++n) {
            largest = std::max({largest, std::fabs(s.left[n]), std::fabs(s.right[n])});
        }
        return largest;
    };
    // Compares the whole second after the restart with the last 4800 frames, 0.1 s, before it, a
    // level that the first bank's decay alone stays under.
    EXPECT_LE(peak(after, 0), peak(before, 43200));
}

// A melody of sustained notes, each 0.3 s, so that the profile keeps changing.
std::vector<double> Melody(int frames, double rate) {
    const double notes[] = {329.63, 220.0, 392.0, 293.66, 246.94};
    std::vector<double> out(frames);
    for (int n = 0; n < frames; ++n) {
        const double t = n / rate;
        out[n] = 0.4 * std::sin(2 * kTestPi * notes[static_cast<int>(t / 0.3) % 5] * t);
    }
    return out;
}

TEST(TidewellProcessor, SingleInputFeedsBothChannelsWhichStillDifferByRetuneDirection) {
    auto p = DefaultProcessor(48000.0);
    p->SetMix(1.0);
    p->SetStereoWidth(0.5);
    const std::vector<double> melody = Melody(96000, 48000.0);
    const Stereo in{melody, std::vector<double>(melody.size(), 0.25)}; // right must not be read
    const Stereo out = Render(*p, in, 512, true);
    // Until the lines first retune both channels run the same lines on the same input.
    for (int n = 0; n < 5081; ++n) {
        // 5080 is 254 * 20, the sample that completes the first analysis at 48000 Hz, so no retune
        // can be heard up to and including it.
        ASSERT_EQ(out.left[n], out.right[n]) << n;
    }
    // After that, channel 0 searches upward for a present pitch class and channel 1 downward,
    // which is what separates the two outputs.
    EXPECT_NE(out.left, out.right);
}

TEST(TidewellProcessor, DecimatedRatesTuneTheNetworkAtTheBaseRate) {
    const struct {
        double rate;
        int factor;
        double base;
    } cases[] = {{44100, 1, 44100},  {48000, 1, 48000},  {88200, 2, 44100}, {96000, 2, 48000},
                 {192000, 4, 48000}, {384000, 8, 48000}, {32000, 1, 48000}, {176400, 1, 48000}};
    // 88200 and the higher multiples listed are divided down to 44100 or 48000; 32000 and 176400
    // run undivided, with factor 1, and are tuned as if at 48000.
    for (const auto& c : cases) {
        auto p = DefaultProcessor(c.rate);
        EXPECT_EQ(p->RateFactor(), c.factor) << c.rate;
        EXPECT_EQ(p->Network(0).SampleRate(), c.base) << c.rate;
        EXPECT_EQ(p->Tone(1).BaseRate(), c.base) << c.rate;
        const Stereo out = Render(*p, TestSignal(20000, c.rate), 512);
        for (size_t n = 0; n < out.left.size(); ++n) {
            ASSERT_TRUE(std::isfinite(out.left[n]) && std::isfinite(out.right[n])) << c.rate;
        }
    }
}

TEST(TidewellProcessor, EmptyBlockChangesNothingButTheChannelCount) {
    auto p = DefaultProcessor(48000.0);
    const Stereo in = TestSignal(3000, 48000.0);
    auto reference = DefaultProcessor(48000.0);
    p->SetStereo(false);
    // Off and on again with no frame in between must leave no crossfade behind; the empty block
    // has no sample to write, so dummy stays 7.
    p->SetStereo(true);
    double dummy = 7.0;
    const double* inputs[2] = {&dummy, &dummy};
    double* outputs[2] = {&dummy, &dummy};
    p->ProcessBlock(inputs, outputs, 0, false);
    EXPECT_EQ(dummy, 7.0);
    EXPECT_EQ(Render(*p, in, 300).left, Render(*reference, in, 300).left);
}

TEST(TidewellProcessor, ResetKeepsTheTailRinging) {
    auto p = DefaultProcessor(48000.0);
    p->SetMix(1.0);
    Render(*p, TestSignal(10000, 48000.0), 512);
    p->Reset(48000.0);
    const Stereo silence{std::vector<double>(2000), std::vector<double>(2000)};
    const Stereo out = Render(*p, silence, 512);
    double energy = 0.0;
    for (double v : out.left) {
        energy += v * v;
    }
    EXPECT_GT(energy, 1e-6);
}

TEST(TidewellProcessor, DepthPitchAndTimeReachBothNetworks) {
    auto p = DefaultProcessor(48000.0);
    p->SetReverbDepth(0.91);
    p->SetReverbPitch(4);
    p->SetReverbTime(2);
    for (int ch = 0; ch < 2; ++ch) {
        for (const TunedDelayLine& line : p->Network(ch).bank1) {
            EXPECT_EQ(line.feedback, 0.91);
            EXPECT_EQ(line.Octave(), 4);
        }
        EXPECT_EQ(p->Network(ch).TimeMode(), 2);
        EXPECT_EQ(p->Network(ch).bank2[0].Octave(), 5);
    }
    p->SetReverbDepth(1.0);
    // A depth of 1 is stored as 0.9999: a loop with a feedback of exactly 1 would never die away.
    EXPECT_EQ(p->Network(1).bank1[3].feedback, 0.9999);
}

TEST(TidewellProcessor, PitchRowsOutsideTheTableAreLimited) {
    auto p = DefaultProcessor(48000.0);
    // Rows run from 0 to 4; values beyond either end take the nearest one, and the limited row
    // survives a Reset.
    p->SetReverbPitch(-4);
    EXPECT_EQ(p->Network(0).bank1[0].Octave(), 0);
    p->SetReverbPitch(9);
    EXPECT_EQ(p->Network(1).bank1[2].Octave(), 4);
    p->Reset(48000.0);
    EXPECT_EQ(p->Network(1).bank1[2].Octave(), 4);
}

// The level a parameter sets, or the form of the signal path it picks, moves over 20 ms: the
// largest step between neighbouring output samples after a change stays within twice the
// largest one of the signal before it.
TEST(TidewellProcessor, LevelChangesRampWithoutAJump) {
    typedef ParameterSetters Set;
    const ParameterChange changes[] = {
        {"Master Volume", 48000, Set::MasterVolume, 3.1, 1.1},
        {"Mix", 48000, Set::Mix, 1.0, 0.0},
        {"Reverb Volume", 48000, Set::ReverbVolume, 2.5, 0.0},
        {"Reverb Volume decimated", 96000, Set::ReverbVolume, 2.5, 0.0},
        {"Stereo Width", 44100, Set::StereoWidth, 0.5, 0.0},
        {"Reverb Time on", 48000, Set::ReverbTime, 0, 4},
        {"Reverb Time on decimated", 192000, Set::ReverbTime, 0, 2},
        {"Reverb Time off", 48000, Set::ReverbTime, 4, 0},
        {"Stereo Switch off", 48000, Set::StereoSwitch, 1, 0},
        {"Stereo Switch on", 48000, Set::StereoSwitch, 0, 1},
        {"Stereo Switch on decimated", 96000, Set::StereoSwitch, 0, 1},
        // The dry signal alone: channel 0's input moves between the average and its own.
        {"Stereo Switch off, dry", 44100, Set::StereoSwitch, 1, 0, 0.0},
    };
    for (const ParameterChange& c : changes) {
        SCOPED_TRACE(c.name);
        const StepsAroundChange steps = MeasureStepsAroundChange(c);
        // Master volume going from 3.1 to 1.1 over 960 frames moves the gain by about 0.002 per
        // frame, while a change in one step would drop the output to about a third between two
        // neighbouring samples.
        EXPECT_LE(steps.after, 2.0 * steps.before);
    }
}

TEST(TidewellProcessor, AValueSentAgainLetsTheRampInFlightEnd) {
    // Hosts may send an unchanged value with every block; the ramp still ends after 20 ms and
    // the output is then exactly the settled one.
    const double rate = 48000.0;
    auto p = DefaultProcessor(rate);
    p->SetMix(1.0);
    const Stereo in = TestSignal(10240, rate);
    Render(*p, in, 512);
    Stereo out{std::vector<double>(10240), std::vector<double>(10240)};
    // Blocks of 256 are shorter than the 960-frame ramp, so if a repeated value restarted it, it
    // would never reach its end.
    for (int first = 0; first < 10240; first += 256) {
        p->SetMix(0.0);
        p->SetStereo(false);
        const double* inputs[2] = {in.left.data() + first, in.right.data() + first};
        double* outputs[2] = {out.left.data() + first, out.right.data() + first};
        p->ProcessBlock(inputs, outputs, 256, false);
    }
    for (int n = 960; n < 10240; ++n) {
        // Mix 0 and stereo off leave the average of the inputs times the default volume of 1.1, to
        // the exact double.
        ASSERT_EQ(out.left[n], (in.left[n] + in.right[n]) * 0.5 * 1.1) << n;
    }
    EXPECT_EQ(p->ChannelCount(), 1);
}

TEST(TidewellProcessor, RatesTooLowForAFrameOfRestStillProcessEveryBlock) {
    // Eight seconds of such a rate round to no frame at all; the block loop must still move on.
    for (const double rate : {0.01, 1e-300}) {
        SCOPED_TRACE(rate);
        auto p = DefaultProcessor(rate);
        const Stereo signal = TestSignal(600, 44100.0);
        Stereo in = signal;
        // 300 zeros fill the first block of 256 and reach 44 frames into the second, so both a
        // wholly silent block and one in which sound begins are run.
        in.left.insert(in.left.begin(), 300, 0.0);
        in.right.insert(in.right.begin(), 300, 0.0);
        const Stereo out = Render(*p, in, 256);
        // Render sizes its output from the input, so what this test really waits for is that the
        // call returns.
        EXPECT_EQ(out.left.size(), in.left.size());
    }
}

TEST(TidewellProcessor, AfterLongSilenceRendersAsAFreshInstance) {
    // The same signal after 9 s and after 14.3 s of silence (with other sound before it), and
    // in a fresh instance: the same doubles.
    const double rate = 44100.0;
    const int block = 512;
    const Stereo before = TestSignal(static_cast<int>(1.3 * rate), rate);
    const Stereo signal = TestSignal(static_cast<int>(1.0 * rate), rate, true);
    // Renders optional sound, silence and the signal in one run and returns only the output under
    // the signal, so that results with histories of different length line up.
    auto renderAfter = [&](double silenceSeconds, bool soundBefore) {
        auto p = DefaultProcessor(rate);
        p->SetReverbDepth(0.91);
        p->SetReverbTime(4);
        Stereo in;
        const int silence = static_cast<int>(silenceSeconds * rate);
        for (auto part : {&Stereo::left, &Stereo::right}) {
            std::vector<double>& channel = in.*part;
            if (soundBefore) {
                channel = before.*part;
            }
            channel.insert(channel.end(), silence, 0.0);
            channel.insert(channel.end(), (signal.*part).begin(), (signal.*part).end());
        }
        Stereo out = Render(*p, in, block);
        const std::ptrdiff_t start = out.left.size() - signal.left.size();
        return Stereo{std::vector<double>(out.left.begin() + start, out.left.end()),
                      std::vector<double>(out.right.begin() + start, out.right.end())};
    };
    const Stereo fresh = renderAfter(0.0, false);
    // The signal does not begin on a block boundary after the silences: 57330 + 396900 frames put
    // it 86 frames into a block and 57330 + 630630 put it 344 frames in, while the fresh instance
    // gets it at frame 0.
    for (const double silence : {9.0, 14.3}) {
        SCOPED_TRACE(silence);
        const Stereo afterSilence = renderAfter(silence, true);
        EXPECT_EQ(afterSilence.left, fresh.left);
        EXPECT_EQ(afterSilence.right, fresh.right);
    }
}

// Nothing sounds at rest, so a row, a bank or the stereo form set then holds at once, as in a
// fresh instance made with it, whichever way a host sends it: before the reset its activation
// makes (a project loaded, then played), with the first block (automation), before a reset that
// comes after silent blocks (a host activating the effect again to export), or after the effect
// came to rest from other sound.
TEST(TidewellProcessor, SettingsMadeAtRestHoldAtOnceWhicheverWayTheyArrive) {
    const double rate = 48000.0;
    const int block = 512;
    const Stereo signal = TestSignal(static_cast<int>(1.0 * rate), rate);
    Stereo soundThenRest = TestSignal(static_cast<int>(0.5 * rate), rate, true);
    soundThenRest.left.resize(soundThenRest.left.size() + static_cast<size_t>(9 * rate), 0.0);
    soundThenRest.right.resize(soundThenRest.left.size(), 0.0);
    const struct {
        const char* name;
        void (*apply)(TidewellProcessor&);
    } settings[] = {
        {"Reverb Pitch 1", [](TidewellProcessor& p) { p.SetReverbPitch(1); }},
        {"Reverb Time 2", [](TidewellProcessor& p) { p.SetReverbTime(2); }},
        {"Stereo Switch off", [](TidewellProcessor& p) { p.SetStereo(false); }},
        {"the defaults", [](TidewellProcessor&) {}},
    };
    for (const auto& setting : settings) {
        SCOPED_TRACE(setting.name);
        auto beforeReset = DefaultProcessor(rate);
        setting.apply(*beforeReset);
        beforeReset->Reset(rate);
        const Stereo expected = Render(*beforeReset, signal, block);

        auto withFirstBlock = DefaultProcessor(rate);
        setting.apply(*withFirstBlock);
        const Stereo first = Render(*withFirstBlock, signal, block);
        EXPECT_EQ(first.left, expected.left);
        EXPECT_EQ(first.right, expected.right);

        auto resetAtRest = DefaultProcessor(rate);
        setting.apply(*resetAtRest);
        Render(*resetAtRest, Stereo{std::vector<double>(block), std::vector<double>(block)}, block);
        resetAtRest->Reset(rate);
        const Stereo reset = Render(*resetAtRest, signal, block);
        EXPECT_EQ(reset.left, expected.left);
        EXPECT_EQ(reset.right, expected.right);

        auto afterRest = DefaultProcessor(rate);
        Render(*afterRest, soundThenRest, block);
        setting.apply(*afterRest);
        const Stereo later = Render(*afterRest, signal, block);
        EXPECT_EQ(later.left, expected.left);
        EXPECT_EQ(later.right, expected.right);
    }
}

TEST(TidewellProcessor, NonFiniteInputSamplesEnterAsZero) {
    // Each non-finite value in either channel, at a block's first, inner and last frame (and
    // in the 256-frame passes inside a block): the whole output is that of a 0 there.
    const double rate = 48000.0;
    const int frames = 9000;
    const int block = 600;
    const Stereo signal = TestSignal(frames, rate);
    const double values[] = {std::nan(""), INFINITY, -INFINITY};
    // With blocks of 600 these are the first frame of block 0, frame 137 of block 2, the last
    // frame of block 1, and frame 256 of block 4, where a second pass of 256 begins.
    const int positions[] = {0, 1337, 2 * block - 1, 4 * block + 256};
    for (const int channel : {0, 1})
        for (const double value : values)
            for (const int at : positions) {
                SCOPED_TRACE(testing::Message()
                             << "channel " << channel << ", value " << value << ", frame " << at);
                // Both renderings use the same signal and settings and differ in one input sample,
                // 0 here and the non-finite value below.
                Stereo zeroed = signal;
                (channel == 0 ? zeroed.left : zeroed.right)[at] = 0.0;
                Stereo planted = signal;
                (channel == 0 ? planted.left : planted.right)[at] = value;
                auto expectedProcessor = DefaultProcessor(rate);
                expectedProcessor->SetMix(0.6);
                auto processor = DefaultProcessor(rate);
                processor->SetMix(0.6);
                const Stereo expected = Render(*expectedProcessor, zeroed, block);
                const Stereo actual = Render(*processor, planted, block);
                for (int n = 0; n < frames; ++n) {
                    ASSERT_TRUE(std::isfinite(actual.left[n]) && std::isfinite(actual.right[n]))
                        << "frame " << n;
                }
                EXPECT_EQ(actual.left, expected.left);
                EXPECT_EQ(actual.right, expected.right);
            }
}

} // namespace

} // namespace tidewell
