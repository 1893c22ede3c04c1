/*
 * Drives the built plug-in through its VST3 interfaces as a host would and checks bus layouts,
 * setup, parameter handling and the rendered samples. Tests that render audio first choose buses,
 * sample size, block length and rate with Start or StartBuses, then hand ProcessBuffers to
 * process. Parameter changes mostly travel as queue points inside a block, and their effect is
 * read back through the controller, either as a normalized value or as the decoded State. Exact
 * sound is checked against a second instance, a second render or a stored hash, with no tolerance.
 * Outputs filled with 7.0 beforehand reveal which samples the plug-in wrote.
 */
#include "tests/vst3/PluginFixture.h"

#include "tools/vst3host/Utf16Text.h"
#include "vst3/Vst3Ids.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace tidewell {

namespace {

// Speaker arrangements are bit masks with one bit per channel: 0x80000 has one bit set, 0x3 has
// two and 0x103 has three.
constexpr SpeakerArrangement kMono = 0x80000;
constexpr SpeakerArrangement kStereo = 0x3;
constexpr SpeakerArrangement kThree = 0x103;
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// A deterministic test signal, exactly representable in single precision.
float TestSample(int channel, int frame) {
    // Channel 1 runs at twice the phase of channel 0, so swapped or duplicated channels show up in
    // a comparison. The two sines add up to at most 0.75.
    const double phase = 0.013 * frame * (channel + 1);
    return static_cast<float>(0.5 * std::sin(phase) + 0.25 * std::sin(7.1 * phase));
}

// A minor chord with a little noise at 44100 Hz, for the pitch following to act on.
float ChordSample(int frame) {
    constexpr double kTwoPi = 6.283185307179586;
    const double t = frame / 44100.0;
    // The unsigned product wraps modulo 2^32 by definition, so this noise is repeatable. Its top
    // 16 bits give a value from -0.5 up to just below 0.5: frame 1 gives 40503 / 65536 - 0.5,
    // about 0.118.
    const double noise = ((static_cast<unsigned>(frame) * 2654435761u) >> 16) / 65536.0 - 0.5;
    return static_cast<float>(0.2 * std::sin(kTwoPi * 220.0 * t) +
                              0.15 * std::sin(kTwoPi * 261.63 * t) +
                              0.1 * std::sin(kTwoPi * 329.63 * t) + 0.01 * noise);
}

// Writes to the start of the buffers, while firstFrame picks where in the signal to begin; passing
// block * length continues the signal across blocks. The 64-bit buffers receive the same
// single-precision values as the 32-bit ones, so both widths can be compared on identical input.
void FillInputs(ProcessBuffers& buffers, int frames, int firstFrame = 0) {
    for (int c = 0; c < buffers.InputChannels(); ++c) {
        for (int t = 0; t < frames; ++t) {
            const float v = TestSample(c, firstFrame + t);
            if (buffers.SampleSize() == kSample64) {
                buffers.Input64(c)[t] = v;
            } else {
                buffers.Input32(c)[t] = v;
            }
        }
    }
}

// A 32-bit sample widens to double without rounding, so callers can compare the result for exact
// equality at either sample size.
double Output(ProcessBuffers& buffers, int channel, int frame) {
    return buffers.SampleSize() == kSample64 ? buffers.Output64(channel)[frame]
                                             : buffers.Output32(channel)[frame];
}

// Every output sample equals the input sample, as in a pass-through.
void ExpectOutputIsInput(ProcessBuffers& buffers, int frames) {
    // Reads the input of the same channel number as each output, so the buffers need at least as
    // many inputs as outputs. A failed ASSERT leaves this helper, not the calling test.
    for (int c = 0; c < buffers.OutputChannels(); ++c) {
        for (int t = 0; t < frames; ++t) {
            const bool wide = buffers.SampleSize() == kSample64;
            ASSERT_EQ(Output(buffers, c, t), wide ? buffers.Input64(c)[t] : buffers.Input32(c)[t])
                << c << ":" << t;
        }
    }
}

class Processing : public PluginFixture {
protected:
    // Queries bus 0, the main bus of the given direction. The info starts zeroed, so a query that
    // fails without filling it yields an empty name and a failed expectation rather than stray
    // memory.
    std::string BusName(BusDirection dir) {
        BusInfo info{};
        EXPECT_EQ(Component()->getBusInfo(kAudio, dir, 0, info), kResultOk);
        return Utf16ToUtf8(info.name);
    }
    int32 BusChannels(BusDirection dir) {
        BusInfo info{};
        EXPECT_EQ(Component()->getBusInfo(kAudio, dir, 0, info), kResultOk);
        return info.channelCount;
    }
    // Mix 0: the output is the input times "Master Volume" (110 % by default).
    void SetDryOnly() { Automate(kMix, 0.0); }
};

} // namespace

