// Runs one configuration through the built bundle for callgrind: everything before the measured
// blocks runs with collection off, and only the process() calls of the measured blocks are
// counted. Prints the frames measured so that a script can divide the instruction count.
//   plugin_frame_cost RATE BLOCK BITS SIGNAL CONFIG SECONDS
//   SIGNAL: noise | music | silence (after a loud passage); CONFIG: defaults | time4 | mono
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <valgrind/callgrind.h>

#include "bench/PluginSession.h"

namespace tidewell {

namespace {

bool Parse(const char* text, const char* const names[3], int& index) {
    for (int i = 0; i < 3; ++i) {
        if (std::strcmp(text, names[i]) == 0) {
            index = i;
            return true;
        }
    }
    return false;
}

} // namespace

} // namespace tidewell

using namespace tidewell;

int main(int argc, char** argv) {
    const char* const signals[3] = {"noise", "music", "silence"};
    const char* const configs[3] = {"defaults", "time4", "mono"};
    int signal = 0, config = 0;
    if (argc != 7 || !Parse(argv[4], signals, signal) || !Parse(argv[5], configs, config)) {
        std::fprintf(stderr,
                     "usage: %s RATE BLOCK BITS noise|music|silence defaults|time4|mono "
                     "SECONDS\n",
                     argv[0]);
        return 2;
    }
    const double rate = std::atof(argv[1]);
    const int block = std::atoi(argv[2]);
    const int bits = std::atoi(argv[3]);
    const double seconds = std::atof(argv[6]);
    std::string error;
    auto session = PluginSession::Start(rate, block, bits, static_cast<BenchConfig>(config), error);
    if (!session || block <= 0) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    const auto kind = static_cast<SignalKind>(signal);
    const BenchSignal input = MakeSignal(kind, rate, kind == SignalKind::kSilence ? 1.0 : 4.0);
    auto run = [&](const BenchSignal& s, double length) {
        for (long b = 0; b < static_cast<long>(length * rate / block); ++b) {
            session->FillNext(s);
            session->Process();
        }
    };
    if (kind == SignalKind::kSilence) {
        run(MakeSignal(SignalKind::kNoise, rate, 1.0), 1.0);
        run(input, 8.0); // into the subnormal tail
    } else {
        run(input, 1.0);
    }
    const long blocks = static_cast<long>(seconds * rate / block);
    for (long b = 0; b < blocks; ++b) {
        session->FillNext(input);
        CALLGRIND_TOGGLE_COLLECT;
        session->Process();
        CALLGRIND_TOGGLE_COLLECT;
    }
    std::printf("FRAMES %ld\n", blocks * block);
    return 0;
}
