/*
 * Drives the plug-in bundle through VST3 for the benchmarks, one block at a time. Start takes the
 * shared module, creates and starts an instance on it, then hands over the chosen configuration
 * before any audio. After that each block is a copy from the cycled signal into the input buffers
 * followed by one process() call, which can be timed with either clock. The read position carries
 * over from block to block, even when the caller changes signals.
 */
#include "bench/PluginSession.h"

#include <ctime>

#include "product/TidewellParams.h"

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace tidewell {

namespace {

// The static local makes the first call do the load and keeps its result, null included, for every
// later session.
Vst3Module* LoadedModule(std::string& error) {
    static std::unique_ptr<Vst3Module> module = Vst3Module::Load(BundlePath(), error);
    return module.get();
}

} // namespace

const char* BundlePath() {
    return TIDEWELL_BUNDLE_PATH;
}

double ThreadCpuSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

double MonotonicSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

const char* ConfigName(BenchConfig config) {
    switch (config) {
    case BenchConfig::kDefaults:
        return "defaults";
    case BenchConfig::kReverbTime4:
        return "time4";
    case BenchConfig::kStereoOff:
        return "mono";
    }
    return "?";
}

std::unique_ptr<PluginSession> PluginSession::Start(double sampleRate, int blockFrames,
                                                    int sampleBits, BenchConfig config,
                                                    std::string& error) {
    Vst3Module* module = LoadedModule(error);
    if (module == nullptr) {
        return nullptr;
    }
    // The constructor is private, so std::make_unique cannot reach it. From here an early return
    // destroys the session, which releases the host.
    std::unique_ptr<PluginSession> session(new PluginSession());
    session->sampleRate = sampleRate;
    session->blockFrames = blockFrames;
    session->sampleBits = sampleBits;
    session->host = new HostApplication("tidewell-bench");
    session->instance = PluginInstance::Create(*module, session->host, error);
    if (!session->instance) {
        return nullptr;
    }
    // Any width other than 64 runs as 32-bit; FillNext and OutputProbe make the same test, so they
    // pick the matching buffers.
    const int32 sampleSize = sampleBits == 64 ? kSample64 : kSample32;
    if (!session->instance->StartProcessing(
            2, MakeProcessSetup(sampleRate, blockFrames, sampleSize, kRealtime), error)) {
        return nullptr;
    }
    session->buffers = std::make_unique<ProcessBuffers>(2, 2, blockFrames, sampleSize);
    ParameterChanges changes;
    if (config == BenchConfig::kReverbTime4) {
        // Parameter values are normalised in VST3, so 1.0 is the top of the range, setting 4.
        changes.AddPoint(kReverbTime, 0, 1.0);
    } else if (config == BenchConfig::kStereoOff) {
        changes.AddPoint(kStereoSwitch, 0, 0.0);
    }
    // A call with zero frames delivers the parameter changes without consuming any signal.
    session->instance->Processor()->process(session->buffers->Prepare(0, &changes));
    return session;
}

PluginSession::~PluginSession() {
    // The instance was created with the host, so it goes before the host is released.
    instance.reset();
    if (host != nullptr) {
        host->release();
    }
}

double PluginSession::ProcessNext(const BenchSignal& signal) {
    return ProcessNextTimed(signal, ThreadCpuSeconds);
}

double PluginSession::ProcessNextMonotonic(const BenchSignal& signal) {
    return ProcessNextTimed(signal, MonotonicSeconds);
}

double PluginSession::ProcessNextTimed(const BenchSignal& signal, double (*clock)()) {
    FillNext(signal);
    // Filling and preparing stay ahead of the first clock reading, so only process() is timed.
    ProcessData& data = buffers->Prepare(blockFrames);
    const double start = clock();
    instance->Processor()->process(data);
    return clock() - start;
}

void PluginSession::Process() {
    instance->Processor()->process(buffers->Prepare(blockFrames));
}

// The signal must not be empty, since its length is the divisor, and right must be as long as
// left. Blocks may straddle the end: with 48000 samples, position 47616 and 512 frames, 384 come
// from the end and 128 from the start, leaving position at 128.
void PluginSession::FillNext(const BenchSignal& signal) {
    const size_t length = signal.left.size();
    for (int j = 0; j < blockFrames; ++j) {
        const size_t n = (position + static_cast<size_t>(j)) % length;
        if (sampleBits == 64) {
            buffers->Input64(0)[j] = signal.left[n];
            buffers->Input64(1)[j] = signal.right[n];
        } else {
            buffers->Input32(0)[j] = signal.left[n];
            buffers->Input32(1)[j] = signal.right[n];
        }
    }
    position = (position + static_cast<size_t>(blockFrames)) % length;
}

double PluginSession::OutputProbe() {
    return sampleBits == 64 ? buffers->Output64(1)[blockFrames - 1]
                            : buffers->Output32(1)[blockFrames - 1];
}

} // namespace tidewell
