#pragma once

#include <memory>
#include <string>

#include "bench/BenchSignals.h"
#include "tools/vst3host/HostApplication.h"
#include "tools/vst3host/ParameterChanges.h"
#include "tools/vst3host/PluginInstance.h"
#include "tools/vst3host/ProcessBuffers.h"
#include "tools/vst3host/Vst3Module.h"

namespace tidewell {

// Parameter settings the measurements compare; every other parameter keeps its default.
enum class BenchConfig {
    kDefaults,
    kReverbTime4, // "Reverb Time" 4
    kStereoOff,   // "Stereo Switch" off
};

const char* ConfigName(BenchConfig config);

// One instance of the built bundle driven through VST3 as a host drives it: stereo buses,
// setupProcessing, setActive, then process() on host-owned buffers. Everything runs on the
// calling thread, which acts as both the host's main and audio thread.
class PluginSession {
public:
    // Null and a message when the bundle does not load or refuses to start.
    static std::unique_ptr<PluginSession> Start(double sampleRate, int blockFrames, int sampleBits,
                                                BenchConfig config, std::string& error);
    ~PluginSession();

    PluginSession(const PluginSession&) = delete;
    PluginSession& operator=(const PluginSession&) = delete;

    // Copies the next block of the signal (cycled) into the input buffers, then calls
    // process() on it. Returns the thread CPU seconds spent inside process() (the peers' method).
    double ProcessNext(const BenchSignal& signal);
    // The same, returning the monotonic clock's seconds inside process(): on a pinned, otherwise
    // idle core the same time, read for tens of nanoseconds where the thread CPU clock is a
    // system call (about a microsecond per reading on some virtual machines, which would weigh
    // on every small block).
    double ProcessNextMonotonic(const BenchSignal& signal);
    // The two halves of ProcessNext, for callers that measure process() otherwise.
    void FillNext(const BenchSignal& signal);
    void Process();

    int BlockFrames() const { return blockFrames; }
    double SampleRate() const { return sampleRate; }
    // A value of the last output block, so that work cannot be optimised away.
    double OutputProbe();

private:
    PluginSession() = default;
    // ProcessNext with process() timed by the given clock.
    double ProcessNextTimed(const BenchSignal& signal, double (*clock)());

    double sampleRate = 0.0;
    int blockFrames = 0;
    int sampleBits = 32;
    size_t position = 0;
    HostApplication* host = nullptr;
    std::unique_ptr<PluginInstance> instance;
    std::unique_ptr<ProcessBuffers> buffers;
};

// The calling thread's CPU time in seconds.
double ThreadCpuSeconds();
// The monotonic clock in seconds.
double MonotonicSeconds();

// The bundle the benchmarks load (built with the benchmarks).
const char* BundlePath();

} // namespace tidewell
