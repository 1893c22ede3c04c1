// Host threads at once on one instance: the audio thread processes blocks with parameter
// queues, bypass and preset changes, while user-interface threads set and read parameters,
// format their texts, save and restore the state, switch processing on and off, drag the
// editor's controls and paint on the editor's timer. Each thread stops after a fixed number of
// operations or when the run's time is up, whichever comes first; a watchdog fails the program
// when the threads stop making progress (a deadlock). Meant to run under ThreadSanitizer too.

#include "tests/stress/InProcessEffect.h"

#include "editor/IGraphics.h"
#include "tools/vst3host/MemoryStream.h"
#include "tools/vst3host/ParameterChanges.h"
#include "tools/vst3host/ProcessBuffers.h"
#include "tools/vst3host/RecordingComponentHandler.h"
#include "vst3/Vst3Ids.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace tidewell {

namespace {

constexpr int kParamCount = 8;
// Eight doubles of eight bytes and a four-byte bypass flag: 68 bytes.
constexpr int kStateBytes = kParamCount * 8 + 4;
constexpr int32 kMaxBlock = 512;
// Each thread's share of one run: a count, and a time after which it stops early (the
// sanitizer builds are many times slower).
constexpr long kOperationLimit = 20000;
// Counted from the end of SetUp; all threads share the one deadline.
constexpr auto kRunTime = std::chrono::milliseconds(1500);
// No thread may go this long without finishing an operation.
constexpr auto kStallLimit = std::chrono::seconds(60);

// Fails the whole program when the threads stop making progress: a deadlock cannot be
// reported by the threads that are stuck in it.
class Watchdog {
public:
    // The thread starts in the constructor's body, when the mutex, the condition and the flag it
    // uses already exist.
    explicit Watchdog(std::atomic<long>& progress) : progress(progress) {
        thread = std::thread([this] { Watch(); });
    }
    // Sets the flag under the mutex so that the waiting thread cannot miss it. The lock is
    // released before the join, because Watch needs the mutex to wake up and return.
    ~Watchdog() {
        {
            std::lock_guard<std::mutex> lock(mutex);
            done = true;
        }
        wake.notify_all();
        thread.join();
    }

private:
    // Compares the progress counter once per stall limit and ends the program if it has not moved.
    // A stall is noticed at the second look at the latest: if the last operation ends one second
    // after a look, the next look still sees a change and only the one after it, 119 seconds after
    // that operation, finds none.
    void Watch() {
        std::unique_lock<std::mutex> lock(mutex);
        long seen = progress.load();
        // The wait returns false only when the time has run out with done still unset, so the body
        // runs once per full interval and the loop ends as soon as the destructor sets the flag.
        while (!wake.wait_for(lock, kStallLimit, [this] { return done; })) {
            const long now = progress.load();
            if (now == seen) {
                std::fprintf(stderr,
                             "watchdog: no thread finished an operation in %lld s; "
                             "deadlock\n",
                             static_cast<long long>(kStallLimit.count()));
                std::fflush(stderr);
                // Leaves without running destructors or exit handlers, since joining the stuck
                // threads would hang here too. Exit code 3 marks the run as failed.
                std::_Exit(3);
            }
            seen = now;
        }
    }

