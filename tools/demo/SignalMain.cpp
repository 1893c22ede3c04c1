// tidewell-demo-signal: writes the dry plucked chords (the demo's input) to a WAV file.
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <sndfile.h>

#include "tools/cli/CommandLine.h"
#include "tools/demo/DemoSignal.h"

namespace tidewell {

namespace {

constexpr double kSampleRate = 48000.0;
constexpr double kDefaultSeconds = 14.0;
// Bounds memory, since the whole signal is held at once: 600 s at 48000 stereo frames a second is
// 57.6 million floats, about 230 MB.
constexpr double kMaxSeconds = 600.0;

// The whole text must be a number: "1.5e1" gives 15, while "14s", "nan" and an empty argument are
// refused. On refusal, seconds keeps its old value.
bool ParseSeconds(const char* text, double& seconds) {
    // strtod sets errno on a range error but does not clear it on success, so a stale ERANGE would
    // refuse a good number.
    errno = 0;
    char* end = nullptr;
    const double value = std::strtod(text, &end);
    if (end == text || *end != '\0' || errno == ERANGE || !std::isfinite(value) || value <= 0.0 ||
        value > kMaxSeconds) {
        return false;
    }
    seconds = value;
    return true;
}

} // namespace

} // namespace tidewell

using namespace tidewell;

int main(int argc, char** argv) {
    const CommandLine line = ParseCommandLine(argc, argv, 1, 2);
    if (line.outcome != CommandLine::Outcome::kRun) {
        return ReportCommandLine(line, "tidewell-demo-signal", "OUTPUT.wav [SECONDS]");
    }
    const std::string& path = line.operands[0];
    double seconds = kDefaultSeconds;
    if (line.operands.size() == 2 && !ParseSeconds(line.operands[1].c_str(), seconds)) {
        std::fprintf(stderr,
                     "tidewell-demo-signal: SECONDS must be a number above 0 and up to %g\n",
                     kMaxSeconds);
        return 2;
    }

    const std::vector<float> samples = MakePluckedChords(kSampleRate, seconds);
    // A frame is one left and one right sample; the default 14 s makes 672000 frames.
    const auto frames = static_cast<sf_count_t>(samples.size() / 2);

    SF_INFO info{};
    info.samplerate = static_cast<int>(kSampleRate);
    info.channels = 2;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_24;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    // With no handle to ask, sf_strerror(nullptr) gives the reason the open failed.
    if (file == nullptr) {
        std::fprintf(stderr, "tidewell-demo-signal: cannot write %s: %s\n", path.c_str(),
                     sf_strerror(nullptr));
        return 1;
    }
    const sf_count_t written = sf_writef_float(file, samples.data(), frames);
    // Closed before the check, so that a failure while finishing the file counts too and the
    // handle is released before a partial file is removed.
    const int closed = sf_close(file);
    if (written != frames || closed != 0) {
        std::remove(path.c_str());
        std::fprintf(stderr, "tidewell-demo-signal: writing %s failed\n", path.c_str());
        return 1;
    }
    std::printf("Wrote %s\n", path.c_str());
    return 0;
}