TEST_F(Processing, InitializeCreatesStereoMainBusesAndNoEventBuses) {
    EXPECT_EQ(BusName(kInput), "Main Input");
    EXPECT_EQ(BusName(kOutput), "Output");
    EXPECT_EQ(BusChannels(kInput), 2);
    EXPECT_EQ(BusChannels(kOutput), 2);
    EXPECT_EQ(Component()->getBusCount(kEvent, kInput), 0);
    EXPECT_EQ(Component()->getBusCount(kEvent, kOutput), 0);
    BusInfo info{};
    // Bus 0 is the sole audio input, so 1 is the first index past the end and -1 the first below
    // the start; both must be refused.
    EXPECT_EQ(Component()->getBusInfo(kAudio, kInput, 1, info), kInvalidArgument);
    EXPECT_EQ(Component()->getBusInfo(kAudio, kInput, -1, info), kInvalidArgument);
}

// Runs each request on a fresh stereo instance and checks result, names, channel counts and
// arrangements together. A refusal must leave the initial stereo buses, which is why the refused
// rows all expect "Main Input", 2 and 2.
TEST_F(Processing, BusNegotiationAcceptsMonoMonoToStereoAndStereoOnly) {
    struct Case {
        const char* what;
        std::vector<SpeakerArrangement> inputs;
        std::vector<SpeakerArrangement> outputs;
        tresult result;
        const char* inputName;
        int32 inputChannels;
        int32 outputChannels;
    };
    // The input bus name tells whether the bus was replaced: a stereo request keeps "Main Input",
    // while an accepted mono input appears as "Input". The output is called "Output" in every row.
    const Case cases[] = {
        {"stereo keeps the buses", {kStereo}, {kStereo}, kResultOk, "Main Input", 2, 2},
        {"mono replaces them", {kMono}, {kMono}, kResultOk, "Input", 1, 1},
        {"mono to stereo replaces the input", {kMono}, {kStereo}, kResultOk, "Input", 1, 2},
        {"stereo to mono", {kStereo}, {kMono}, kResultFalse, "Main Input", 2, 2},
        {"three channels", {kThree}, {kThree}, kResultFalse, "Main Input", 2, 2},
        {"mono to three", {kMono}, {kThree}, kResultFalse, "Main Input", 2, 2},
        {"two input buses", {kStereo, kStereo}, {kStereo}, kResultFalse, "Main Input", 2, 2},
        {"no input arrangement", {}, {kStereo}, kResultFalse, "Main Input", 2, 2},
        {"no output arrangement", {kStereo}, {}, kResultFalse, "Main Input", 2, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Renew();
        // setBusArrangements takes pointers to non-const data, so the constant table rows are
        // copied first.
        std::vector<SpeakerArrangement> in = c.inputs;
        std::vector<SpeakerArrangement> out = c.outputs;
        // An empty list is passed as a null pointer with a count of 0, the way a host without
        // buses in that direction would call.
        EXPECT_EQ(Processor()->setBusArrangements(
                      in.empty() ? nullptr : in.data(), static_cast<int32>(in.size()),
                      out.empty() ? nullptr : out.data(), static_cast<int32>(out.size())),
                  c.result);
        EXPECT_EQ(BusName(kInput), c.inputName);
        EXPECT_EQ(BusName(kOutput), "Output");
        EXPECT_EQ(BusChannels(kInput), c.inputChannels);
        EXPECT_EQ(BusChannels(kOutput), c.outputChannels);
        SpeakerArrangement arrangement = 0;
        EXPECT_EQ(Processor()->getBusArrangement(kInput, 0, arrangement), kResultOk);
        EXPECT_EQ(arrangement, c.inputChannels == 1 ? kMono : kStereo);
        EXPECT_EQ(Processor()->getBusArrangement(kOutput, 0, arrangement), kResultOk);
        EXPECT_EQ(arrangement, c.outputChannels == 1 ? kMono : kStereo);
    }
}

// A refused host asks for the buses the plug-in has and offers them instead: the plug-in
// suggests the layout it had, which is accepted.
TEST_F(Processing, RefusedLayoutsSuggestTheLegalLayoutInPlace) {
    struct Case {
        SpeakerArrangement fromIn, fromOut; // the layout before the request
        SpeakerArrangement in, out;         // the refused request
    };
    // Half of the rows start from a layout other than the default, so a refusal that fell back to
    // stereo would be caught. For example, mono to stereo asked for stereo to mono must still
    // report mono in and stereo out.
    const Case cases[] = {
        {kStereo, kStereo, kStereo, kMono}, {kStereo, kStereo, kThree, kThree},
        {kStereo, kStereo, kMono, kThree},  {kMono, kStereo, kStereo, kMono},
        {kMono, kStereo, kThree, kStereo},  {kMono, kMono, kMono, kThree},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << std::hex << c.fromIn << "/" << c.fromOut << " asked "
                                          << c.in << "/" << c.out);
        Renew();
        SpeakerArrangement in = c.fromIn, out = c.fromOut;
        // This first request has to succeed, since the layout it sets is the one the refusal below
        // must preserve.
        ASSERT_EQ(Processor()->setBusArrangements(&in, 1, &out, 1), kResultOk);
        in = c.in;
        out = c.out;
        EXPECT_EQ(Processor()->setBusArrangements(&in, 1, &out, 1), kResultFalse);
        SpeakerArrangement suggestedIn = 0, suggestedOut = 0;
        ASSERT_EQ(Processor()->getBusArrangement(kInput, 0, suggestedIn), kResultOk);
        ASSERT_EQ(Processor()->getBusArrangement(kOutput, 0, suggestedOut), kResultOk);
        EXPECT_EQ(suggestedIn, c.fromIn);
        EXPECT_EQ(suggestedOut, c.fromOut);
        // Asking for the reported layout must succeed, otherwise a host that negotiates this way
        // would go round without agreement.
        EXPECT_EQ(Processor()->setBusArrangements(&suggestedIn, 1, &suggestedOut, 1), kResultOk);
    }
}