    // Only a reference, so the counter has to outlive the watchdog.
    std::atomic<long>& progress;
    std::mutex mutex;
    std::condition_variable wake;
    bool done = false;
    std::thread thread;
};

// Reads eight bytes, lowest first, whatever the byte order of the machine. The caller makes sure
// that they exist. For 1.0 the bytes are six zeros, then F0 and 3F.
double DecodeDouble(const std::vector<std::uint8_t>& bytes, size_t at) {
    std::uint64_t bits = 0;
    for (int i = 0; i < 8; ++i) {
        bits |= static_cast<std::uint64_t>(bytes[at + i]) << (8 * i);
    }
    double value = 0.0;
    // Copies the bits, as a conversion from the integer would change them.
    std::memcpy(&value, &bits, sizeof(value));
    return value;
}

// The counterpart of DecodeDouble and of the flag's decoding in ValidState: the parameters in
// index order, then the flag, all lowest byte first. A flag of 1 becomes 01 00 00 00.
std::vector<std::uint8_t> EncodeState(const double (&plain)[kParamCount], std::int32_t bypass) {
    std::vector<std::uint8_t> bytes;
    for (double value : plain) {
        std::uint64_t bits = 0;
        std::memcpy(&bits, &value, sizeof(bits));
        for (int i = 0; i < 8; ++i) {
            bytes.push_back(static_cast<std::uint8_t>(bits >> (8 * i)));
        }
    }
    for (int i = 0; i < 4; ++i) {
        bytes.push_back(static_cast<std::uint8_t>(static_cast<std::uint32_t>(bypass) >> (8 * i)));
    }
    return bytes;
}

// What one run found; written by the threads, read after they joined.
struct Findings {
    // Raised by all four threads after each operation and watched by the watchdog. It shows only
    // that some thread moves, not which one.
    std::atomic<long> progress{0};
    std::atomic<long> blocks{0};
    std::atomic<long> samples{0};
    std::atomic<long> controllerCalls{0};
    std::atomic<long> statesRead{0};
    std::atomic<long> statesWritten{0};
    std::atomic<long> activations{0};
    std::atomic<long> gestures{0};
    std::atomic<long> ticks{0};
    std::atomic<long> paints{0};
    std::atomic<long> nonFiniteSamples{0};
    std::atomic<long> badStates{0};
    std::atomic<long> badAnswers{0};
    // Guards firstProblem alone; the counters are atomic and need no lock.
    std::mutex noteLock;
    std::string firstProblem;

    // Keeps the first problem and drops the later ones, which often only follow from it. May be
    // called from several threads at once.
    void Note(const std::string& problem) {
        std::lock_guard<std::mutex> lock(noteLock);
        if (firstProblem.empty()) {
            firstProblem = problem;
        }
    }
};

// Holds the effect, the findings and the limits that the four thread functions share. Each
// function makes its own random generator and buffers, so the threads meet only in the effect and
// in the findings.
class ConcurrencyStress : public ::testing::TestWithParam<int32> {
protected:
    void SetUp() override {
        ASSERT_NE(effect.Editor(), nullptr);
        ASSERT_TRUE(effect.Start(2, GetParam(), kMaxBlock));
        // The ranges are read before any thread starts and do not change afterwards, so the
        // threads can read them without a lock.
        for (int i = 0; i < kParamCount; ++i) {
            minimum[i] = effect.Effect().GetParam(i)->Min();
            maximum[i] = effect.Effect().GetParam(i)->Max();
        }
        // Set last, so the time the effect takes to start does not shorten the run.
        deadline = std::chrono::steady_clock::now() + kRunTime;
    }

    bool KeepGoing(long done) const {
        return done < kOperationLimit && std::chrono::steady_clock::now() < deadline;
    }

    // A 68-byte state whose values are finite and inside their ranges, and whose flag is 0 or 1.
    bool ValidState(const std::vector<std::uint8_t>& bytes, std::string& why) const {
        // Checked first, because the decoding below reads up to byte 67 without looking at the
        // size.
        if (bytes.size() != kStateBytes) {
            why = "state of " + std::to_string(bytes.size()) + " bytes";
            return false;
        }
        for (int i = 0; i < kParamCount; ++i) {
            const double value = DecodeDouble(bytes, 8 * i);
            // The finite check is needed besides the range: a value that is not a number compares
            // false with both limits and would pass them.
            if (!std::isfinite(value) || value < minimum[i] || value > maximum[i]) {
                why =
                    "state value " + std::to_string(value) + " for parameter " + std::to_string(i);
                return false;
            }
        }
        std::int32_t bypass = 0;
        for (int i = 0; i < 4; ++i) {
            bypass |= static_cast<std::int32_t>(bytes[8 * kParamCount + i]) << (8 * i);
        }
        if (bypass != 0 && bypass != 1) {
            why = "bypass flag " + std::to_string(bypass);
            return false;
        }
        return true;
    }

