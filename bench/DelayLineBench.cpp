// Cost of one tuned delay line per sample, run over 256-sample passes as the processor runs it:
// a comb or a plain delay, steady or always crossfading (a new retune as soon as a fade ends).
#include <cstdint>
#include <memory>
#include <vector>

#include <benchmark/benchmark.h>

#include "engine/CpuFeatures.h"
#include "engine/TunedDelayLine.h"

namespace tidewell {

namespace {

constexpr int kPass = 256;

// Args: 1 for a comb (0 plain), 1 for always fading (0 steady), 1 for the run compiled for
// 256-bit vectors (where the processor has it; 0 the baseline run).
void RunLine(benchmark::State& state) {
    const bool comb = state.range(0) != 0;
    const bool fading = state.range(1) != 0;
    const bool wide = state.range(2) != 0;
    if (wide && !CpuRunsWideVectors()) {
        state.SkipWithError("no wide vectors on this processor");
        return;
    }
    auto line = std::make_unique<TunedDelayLine>();
    line->Prepare(48000.0, comb);
    line->SetFeedback(0.98);
    line->SetOctave(2);
    std::vector<double> x(48000), out(kPass);
    std::uint32_t seed = 1;
    for (double& v : x) {
        seed = seed * 1664525u + 1013904223u;
        v = static_cast<double>(seed >> 8) / 8388608.0 - 1.0;
    }
    while (line->Fading()) {
        line->Process(0.0);
    }
    int at = 0;
    int pitchClass = 0;
    for (auto _ : state) {
        if (fading && !line->Fading()) {
            pitchClass = (pitchClass + 5) % 12;
            line->RetuneTo(pitchClass);
        }
        if (wide) {
            line->RunWide(x.data() + at, out.data(), kPass);
        } else {
            line->Run(x.data() + at, out.data(), kPass);
        }
        benchmark::DoNotOptimize(out.data());
        at = at + 2 * kPass <= static_cast<int>(x.size()) ? at + kPass : 0;
    }
    state.SetItemsProcessed(state.iterations() * kPass);
}

BENCHMARK(RunLine)->ArgNames({"comb", "fading", "wide"})->ArgsProduct({{1, 0}, {0, 1}, {0, 1}});

} // namespace

} // namespace tidewell

BENCHMARK_MAIN();