// A mono track through each legal layout: every output is the stereo layout's output for the
// same signal on both inputs (with one input both channels process it), so mono to stereo
// spreads the wet signal across both sides. Bypassed, the input reaches every output.
TEST_F(Processing, EveryLegalLayoutRendersAMonoSignal) {
    // 172 blocks of 256 frames are 44032 frames, just under one second at 44100 Hz.
    constexpr int32 kBlock = 256;
    constexpr int kBlocks = 172; // about a second: several analyses and retunings
    using Channels = std::vector<std::vector<float>>;
    // Renders the chord through a new instance and returns each output channel as one continuous
    // vector. Starting anew matters because the results are compared bit for bit, and reverb or
    // pitch state left from an earlier render would change them.
    const auto render = [&](int32 ins, int32 outs, bool bypassed) {
        Renew();
        StartBuses(ins, outs, kSample32, kBlock);
        ProcessBuffers buffers(ins, outs, kBlock, kSample32);
        // Bypass is switched on in a block of its own, before recording starts, so that the
        // recorded blocks are all bypassed ones.
        if (bypassed) {
            ProcessPoint(buffers, kBypassParamId, 1.0);
        }
        Channels rendered(static_cast<size_t>(outs));
        for (int b = 0; b < kBlocks; ++b) {
            for (int32 c = 0; c < ins; ++c) {
                for (int t = 0; t < kBlock; ++t) {
                    buffers.Input32(c)[t] = ChordSample(b * kBlock + t);
                }
            }
            Process(buffers, kBlock);
            for (int32 c = 0; c < outs; ++c) {
                rendered[c].insert(rendered[c].end(), buffers.Output32(c),
                                   buffers.Output32(c) + kBlock);
            }
        }
        return rendered;
    };
    const Channels stereo = render(2, 2, false);
    // If both stereo outputs were equal, the comparisons below could not tell a correct spread
    // from one channel copied to both sides.
    ASSERT_NE(stereo[0], stereo[1]) << "the channels retune in opposite directions";
    const Channels monoToStereo = render(1, 2, false);
    EXPECT_EQ(monoToStereo[0], stereo[0]);
    EXPECT_EQ(monoToStereo[1], stereo[1]);
    // With a single output, the result is the left channel of the stereo render, not a mix of both
    // sides.
    const Channels mono = render(1, 1, false);
    EXPECT_EQ(mono[0], stereo[0]);

    // The bypassed mono render serves as the reference for both outputs of the bypassed mono to
    // stereo render.
    const Channels input = render(1, 1, true);
    const Channels bypassed = render(1, 2, true);
    EXPECT_EQ(bypassed[0], input[0]);
    EXPECT_EQ(bypassed[1], input[0]);
}

TEST_F(Processing, ThirtyTwoAndSixtyFourBitSamplesOnly) {
    EXPECT_EQ(Processor()->canProcessSampleSize(kSample32), kResultOk);
    EXPECT_EQ(Processor()->canProcessSampleSize(kSample64), kResultOk);
    // kSample32 is 0 and kSample64 is 1, so 2 is the first value that names no sample size. Both
    // the query and the setup have to refuse it.
    EXPECT_EQ(Processor()->canProcessSampleSize(2), kResultFalse);
    ProcessSetup setup = MakeProcessSetup(44100.0, 512, 2);
    EXPECT_EQ(Processor()->setupProcessing(setup), kResultFalse);
}

TEST_F(Processing, TailIsEightSecondsAtTheCurrentRateAndThereIsNoLatency) {
    // Asked before any setup, the tail is based on 44100 Hz: 8 * 44100 = 352800. After Start at
    // 48000 Hz it is 8 * 48000 = 384000.
    EXPECT_EQ(Processor()->getTailSamples(), 352800u);
    Start(2, kSample32, 512, 48000.0);
    EXPECT_EQ(Processor()->getTailSamples(), 384000u);
    EXPECT_EQ(Processor()->getLatencySamples(), 0u);
}