    // Plays the host's audio thread: builds a block with random changes, has it processed and
    // checks each output sample. It goes on after a failure and counts it, so the other threads
    // keep their load.
    void AudioThread() {
        // A fixed seed gives the same choices on every run; only the interleaving with the other
        // threads varies. The other random threads use seeds 2 and 3.
        std::mt19937 random(1);
        ProcessBuffers buffers(2, 2, kMaxBlock, GetParam());
        ParameterChanges changes(16, 8);
        ParameterChanges outputs(16, 8);
        std::uniform_real_distribution<double> unit(0.0, 1.0);
        long done = 0;
        for (; KeepGoing(done); ++done) {
            changes.Clear();
            const int queues = static_cast<int>(random() % 4);
            for (int q = 0; q < queues; ++q) {
                const int pick = static_cast<int>(random() % 12);
                // Of the twelve picks, 0 to 7 are the parameters, 8 and 9 bypass, 10 and 11 the
                // preset. Two queues of one block may pick the same id.
                const ParamID id = pick < kParamCount ? static_cast<ParamID>(pick)
                                   : pick < 10        ? kBypassParamId
                                                      : kPresetParamId;
                const int points = 1 + static_cast<int>(random() % 3);
                for (int p = 0; p < points; ++p) {
                    // Offsets come in no order and are drawn from the largest block, so a point
                    // may lie beyond the end of a shorter one.
                    changes.AddPoint(id, static_cast<int32>(random() % kMaxBlock), unit(random));
                }
            }
            // About one block in sixteen is empty; the others have 1 to 512 samples.
            const int32 frames =
                random() % 16 == 0 ? 0 : 1 + static_cast<int32>(random() % kMaxBlock);
            for (int c = 0; c < 2; ++c) {
                for (int32 j = 0; j < frames; ++j) {
                    // The block number moves the phase on and the channel shifts it. The input
                    // stays within 0.5 either way, so an output that is not finite comes from the
                    // effect.
                    const double sample = 0.5 * std::sin(0.01 * (j + done * 7 + c * 3));
                    if (GetParam() == kSample64) {
                        buffers.Input64(c)[j] = sample;
                    } else {
                        buffers.Input32(c)[j] = static_cast<float>(sample);
                    }
                }
            }
            // Every other block takes the preset values a selection reports.
            outputs.Clear();
            ProcessData& data = buffers.Prepare(frames, &changes);
            // The alternate blocks pass null, so the effect must also cope with a host that takes
            // no output changes.
            data.outputParameterChanges = done % 2 == 0 ? &outputs : nullptr;
            if (effect.Processor()->process(data) != kResultOk) {
                ++findings.badAnswers;
                findings.Note("process refused a block");
            }
            for (int c = 0; c < 2; ++c) {
                for (int32 j = 0; j < frames; ++j) {
                    const double out =
                        GetParam() == kSample64 ? buffers.Output64(c)[j] : buffers.Output32(c)[j];
                    if (!std::isfinite(out)) {
                        ++findings.nonFiniteSamples;
                        findings.Note("output sample " + std::to_string(out));
                    }
                }
            }
            findings.samples += frames;
            ++findings.progress;
        }
        // Stored once at the end, as nothing reads the block count before the threads are joined.
        findings.blocks = done;
    }

