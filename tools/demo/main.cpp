// Renders plucked chords through the effect at its default settings into a WAV file.
#include <cstdio>
#include <memory>
#include <vector>

#include <sndfile.h>

#include "product/Tidewell.h"
#include "tools/cli/CommandLine.h"
#include "tools/demo/DemoSignal.h"

namespace tidewell {

namespace {

constexpr double kSampleRate = 48000.0;
constexpr double kSeconds = 14.0;
constexpr double kTailSeconds = 3.0;
// Frames per ProcessBlock call. The stack buffers in main have exactly this length, so no block
// may be longer.
constexpr int kBlockFrames = 512;

} // namespace

} // namespace tidewell

using namespace tidewell;

int main(int argc, char** argv) {
    const CommandLine line = ParseCommandLine(argc, argv, 1, 1);
    if (line.outcome != CommandLine::Outcome::kRun) {
        return ReportCommandLine(line, "tidewell-demo", "OUTPUT.wav");
    }
    const char* path = line.operands[0].c_str();

    std::vector<float> input = MakePluckedChords(kSampleRate, kSeconds);
    // Appends silence so that the decay after the last chord is rendered too: 3.0 * 48000 = 144000
    // frames, or 288000 interleaved zeros.
    input.resize(input.size() + static_cast<size_t>(kTailSeconds * kSampleRate) * 2, 0.0f);
    const size_t frames = input.size() / 2;

    // The effect's defaults (program 0, which a host's initialisation selects) at the rate.
    auto effect = std::make_unique<Tidewell>();
    effect->SelectPreset(0);
    effect->SetSampleRate(kSampleRate);
    effect->OnReset();

    std::vector<float> output(input.size());
    // The effect takes one array of doubles per channel, while input and output are interleaved
    // floats. The pointers are set once because each block reuses the same storage.
    double in[2][kBlockFrames], out[2][kBlockFrames];
    double* inputs[2] = {in[0], in[1]};
    double* outputs[2] = {out[0], out[1]};
    for (size_t first = 0; first < frames; first += kBlockFrames) {
        // The last block may be shorter: 17 s at 48000 Hz are 816000 frames, which makes 1593 full
        // blocks and one of 384.
        const int count = static_cast<int>(std::min<size_t>(kBlockFrames, frames - first));
        for (int j = 0; j < count; ++j) {
            in[0][j] = input[2 * (first + j)];
            in[1][j] = input[2 * (first + j) + 1];
        }
        {
            // The lock is held for the processing call alone and released before the results are
            // copied.
            IPlugLockGuard lock(*effect);
            effect->ProcessBlock(inputs, outputs, count);
        }
        for (int j = 0; j < count; ++j) {
            output[2 * (first + j)] = static_cast<float>(out[0][j]);
            output[2 * (first + j) + 1] = static_cast<float>(out[1][j]);
        }
    }

    SF_INFO info{};
    // When writing, libsndfile takes rate, channels and format from the caller, so they must be
    // set before sf_open.
    info.samplerate = static_cast<int>(kSampleRate);
    info.channels = 2;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_24;
    SNDFILE* file = sf_open(path, SFM_WRITE, &info);
    if (file == nullptr) {
        std::fprintf(stderr, "tidewell-demo: cannot write %s: %s\n", path, sf_strerror(nullptr));
        return 1;
    }
    // The count is in frames, not samples, and so is compared with frames below.
    const sf_count_t written =
        sf_writef_float(file, output.data(), static_cast<sf_count_t>(frames));
    sf_close(file);
    if (written != static_cast<sf_count_t>(frames)) {
        // Removes the partial file, so that a failed run leaves no truncated WAV behind; it is
        // closed first because some platforms refuse to delete an open file.
        std::remove(path);
        std::fprintf(stderr, "tidewell-demo: writing %s failed\n", path);
        return 1;
    }
    std::printf("Wrote %s\n", path);
    return 0;
}