// The tail length doubles as a probe for the rate in use: 384000 samples still means 48000 Hz
// after all the refusals. The block that follows shows that the instance can go on processing with
// finite output.
TEST_F(Processing, SetupWithANonsenseRateIsRefusedAndChangesNothing) {
    Start(2, kSample64, 256, 48000.0);
    for (double rate : {kNaN, kInf, -kInf, 0.0, -44100.0}) {
        ProcessSetup setup = MakeProcessSetup(rate, 256, kSample64);
        EXPECT_EQ(Processor()->setupProcessing(setup), kResultFalse) << rate;
    }
    EXPECT_EQ(Processor()->getTailSamples(), 384000u);
    ProcessBuffers buffers(2, 2, 256, kSample64);
    FillInputs(buffers, 256);
    Process(buffers, 256);
    for (int t = 0; t < 256; ++t) {
        ASSERT_TRUE(std::isfinite(Output(buffers, 0, t))) << t;
    }
}

// Bypass is sent once, before the new setup, and not repeated. The input buffers are filled once
// too, so the later block has the same signal to pass through.
TEST_F(Processing, BypassSurvivesANewSetupAndTheOutputIsTheInput) {
    Start(2, kSample32, 256);
    ProcessBuffers buffers(2, 2, 256, kSample32);
    FillInputs(buffers, 256);
    ProcessPoint(buffers, kBypassParamId, 1.0);
    // As a validator or an export does it: off, set up again (offline, a new rate), on.
    ASSERT_EQ(Component()->setActive(false), kResultOk);
    // VST3 allows setupProcessing only while the component is inactive, hence the order: off, set
    // up, on. The new rate moves the tail to 8 * 96000 = 768000 samples.
    ProcessSetup setup = MakeProcessSetup(96000.0, 256, kSample32, kOffline);
    ASSERT_EQ(Processor()->setupProcessing(setup), kResultOk);
    ASSERT_EQ(Component()->setActive(true), kResultOk);
    Process(buffers, 256);
    EXPECT_DOUBLE_EQ(Controller()->getParamNormalized(kBypassParamId), 1.0);
    EXPECT_EQ(State().bypass, 1);
    ExpectOutputIsInput(buffers, 256);
    EXPECT_EQ(Processor()->getTailSamples(), 768000u);
}

TEST_F(Processing, ProjectSavedBypassedReopensBypassedAfterItsSetup) {
    Automate(kBypassParamId, 1.0);
    MemoryStream saved;
    ASSERT_EQ(Controller()->getState(&saved), kResultOk);

    Renew();
    // Writing left the stream's position at its end, so it goes back to the start before the new
    // instance reads it. The stream belongs to the test and outlives the instance that Renew
    // replaces.
    saved.Rewind();
    // The state is restored before buses and setup, so the bypass flag has to survive both to
    // reach the first block.
    ASSERT_EQ(Controller()->setState(&saved), kResultOk);
    Start(2, kSample64, 128, 48000.0);
    ProcessBuffers buffers(2, 2, 128, kSample64);
    FillInputs(buffers, 128);
    Process(buffers, 128);
    EXPECT_DOUBLE_EQ(Controller()->getParamNormalized(kBypassParamId), 1.0);
    ExpectOutputIsInput(buffers, 128);
}

// Each value is limited to 0 or 1 before it is mapped to the plain range. So -4.0 gives the reverb
// depth's lower end, 10, and 1e300 gives the master volume's upper end, 310. The last block checks
// that the extreme settings still give finite samples.
TEST_F(Processing, QueueValuesOutsideZeroToOneAreLimitedIntoIt) {
    Start(2, kSample32, 256);
    ProcessBuffers buffers(2, 2, 256, kSample32);
    FillInputs(buffers, 256);
    ProcessPoint(buffers, kMix, -1e300);
    EXPECT_DOUBLE_EQ(State().plain[kMix], 0.0);
    ProcessPoint(buffers, kReverbDepth, -4.0);
    EXPECT_DOUBLE_EQ(State().plain[kReverbDepth], 10.0);
    ProcessPoint(buffers, kMasterVolume, 1e300);
    EXPECT_DOUBLE_EQ(State().plain[kMasterVolume], 310.0);
    ProcessPoint(buffers, kMix, 1e300);
    for (int c = 0; c < 2; ++c) {
        for (int t = 0; t < 256; ++t) {
            ASSERT_TRUE(std::isfinite(buffers.Output32(c)[t])) << c << ":" << t;
        }
    }
}

