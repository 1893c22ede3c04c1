// Tidewell measured the way the peer reverbs are measured: the whole input file in blocks,
// thread CPU time around each process() call, real-time factor = seconds of audio / CPU
// seconds inside process().
//   plugin_peer_rtf INPUT.wav [BLOCK] [BITS]     prints "TIDEWELL audio_s=... run_cpu_s=..."
#include <cstdio>
#include <cstdlib>
#include <string>

#include "bench/PluginSession.h"

using namespace tidewell;

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s INPUT.wav [BLOCK=512] [BITS=32]\n", argv[0]);
        return 2;
    }
    const int block = argc > 2 ? std::atoi(argv[2]) : 512;
    const int bits = argc > 3 ? std::atoi(argv[3]) : 32;
    BenchSignal input;
    double rate = 0.0;
    std::string error;
    if (block <= 0 || !ReadStereoFile(argv[1], input, rate, error)) {
        std::fprintf(stderr, "%s\n", error.empty() ? "bad block size" : error.c_str());
        return 1;
    }
    auto session = PluginSession::Start(rate, block, bits, BenchConfig::kDefaults, error);
    if (!session) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    // Whole blocks of the file, once, as the peer host runs it.
    const long blocks = static_cast<long>(input.left.size()) / block;
    double busy = 0.0;
    for (long b = 0; b < blocks; ++b) {
        busy += session->ProcessNext(input);
    }
    const double audio = static_cast<double>(blocks) * block / rate;
    std::printf("TIDEWELL audio_s=%.6f run_cpu_s=%.6f rtf=%.1f probe=%g\n", audio, busy,
                audio / busy, session->OutputProbe());
    return 0;
}