    // Plays the host's user-interface side: sets and reads parameters, asks for texts, saves and
    // restores states, in a random mix. Every state it saves is checked while the other threads go
    // on changing the effect.
    void ControllerThread() {
        std::mt19937 random(2);
        std::uniform_real_distribution<double> unit(0.0, 1.0);
        // States a host restores: valid ones, one with a value that is not a number and one cut
        // short. Prepared here, so that the thread only reads them.
        std::vector<std::vector<std::uint8_t>> states;
        for (int s = 0; s < 6; ++s) {
            double plain[kParamCount];
            for (int i = 0; i < kParamCount; ++i) {
                // Lands inside the parameter's range: with limits 20 and 120, a draw of 0.5 gives
                // 70.
                plain[i] = minimum[i] + unit(random) * (maximum[i] - minimum[i]);
                // These three get whole values, 1.7 becoming 1 for instance; the result stays in
                // range as long as the minimum is whole.
                if (i == 4 || i == 5 || i == 7) {
                    plain[i] = std::floor(plain[i]);
                }
            }
            // Even states have bypass off and odd ones have it on, three of each.
            states.push_back(EncodeState(plain, s % 2));
        }
        double withNan[kParamCount] = {50, 100, 100, 50, 1, 1, 25, 2};
        withNan[2] = std::numeric_limits<double>::quiet_NaN();
        states.push_back(EncodeState(withNan, 0));
        // Forty bytes hold the first five values; the other three and the flag are cut off.
        states.push_back(std::vector<std::uint8_t>(states[0].begin(), states[0].begin() + 40));

        IEditController* controller = effect.Controller();
        long done = 0;
        std::string why;
        for (; KeepGoing(done); ++done) {
            const ParamID id = static_cast<ParamID>(random() % kParamCount);
            // Out of eight draws, two set a value, one reads one, two ask for a text, two save a
            // state and one restores one.
            switch (random() % 8) {
            case 0:
            case 1:
                controller->setParamNormalized(random() % 8 == 0 ? kBypassParamId : id,
                                               unit(random));
                break;
            case 2: {
                const double value = controller->getParamNormalized(id);
                // Written as a negation so that an answer that is not a number counts as bad too.
                if (!(value >= 0.0 && value <= 1.0)) {
                    ++findings.badAnswers;
                    findings.Note("normalized value " + std::to_string(value));
                }
                break;
            }
            case 3:
            case 4: {
                String128 text = {};
                // An empty text counts as a failure even when the call reports success.
                if (controller->getParamStringByValue(id, unit(random), text) != kResultOk ||
                    text[0] == 0) {
                    ++findings.badAnswers;
                    findings.Note("no display text for parameter " + std::to_string(id));
                }
                break;
            }
            case 5:
            case 6: {
                MemoryStream stream;
                // Alternates between the controller and the component, whose saved states must
                // both pass the same check.
                const tresult saved = done % 2 == 0 ? controller->getState(&stream)
                                                    : effect.Component()->getState(&stream);
                if (saved != kResultOk || !ValidState(stream.Bytes(), why)) {
                    ++findings.badStates;
                    findings.Note("getState: " + why);
                }
                ++findings.statesRead;
                break;
            }
            default: {
                // Two of the eight states are damaged, so the results of the calls below are not
                // checked. Bad values that got through would show up in the states saved later.
                MemoryStream stream(states[random() % states.size()]);
                // Takes turns through the three ways in which a host can hand over a state.
                switch (done % 3) {
                case 0:
                    controller->setState(&stream);
                    break;
                case 1:
                    effect.Component()->setState(&stream);
                    break;
                default:
                    controller->setComponentState(&stream);
                    break;
                }
                ++findings.statesWritten;
                break;
            }
            }
            ++findings.controllerCalls;
            ++findings.progress;
        }
    }

    // Switches processing off and on while blocks are running.
    void ActivationThread() {
        long done = 0;
        // Each switch counts as fifty operations, which limits this thread to 400 switches within
        // the limit of 20000.
        for (; KeepGoing(done * 50); ++done) {
            effect.Component()->setActive(done % 2 == 0 ? false : true);
            ++findings.activations;
            ++findings.progress;
            std::this_thread::yield();
        }
        // The loop may have stopped just after switching off, so the effect is left active either
        // way.
        effect.Component()->setActive(true);
    }

    // Gestures on the knobs and switches, and the editor's timer with painting.
    void EditorThread() {
        // Only this thread touches the editor while the run lasts; what it shares with the others
        // lies behind it in the effect.
        IGraphics& editor = *effect.Editor();
        std::mt19937 random(3);
        struct Target {
            int x, y;
        };
        // The control centres of the effect's layout: five knobs, three switches.
        const Target targets[] = {{532, 52}, {612, 52}, {212, 52}, {292, 52},
                                  {372, 52}, {52, 52},  {132, 52}, {452, 52}};
        IMouseState left;
        left.left = true;
        IMouseState right;
        right.right = true;
        long done = 0;
        for (; KeepGoing(done); ++done) {
            // The bound must match the number of targets above.
            const Target& t = targets[random() % 8];
            // One draw in four drags with the left button, one clicks with the right, and two are
            // timer ticks.
            switch (random() % 4) {
            case 0: {
                editor.OnMouseDown(t.x, t.y, left);
                int y = t.y;
                for (int step = 0; step < 4; ++step) {
                    // Each step moves up or down by at most 20 pixels. Four steps upwards can take
                    // y from 52 to -28, so a drag may leave the window.
                    y += static_cast<int>(random() % 41) - 20;
                    editor.OnMouseDrag(t.x, y, left);
                }
                // The button is released where the drag ended, so no gesture stays open when the
                // next one begins.
                editor.OnMouseUp(t.x, y, left);
                ++findings.gestures;
                break;
            }
            case 1:
                editor.OnMouseDown(t.x, t.y, right);
                editor.OnMouseUp(t.x, t.y, right);
                ++findings.gestures;
                break;
            default: {
                // Now and then everything is marked for repainting, so that there is something to
                // paint even when no control has changed.
                if (random() % 8 == 0) {
                    editor.MarkAllDirty();
                }
                IBounds dirty;
                // A tick with nothing to repaint is counted as a tick but not as a paint.
                if (editor.CollectDirtyRect(dirty)) {
                    editor.Paint(dirty);
                    ++findings.paints;
                }
                ++findings.ticks;
                break;
            }
            }
            if (done % 256 == 0) {
                effect.Handler().Clear(); // the record would only grow
            }
            ++findings.progress;
        }
    }