TEST_F(Processing, PresetSelectedInABlockIsReportedInItsOutputChanges) {
    Start(2, kSample32, 64);
    ProcessBuffers buffers(2, 2, 64, kSample32);
    struct Case {
        int program;
        std::vector<double> plain;
    };
    // The defaults come last, because on a fresh instance selecting them would change no value and
    // would prove nothing.
    const Case cases[] = {
        {1, {45.0, 100.0, 110.0, 85.0, 0.0, 1.0, 30.0, 0.0}},  // "Deep Low Ring"
        {4, {100.0, 100.0, 120.0, 75.0, 2.0, 1.0, 50.0, 2.0}}, // "Wide Wet Send"
        {0, {30.0, 110.0, 90.0, 30.0, 2.0, 1.0, 30.0, 0.0}},   // the defaults
    };
    for (const Case& c : cases) {
        ParameterChanges in;
        // Programs lie an eighth apart on the normalized scale: program 1 is sent as 0.125 and
        // program 4 as 0.5.
        in.AddPoint(kPresetParamId, 0, c.program / 8.0);
        ParameterChanges out;
        ProcessData& data = buffers.Prepare(64, &in);
        // Set after Prepare, which returns the block's ProcessData. Both change lists are locals
        // that must stay alive until process returns.
        data.outputParameterChanges = &out;
        ASSERT_EQ(Processor()->process(data), kResultOk);
        EXPECT_EQ(State().plain, c.plain) << c.program;
        EXPECT_DOUBLE_EQ(Controller()->getParamNormalized(kPresetParamId), c.program / 8.0);
        ASSERT_EQ(out.getParameterCount(), static_cast<int32>(kTidewellParamCount)) << c.program;
        // Looks at the last point of each queue, the one that decides the value the host ends up
        // with. It must match the controller's value exactly, not just closely.
        for (int32 q = 0; q < out.getParameterCount(); ++q) {
            IParamValueQueue* queue = out.getParameterData(q);
            int32 offset = -1;
            ParamValue value = -1.0;
            ASSERT_EQ(queue->getPoint(queue->getPointCount() - 1, offset, value), kResultOk);
            EXPECT_EQ(offset, 0);
            EXPECT_EQ(value, Controller()->getParamNormalized(queue->getParameterId()))
                << c.program << " " << queue->getParameterId();
            // As a host hands the block's output changes to the controller.
            EXPECT_EQ(Controller()->setParamNormalized(queue->getParameterId(), value), kResultOk);
        }
        // Handing the reported normalized values back must give the same plain values bit for bit,
        // so the conversion from plain to normalized and back may not drift.
        EXPECT_EQ(State().plain, c.plain) << c.program << ", told back";
    }
}

// Hosts select program i of n with i / (n - 1), sent in single precision, and show the program
// that getParamNormalized names.
TEST_F(Processing, EveryProgramIsSelectedByTheValueHostsSendForIt) {
    Start(2, kSample32, 64);
    ProcessBuffers buffers(2, 2, 64, kSample32);
    ParameterInfo info = {};
    ASSERT_EQ(Controller()->getParameterInfo(0, info), kResultOk);
    ASSERT_EQ(info.id, kPresetParamId);
    ProgramListInfo list = {};
    ASSERT_EQ(UnitInfo()->getProgramListInfo(0, list), kResultOk);
    // The number of steps is one less than the number of programs, which makes i / stepCount the
    // same as i / (n - 1).
    ASSERT_EQ(info.stepCount, list.programCount - 1);
    std::vector<double> previous = State().plain;
    // Counts down so that each selection has something to change: a fresh instance already holds
    // program 0's values, so starting at 0 would fail the comparison below. Ending at 0 also
    // checks the return to the defaults.
    for (int32 program = list.programCount - 1; program >= 0; --program) {
        // The division is done in single precision on purpose; the reported value must be the
        // exact step in double precision, whatever rounding the float brought.
        const float value = static_cast<float>(program) / static_cast<float>(info.stepCount);
        ProcessPoint(buffers, kPresetParamId, value);
        EXPECT_DOUBLE_EQ(Controller()->getParamNormalized(kPresetParamId),
                         static_cast<double>(program) / info.stepCount);
        EXPECT_NE(State().plain, previous) << "program " << program << " selected nothing";
        previous = State().plain;
    }
}

TEST_F(Processing, OnlyTheLastPointOfAQueueCounts) {
    Start(2, kSample32, 256);
    ProcessBuffers buffers(2, 2, 256, kSample32);
    ParameterChanges changes;
    // Two points in one queue: 0.2 at frame 0 is overridden by 0.8 at frame 100, and the plain mix
    // is 80.
    changes.AddPoint(kMix, 0, 0.2);
    changes.AddPoint(kMix, 100, 0.8);
    Process(buffers, 256, &changes);
    EXPECT_DOUBLE_EQ(Controller()->getParamNormalized(kMix), 0.8);
    EXPECT_DOUBLE_EQ(State().plain[kMix], 80.0);
}

TEST_F(Processing, BypassNeedsMoreThanHalfAndPassesTheInputThrough) {
    Start(2, kSample32, 256);
    ProcessBuffers buffers(2, 2, 256, kSample32);
    FillInputs(buffers, 256);
    ProcessPoint(buffers, kBypassParamId, 0.5);
    EXPECT_DOUBLE_EQ(Controller()->getParamNormalized(kBypassParamId), 0.0);
    // Checks frame 100 because the signal starts at 0, and a zero input would look the same with
    // or without bypass. At frame 100 the input is about 0.53.
    EXPECT_NE(buffers.Output32(0)[100], buffers.Input32(0)[100]);
    ProcessPoint(buffers, kBypassParamId, 0.51);
    EXPECT_DOUBLE_EQ(Controller()->getParamNormalized(kBypassParamId), 1.0);
    // The block that carries the change is compared from its first frame, so bypass takes hold at
    // once, without a fade.
    ExpectOutputIsInput(buffers, 256);
}

