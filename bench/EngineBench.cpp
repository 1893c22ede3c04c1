// Cost of the block processor as a host would see it: real-time factor (seconds of audio per
// second inside ProcessBlock, run pinned to an otherwise idle core) and the slowest single block,
// on noise and on digital silence.
#include <algorithm>
#include <cstdint>
#include <ctime>
#include <memory>
#include <vector>

#include <benchmark/benchmark.h>

#include "engine/TidewellProcessor.h"

namespace tidewell {

namespace {

// The monotonic clock: on a pinned, otherwise idle core the thread's CPU time, read for tens of
// nanoseconds (the thread CPU clock is a system call, about a microsecond per reading on some
// virtual machines).
double MonotonicSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return ts.tv_sec + ts.tv_nsec * 1e-9;
}

void ApplyDefaults(TidewellProcessor& p, int reverbTime) {
    p.SetMix(0.3);
    p.SetMasterVolume(1.1);
    p.SetReverbVolume(0.9);
    p.SetReverbDepth(0.3);
    p.SetReverbPitch(2);
    p.SetStereo(true);
    p.SetStereoWidth(0.3);
    p.SetReverbTime(reverbTime);
}

// Args: host rate, block frames, 1 for silence (0 noise), "Reverb Time", 1 for the loops
// compiled for 256-bit vectors where the processor has them (0: the baseline loops).
void ProcessBlock(benchmark::State& state) {
    const double rate = static_cast<double>(state.range(0));
    const int block = static_cast<int>(state.range(1));
    const bool silence = state.range(2) != 0;
    auto processor = std::make_unique<TidewellProcessor>(rate);
    ApplyDefaults(*processor, static_cast<int>(state.range(3)));
    processor->SetWideVectors(state.range(4) != 0);

    // One second of input, cycled.
    const int length = static_cast<int>(rate) / block * block;
    std::vector<double> source[2] = {std::vector<double>(length), std::vector<double>(length)};
    std::uint32_t seed = 7;
    for (int ch = 0; ch < 2; ++ch) {
        for (double& x : source[ch]) {
            seed = seed * 1664525u + 1013904223u;
            x = silence ? 0.0 : ((seed >> 8) / double(1u << 24) - 0.5) * 0.5;
        }
    }
    std::vector<double> out[2] = {std::vector<double>(block), std::vector<double>(block)};
    double* outputs[2] = {out[0].data(), out[1].data()};

    int position = 0;
    auto next = [&]() {
        const double* inputs[2] = {source[0].data() + position, source[1].data() + position};
        processor->ProcessBlock(inputs, outputs, block, false);
        position = (position + block) % length;
    };
    for (int i = 0; i < length / block; ++i) {
        next(); // warm up: one second of audio
    }

    double busy = 0.0;
    double slowest = 0.0;
    std::int64_t frames = 0;
    for (auto _ : state) {
        const double start = MonotonicSeconds();
        next();
        const double spent = MonotonicSeconds() - start;
        busy += spent;
        slowest = std::max(slowest, spent);
        frames += block;
        benchmark::DoNotOptimize(out[0].data());
    }
    const double budget = block / rate;
    state.counters["realtime_factor"] = (frames / rate) / busy;
    state.counters["slowest_block_us"] = slowest * 1e6;
    state.counters["slowest_block_pct_of_budget"] = 100.0 * slowest / budget;
}

void Grid(benchmark::internal::Benchmark* b) {
    for (int reverbTime : {0, 4}) {
        for (int silence : {0, 1}) {
            for (int rate : {44100, 48000, 96000, 192000}) {
                for (int block : {32, 64, 512}) {
                    b->Args({rate, block, silence, reverbTime, 1});
                }
            }
        }
    }
    // The baseline loops, for comparison, where the wide ones run.
    if (CpuRunsWideVectors()) {
        for (int reverbTime : {0, 4}) {
            for (int rate : {48000, 192000}) {
                b->Args({rate, 512, 0, reverbTime, 0});
            }
        }
    }
    b->ArgNames({"rate", "block", "silence", "time", "wide"});
}

BENCHMARK(ProcessBlock)->Apply(Grid)->MinTime(0.3)->UseRealTime();

} // namespace

} // namespace tidewell

BENCHMARK_MAIN();
