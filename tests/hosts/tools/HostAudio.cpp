/*
 * Moves whole audio files between disk and interleaved float vectors through libsndfile, and
 * measures how far two such vectors differ or how sharply one moves between neighbouring frames.
 * Reading and writing report failure by returning false with a message in error. The two measures
 * work on memory alone, so a caller reads its files first and passes the results on.
 */
#include "tests/hosts/tools/HostAudio.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include <sndfile.h>

namespace tidewell {

bool ReadFloatAudio(const std::string& path, FloatAudio& audio, std::string& error) {
    SF_INFO info{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    if (file == nullptr) {
        error = "cannot read " + path + ": " + sf_strerror(nullptr);
        return false;
    }
    audio.rate = info.samplerate;
    audio.channels = info.channels;
    audio.samples.assign(static_cast<size_t>(info.frames) * info.channels, 0.0f);
    const sf_count_t read = sf_readf_float(file, audio.samples.data(), info.frames);
    sf_close(file);
    // A short read leaves the rest of the buffer at the zeros assigned above, which would pass for
    // silence.
    if (read != info.frames) {
        error = path + " ends before the length its header gives";
        return false;
    }
    return true;
}

bool WriteFloatWav(const std::string& path, const FloatAudio& audio, std::string& error) {
    SF_INFO info{};
    info.samplerate = audio.rate;
    info.channels = audio.channels;
    info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    if (file == nullptr) {
        error = "cannot write " + path + ": " + sf_strerror(nullptr);
        return false;
    }
    const auto frames = static_cast<sf_count_t>(audio.Frames());
    const bool written = sf_writef_float(file, audio.samples.data(), frames) == frames;
    sf_close(file);
    if (!written) {
        error = "cannot write all of " + path;
    }
    return written;
}

Difference Compare(const FloatAudio& a, const FloatAudio& b) {
    Difference difference;
    // Samples past the shorter input are ignored, so a caller that cares about length must check
    // it first, as CompareFiles does.
    const size_t count = std::min(a.samples.size(), b.samples.size());
    for (size_t i = 0; i < count; ++i) {
        const float x = a.samples[i];
        const float y = b.samples[i];
        // Comparing bits counts 0.0f against -0.0f as differing although their gap is zero.
        if (std::memcmp(&x, &y, sizeof x) != 0) {
            if (difference.differing++ == 0) {
                // Sample 7 of a stereo file lies in frame 3.
                difference.first = i / std::max(1, a.channels);
            }
        }
        const double gap = std::fabs(static_cast<double>(x) - y);
        if (gap > difference.largest) {
            difference.largest = gap;
            difference.frame = i / std::max(1, a.channels);
        }
    }
    return difference;
}

Step LargestStep(const FloatAudio& audio, size_t first, size_t last) {
    Step step;
    last = std::min(last, audio.Frames());
    // Frame 0 has no predecessor, so a range of [0, 100) measures the steps into frames 1 to 99.
    for (size_t frame = std::max<size_t>(first, 1); frame < last; ++frame) {
        for (int channel = 0; channel < audio.channels; ++channel) {
            const double size = std::fabs(static_cast<double>(audio.At(frame, channel)) -
                                          audio.At(frame - 1, channel));
            if (size > step.size) {
                step = {size, frame};
            }
        }
    }
    return step;
}

} // namespace tidewell