TEST_F(Processing, PresetValueZeroRestoresTheDefaultsAndNonFiniteOnesSelectNothing) {
    Start(2, kSample32, 64);
    ProcessBuffers buffers(2, 2, 64, kSample32);
    // Moves the mix away from its default of 30, so that both outcomes are visible: 90 means
    // nothing was selected, 30 means the defaults were restored. Value 0.0 has to act although no
    // other program was chosen in between.
    ASSERT_EQ(Controller()->setParamNormalized(kMix, 0.9), kResultOk);
    for (double v : {kNaN, kInf, -kInf}) {
        ProcessPoint(buffers, kPresetParamId, v);
        EXPECT_DOUBLE_EQ(State().plain[kMix], 90.0) << v;
    }
    ProcessPoint(buffers, kPresetParamId, 0.0);
    EXPECT_DOUBLE_EQ(State().plain[kMix], 30.0);
}

TEST_F(Processing, NonFiniteQueueValuesChangeNothing) {
    Start(2, kSample32, 64);
    ProcessBuffers buffers(2, 2, 64, kSample32);
    // Bypass is turned on first because a plain "value > 0.5" test is false for NaN and minus
    // infinity and would silently switch it off.
    ProcessPoint(buffers, kBypassParamId, 1.0);
    const StateValues before = State();
    for (double v : {kNaN, kInf, -kInf}) {
        ParameterChanges changes;
        // Parameter ids are the indexes from 0 up, so this loop puts a bad value on every effect
        // parameter within the same block.
        for (ParamID id = 0; id < kTidewellParamCount; ++id) {
            changes.AddPoint(id, 0, v);
        }
        changes.AddPoint(kBypassParamId, 0, v);
        Process(buffers, 64, &changes);
    }
    const StateValues after = State();
    EXPECT_EQ(after.plain, before.plain);
    EXPECT_EQ(after.bypass, 1);
}

// Runs two instances side by side on the same input, one per sample size. Equality after a single
// cast to float requires the 32-bit path to compute just as the 64-bit one does and to round at
// the output.
TEST_F(Processing, ThirtyTwoBitAudioIsTheSixtyFourBitAudioRounded) {
    Start(2, kSample64, 500);
    std::string error;
    std::unique_ptr<PluginInstance> other =
        PluginInstance::Create(TidewellModule(), nullptr, error);
    ASSERT_NE(other, nullptr) << error;
    ASSERT_TRUE(other->StartProcessing(2, MakeProcessSetup(44100.0, 500, kSample32), error))
        << error;
    ProcessBuffers wide(2, 2, 500, kSample64);
    ProcessBuffers narrow(2, 2, 500, kSample32);
    // Each block continues the signal, so that the reverb builds up over 30 blocks.
    for (int block = 0; block < 30; ++block) {
        FillInputs(wide, 500, block * 500);
        FillInputs(narrow, 500, block * 500);
        Process(wide, 500);
        EXPECT_EQ(other->Processor()->process(narrow.Prepare(500)), kResultOk);
        for (int c = 0; c < 2; ++c) {
            for (int t = 0; t < 500; ++t) {
                ASSERT_EQ(narrow.Output32(c)[t], static_cast<float>(wide.Output64(c)[t]))
                    << "block " << block << " channel " << c << " frame " << t;
            }
        }
    }
}

// The block has 200 frames although the setup promised at most 64. The reference instance receives
// the same signal as blocks of 64, 64, 64 and 8 frames, and each sample must be equal.
TEST_F(Processing, BlockLongerThanPromisedIsProcessedWholeAndNoFurther) {
    for (int32 size : {kSample32, kSample64}) {
        SCOPED_TRACE(size == kSample32 ? "32-bit" : "64-bit");
        Renew();
        Start(2, size, 64);
        // The same signal through an instance that gets the blocks it was promised.
        std::string error;
        std::unique_ptr<PluginInstance> reference =
            PluginInstance::Create(TidewellModule(), nullptr, error);
        ASSERT_NE(reference, nullptr) << error;
        ASSERT_TRUE(reference->StartProcessing(2, MakeProcessSetup(44100.0, 64, size), error));
        ProcessBuffers buffers(2, 2, 256, size);
        ProcessBuffers promised(2, 2, 64, size);
        // All 256 frames hold signal and all outputs hold 7.0, so a write past frame 199 would be
        // noticed.
        FillInputs(buffers, 256);
        for (int c = 0; c < 2; ++c) {
            for (int t = 0; t < 256; ++t) {
                if (size == kSample64) {
                    buffers.Output64(c)[t] = 7.0;
                } else {
                    buffers.Output32(c)[t] = 7.0f;
                }
            }
        }
        Process(buffers, 200);
        for (int first = 0; first < 200; first += 64) {
            // The last piece is shorter: at first = 192 there are 8 frames left.
            const int frames = 200 - first < 64 ? 200 - first : 64;
            FillInputs(promised, frames, first);
            ASSERT_EQ(reference->Processor()->process(promised.Prepare(frames)), kResultOk);
            for (int c = 0; c < 2; ++c) {
                for (int t = 0; t < frames; ++t) {
                    // The reference buffers restart at index 0 for each piece, so their frame t
                    // belongs to frame first + t of the long block.
                    ASSERT_EQ(Output(buffers, c, first + t), Output(promised, c, t))
                        << c << ":" << first + t;
                }
            }
        }
        for (int c = 0; c < 2; ++c) {
            for (int t = 200; t < 256; ++t) {
                ASSERT_EQ(Output(buffers, c, t), 7.0) << c << ":" << t;
            }
        }
    }
}

