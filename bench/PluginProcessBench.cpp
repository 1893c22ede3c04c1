// Cost of the whole plug-in as a host drives it through VST3: real-time factor (seconds of
// audio per second spent inside process()) and the slowest block relative to the block's
// real-time budget. Silence follows a loud passage long enough for the tail to decay into
// subnormal numbers.
//
// Each process() call is timed with the monotonic clock: run pinned to an otherwise idle core
// (taskset), that is the thread's CPU time, without the thread CPU clock's own cost (a system
// call of about a microsecond per reading on some virtual machines, a third of a 32-frame
// block's work). bench/compare-peers.sh keeps the thread CPU clock, as the peers are measured.
//
// slowest_pct is the single slowest block of the run, which on a shared machine is often a
// block the system interrupted. analysis_block_pct is the typical slowest block of an analysis
// period (the median, over windows of one analysis period, of each window's slowest block):
// the block that runs an analysis, with rare interruptions left out.
#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include <benchmark/benchmark.h>

#include "bench/PluginSession.h"

namespace tidewell {

namespace {

// Seconds of audio processed before timing starts.
constexpr double kLoudPassageSeconds = 1.0;
constexpr double kDecaySeconds = 8.0; // the tail is subnormal from about 6 s on
constexpr double kWarmUpSeconds = 1.0;

const BenchSignal& CachedSignal(SignalKind kind, double rate) {
    static std::map<std::pair<int, int>, BenchSignal> cache;
    const auto key = std::make_pair(static_cast<int>(kind), static_cast<int>(rate));
    auto found = cache.find(key);
    if (found == cache.end()) {
        found = cache.emplace(key, MakeSignal(kind, rate, kind == SignalKind::kSilence ? 1.0 : 4.0))
                    .first;
    }
    return found->second;
}

void Run(PluginSession& session, const BenchSignal& signal, double seconds) {
    const auto blocks = static_cast<long>(seconds * session.SampleRate() / session.BlockFrames());
    for (long b = 0; b < blocks; ++b) {
        session.ProcessNext(signal);
    }
}

// Args: host rate, block frames, sample bits, signal, configuration.
// Host samples between two analyses: 255 analysis samples of 20 host samples at the 44.1 and
// 48 kHz families' base rates, times the rate factor.
long AnalysisPeriodFrames(double rate) {
    const long factor = std::max(1L, std::lround(rate / 48000.0));
    return 255L * 20L * factor;
}

void PluginProcess(benchmark::State& state) {
    const double rate = static_cast<double>(state.range(0));
    const int block = static_cast<int>(state.range(1));
    const int bits = static_cast<int>(state.range(2));
    const auto kind = static_cast<SignalKind>(state.range(3));
    const auto config = static_cast<BenchConfig>(state.range(4));
    std::string error;
    auto session = PluginSession::Start(rate, block, bits, config, error);
    if (!session) {
        state.SkipWithError(error.c_str());
        return;
    }
    const BenchSignal& signal = CachedSignal(kind, rate);
    if (kind == SignalKind::kSilence) {
        Run(*session, CachedSignal(SignalKind::kNoise, rate), kLoudPassageSeconds);
        Run(*session, signal, kDecaySeconds);
    } else {
        Run(*session, signal, kWarmUpSeconds);
    }

    double busy = 0.0;
    double slowest = 0.0;
    long blocks = 0;
    // Windows long enough that each holds at least one analysis.
    const long windowBlocks = (AnalysisPeriodFrames(rate) + block - 1) / block;
    std::vector<double> windowSlowest;
    windowSlowest.reserve(4096);
    double inWindow = 0.0;
    for (auto _ : state) {
        const double spent = session->ProcessNextMonotonic(signal);
        busy += spent;
        slowest = std::max(slowest, spent);
        inWindow = std::max(inWindow, spent);
        ++blocks;
        if (blocks % windowBlocks == 0) {
            windowSlowest.push_back(inWindow);
            inWindow = 0.0;
        }
    }
    benchmark::DoNotOptimize(session->OutputProbe());
    const double budget = block / rate;
    state.counters["rtf"] = blocks * budget / busy;
    state.counters["slowest_us"] = slowest * 1e6;
    state.counters["slowest_pct"] = 100.0 * slowest / budget;
    if (!windowSlowest.empty()) {
        auto middle = windowSlowest.begin() + windowSlowest.size() / 2;
        std::nth_element(windowSlowest.begin(), middle, windowSlowest.end());
        state.counters["analysis_block_pct"] = 100.0 * *middle / budget;
    }
    state.SetLabel(std::string(SignalName(kind)) + "/" + ConfigName(config));
}

void Grid(benchmark::internal::Benchmark* b) {
    for (int config = 0; config < 3; ++config) {
        for (int kind = 0; kind < 3; ++kind) {
            for (int bits : {64, 32}) {
                for (int rate : {44100, 48000, 96000, 192000}) {
                    for (int block : {32, 64, 512}) {
                        b->Args({rate, block, bits, kind, config});
                    }
                }
            }
        }
    }
    b->ArgNames({"rate", "block", "bits", "signal", "config"});
}

// Each run covers at least 30 s of audio at the fastest expected speed, so several analyses
// fall into every measurement.
BENCHMARK(PluginProcess)->Apply(Grid)->MinTime(0.3)->UseRealTime();

} // namespace

} // namespace tidewell

BENCHMARK_MAIN();