    // Prints how much each thread got done, which depends on the speed of the build. Called after
    // the joins, when the counters no longer move.
    void Report() {
        const char* size = GetParam() == kSample64 ? "64-bit" : "32-bit";
        std::printf("%s stress: %ld blocks (%ld samples), %ld controller calls (%ld getState, "
                    "%ld setState), %ld activation switches, %ld gestures, %ld timer ticks "
                    "(%ld paints)\n",
                    size, findings.blocks.load(), findings.samples.load(),
                    findings.controllerCalls.load(), findings.statesRead.load(),
                    findings.statesWritten.load(), findings.activations.load(),
                    findings.gestures.load(), findings.ticks.load(), findings.paints.load());
        // Recorded properties end up in the test's XML report; the casts fit, as the operation
        // limit keeps these counts small.
        RecordProperty("blocks", static_cast<int>(findings.blocks.load()));
        RecordProperty("controller_calls", static_cast<int>(findings.controllerCalls.load()));
        RecordProperty("gestures", static_cast<int>(findings.gestures.load()));
        RecordProperty("ticks", static_cast<int>(findings.ticks.load()));
    }

    InProcessEffect effect;
    Findings findings;
    double minimum[kParamCount] = {};
    double maximum[kParamCount] = {};
    std::chrono::steady_clock::time_point deadline;
};

TEST_P(ConcurrencyStress, HostThreadsTogetherKeepOutputFiniteAndStatesWhole) {
    {
        // Declared before the threads and destroyed after they are joined, so it watches through
        // the joins as well. If a thread hangs, its join never returns and the watchdog ends the
        // program.
        Watchdog watchdog(findings.progress);
        std::thread audio([this] { AudioThread(); });
        std::thread controller([this] { ControllerThread(); });
        std::thread activation([this] { ActivationThread(); });
        std::thread editor([this] { EditorThread(); });
        audio.join();
        controller.join();
        activation.join();
        editor.join();
    }
    Report();

    // The message is the first problem of any kind, so it may belong to one of the other two
    // checks.
    EXPECT_EQ(findings.nonFiniteSamples.load(), 0) << findings.firstProblem;
    EXPECT_EQ(findings.badStates.load(), 0) << findings.firstProblem;
    EXPECT_EQ(findings.badAnswers.load(), 0) << findings.firstProblem;
    // Every thread had its turn.
    EXPECT_GT(findings.blocks.load(), 0);
    // Without these checks a run in which a thread did nothing would pass, since it could find no
    // fault.
    EXPECT_GT(findings.statesRead.load(), 0);
    EXPECT_GT(findings.gestures.load(), 0);
    EXPECT_GT(findings.paints.load(), 0);

    // What is left after the storm is still a whole state.
    MemoryStream stream;
    // All threads are joined by now, so this state is read with nothing else running.
    ASSERT_EQ(effect.Controller()->getState(&stream), kResultOk);
    std::string why;
    EXPECT_TRUE(ValidState(stream.Bytes(), why)) << why;
}

// Runs the whole stress once per sample size, each time with a new effect and a new deadline.
INSTANTIATE_TEST_SUITE_P(SampleSizes, ConcurrencyStress, ::testing::Values(kSample32, kSample64),
                         [](const ::testing::TestParamInfo<int32>& info) {
                             return info.param == kSample64 ? std::string("Double")
                                                            : std::string("Float");
                         });

} // namespace

} // namespace tidewell