TEST_F(Processing, BlockWithoutInputsHearsSilenceNotAnEarlierHostBuffer) {
    for (int32 size : {kSample32, kSample64}) {
        SCOPED_TRACE(size == kSample32 ? "32-bit" : "64-bit");
        Renew();
        Start(2, size, 128);
        // With the mix at 0, no reverb from the first block can reach the output, which lets the
        // check below demand exact zeros.
        SetDryOnly();
        ProcessBuffers buffers(2, 2, 128, size);
        FillInputs(buffers, 128);
        Process(buffers, 128);
        // The earlier block's input buffers now hold garbage the plug-in must not read.
        for (int c = 0; c < 2; ++c) {
            for (int t = 0; t < 128; ++t) {
                if (size == kSample64) {
                    // NaN spreads through arithmetic and equals nothing, so a sample computed from
                    // the old buffers would fail the comparison with 0.0.
                    buffers.Input64(c)[t] = kNaN;
                } else {
                    buffers.Input32(c)[t] = static_cast<float>(kNaN);
                }
            }
        }
        ProcessData& data = buffers.Prepare(128);
        // Prepare describes a normal block; the inputs are then taken out of that description
        // while the buffers themselves stay allocated.
        data.numInputs = 0;
        data.inputs = nullptr;
        EXPECT_EQ(Processor()->process(data), kResultOk);
        for (int c = 0; c < 2; ++c) {
            for (int t = 0; t < 128; ++t) {
                ASSERT_EQ(Output(buffers, c, t), 0.0) << c << ":" << t;
            }
        }
    }
}

TEST_F(Processing, BlockWithoutOutputsLeavesEarlierHostBuffersAlone) {
    for (int32 size : {kSample32, kSample64}) {
        SCOPED_TRACE(size == kSample32 ? "32-bit" : "64-bit");
        Renew();
        Start(2, size, 128);
        ProcessBuffers buffers(2, 2, 128, size);
        FillInputs(buffers, 128);
        Process(buffers, 128);
        for (int c = 0; c < 2; ++c) {
            for (int t = 0; t < 128; ++t) {
                if (size == kSample64) {
                    // Overwrites the first block's result with a marker. A plug-in that kept the
                    // earlier output pointers and wrote through them would replace it.
                    buffers.Output64(c)[t] = 7.0;
                } else {
                    buffers.Output32(c)[t] = 7.0f;
                }
            }
        }
        ProcessData& data = buffers.Prepare(128);
        data.numOutputs = 0;
        data.outputs = nullptr;
        EXPECT_EQ(Processor()->process(data), kResultOk);
        for (int c = 0; c < 2; ++c) {
            for (int t = 0; t < 128; ++t) {
                ASSERT_EQ(Output(buffers, c, t), 7.0) << c << ":" << t;
            }
        }
    }
}

TEST_F(Processing, InactiveOutputBusReceivesNothing) {
    Start(2, kSample32, 64);
    // A bus is switched while the component is inactive, so processing stops first and
    // setActive(true) follows the change.
    instance->StopProcessing();
    ASSERT_EQ(Component()->activateBus(kAudio, kOutput, 0, false), kResultOk);
    ASSERT_EQ(Component()->setActive(true), kResultOk);
    ProcessBuffers buffers(2, 2, 64, kSample32);
    FillInputs(buffers, 64);
    for (int t = 0; t < 64; ++t) {
        buffers.Output32(0)[t] = 7.0f;
    }
    // The host still supplies output buffers here; what must keep the plug-in from writing to them
    // is the inactive bus.
    Process(buffers, 64);
    for (int t = 0; t < 64; ++t) {
        ASSERT_EQ(buffers.Output32(0)[t], 7.0f) << t;
    }
    // Balances the setActive(true) this test made directly.
    Component()->setActive(false);
}

