// tidewell-audio-stats: prints the length, levels, DC offset and end of the sound of an audio
// file, the figures the demo's description quotes.
#include <cmath>
#include <cstdio>
#include <vector>

#include <sndfile.h>

#include "tools/cli/CommandLine.h"
#include "tools/demo/SignalLevels.h"

using namespace tidewell;

namespace {

// Peak level that counts as audible. MeasureLevels takes a linear amplitude, so main converts it:
// 10^(-60/20) = 0.001 of full scale.
constexpr double kAudibleDb = -60.0;

} // namespace

int main(int argc, char** argv) {
    const CommandLine line = ParseCommandLine(argc, argv, 1, 1);
    if (line.outcome != CommandLine::Outcome::kRun) {
        return ReportCommandLine(line, "tidewell-audio-stats", "FILE");
    }
    const char* path = line.operands[0].c_str();
    SF_INFO info{};
    SNDFILE* file = sf_open(path, SFM_READ, &info);
    if (file == nullptr) {
        // With no handle to ask, sf_strerror(nullptr) gives the reason the last open failed.
        std::fprintf(stderr, "tidewell-audio-stats: cannot read %s: %s\n", path,
                     sf_strerror(nullptr));
        return 1;
    }
    // Samples are interleaved, so the buffer holds frames times channels: two seconds of stereo at
    // 48000 Hz need 192000 floats.
    std::vector<float> samples(static_cast<size_t>(info.frames) * info.channels);
    const sf_count_t read = sf_readf_float(file, samples.data(), info.frames);
    sf_close(file);
    // After a short read the rest of the vector would still be zeros and would be measured as
    // silence at the end.
    if (read != info.frames) {
        std::fprintf(stderr, "tidewell-audio-stats: %s ends early\n", path);
        return 1;
    }
    // A double, so that the frame counts divided by it below keep their fractions of a second.
    const double rate = info.samplerate;
    const SignalLevels levels =
        MeasureLevels(samples, info.channels, std::pow(10.0, kAudibleDb / 20.0));
    std::printf("length %.3f s (%zu frames at %d Hz)\n", levels.frames / rate, levels.frames,
                info.samplerate);
    std::printf("sound above %g dBFS until %.3f s; exact silence for the last %.3f s\n", kAudibleDb,
                levels.audibleFrames / rate, levels.trailingSilence / rate);
    for (size_t c = 0; c < levels.channels.size(); ++c) {
        const ChannelLevels& channel = levels.channels[c];
        // The mean keeps its sign in the linear figure; decibels need its absolute value.
        std::printf("channel %zu: peak %.2f dBFS, RMS %.2f dBFS, DC %.2e (%.1f dBFS)\n", c + 1,
                    ToDecibels(channel.peak), ToDecibels(channel.rms), channel.mean,
                    ToDecibels(std::fabs(channel.mean)));
    }
    return 0;
}