TEST_F(Processing, RingingHasDiedAwayBeforeTheReportedTailEnds) {
    // The settings that ring longest: deepest feedback, the second bank, full volumes; a chord
    // held long enough to charge the combs tuned to it, peaking near full scale.
    constexpr double kChord[] = {130.81, 164.81, 196.0, 261.63}; // C3 E3 G3 C4
    constexpr double kTwoPi = 6.283185307179586;
    // A block is 0.1 s at 44100 Hz, so the chord lasts 3 s. The reported tail of 352800 samples is
    // exactly 80 blocks, which makes 110 blocks in all.
    constexpr int kBlock = 4410;
    constexpr int kChordBlocks = 30;
    for (double pitch : {0.0, 0.5, 1.0}) {
        SCOPED_TRACE(pitch);
        Renew();
        Start(2, kSample64, kBlock);
        for (ParamID id : {kReverbDepth, kReverbTime, kMix, kReverbVolume, kMasterVolume}) {
            Automate(id, 1.0);
        }
        Automate(kReverbPitch, pitch);
        const int tailBlocks = static_cast<int>(Processor()->getTailSamples()) / kBlock;
        ProcessBuffers buffers(2, 2, kBlock, kSample64);
        double peak = 0.0;
        double end = 0.0;
        for (int block = 0; block < kChordBlocks + tailBlocks; ++block) {
            for (int c = 0; c < 2; ++c) {
                for (int t = 0; t < kBlock; ++t) {
                    const double time = static_cast<double>(block * kBlock + t) / 44100.0;
                    double x = 0.0;
                    for (double f : kChord) {
                        // Four sines at 0.24 each stay within 0.96, just below full scale.
                        x += 0.24 * std::sin(kTwoPi * f * time);
                    }
                    buffers.Input64(c)[t] = block < kChordBlocks ? x : 0.0;
                }
            }
            Process(buffers, kBlock);
            for (int c = 0; c < 2; ++c) {
                for (int t = 0; t < kBlock; ++t) {
                    const double level = std::fabs(buffers.Output64(c)[t]);
                    peak = std::max(peak, level);
                    // Only the final block counts towards the end level, which is the last 0.1 s
                    // of the reported tail.
                    if (block == kChordBlocks + tailBlocks - 1) {
                        end = std::max(end, level);
                    }
                }
            }
        }
        // Guards against an empty success: a silent output would pass the decay check too.
        ASSERT_GT(peak, 0.1);
        EXPECT_LT(end, 1e-6) << "-120 dBFS not reached";
    }
}

// The bits of a fixed render: sawtooth chords (exact arithmetic, no library functions) through
// the ringing settings, at a host rate the wet path runs at and at one it decimates from, as one
// 64-bit FNV-1a hash. The same on every platform and instruction-set copy (the Windows module
// under Wine runs this test too); it changes only when the sound is meant to change.
TEST_F(Processing, RendersTheSameBitsOnEveryPlatform) {
    constexpr int kBlock = 512;
    const struct {
        double sampleRate;
        std::uint64_t fingerprint;
    } cases[] = {{48000.0, 0x063c46007ee42d5aull}, {96000.0, 0xd3bc62d0a5cfea86ull}};
    for (const auto& c : cases) {
        Renew();
        Start(2, kSample64, kBlock, c.sampleRate);
        Automate(kReverbDepth, 0.9);
        Automate(kReverbTime, 0.5);
        Automate(kMix, 0.6);
        ProcessBuffers buffers(2, 2, kBlock, kSample64);
        std::uint64_t hash = 0xcbf29ce484222325ull;
        // The second row doubles each period, so the chord drops an octave. Rows alternate every
        // 30000 frames: frames 0 to 29999 use the first, the next 30000 the second, and then the
        // first again.
        const int periods[2][3] = {{109, 137, 163}, {218, 274, 326}};
        for (int block = 0; block < 200; ++block) {
            for (int ch = 0; ch < 2; ++ch) {
                for (int t = 0; t < kBlock; ++t) {
                    const int frame = block * kBlock + t;
                    double sum = 0.0;
                    for (int period : periods[(frame / 30000) % 2]) {
                        // Each sawtooth rises from -0.5 to just below 0.5; on channel 0 at frame
                        // 120 with period 109 it is 11 / 109 - 0.5, about -0.399. The offset of 17
                        // frames makes the channels differ.
                        sum += static_cast<double>((frame + ch * 17) % period) / period - 0.5;
                    }
                    // Input stops at frame 80000 of 102400, so the hash also covers 22400 frames
                    // of ringing.
                    buffers.Input64(ch)[t] = frame < 80000 ? 0.3 * sum : 0.0;
                }
            }
            Process(buffers, kBlock);
            for (int ch = 0; ch < 2; ++ch) {
                for (int t = 0; t < kBlock; ++t) {
                    std::uint64_t bits;
                    std::memcpy(&bits, &buffers.Output64(ch)[t], sizeof bits);
                    // Takes a whole 64-bit sample per step instead of single bytes, and the
                    // unsigned product wraps modulo 2^64. The result depends on order, so the
                    // channel and frame loops are part of the fingerprint. Comparing bits also
                    // tells -0.0 from 0.0.
                    hash = (hash ^ bits) * 0x100000001b3ull;
                }
            }
        }
        // On a mismatch the message shows the computed hash in hexadecimal, the form used in the
        // table above.
        EXPECT_EQ(hash, c.fingerprint) << std::hex << "0x" << hash << " at " << c.sampleRate;
    }
}

} // namespace tidewell
