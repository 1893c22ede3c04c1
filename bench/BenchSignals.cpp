/*
 * Supplies the benchmarks' stereo input, either synthesised or decoded from a sound file, as two
 * float vectors of equal length. The synthesised kinds draw on one fixed-seed generator and a
 * chord table, so equal arguments give equal samples. Decoding opens and closes the file within
 * one call and reports failure through its return value and an error string.
 */
#include "bench/BenchSignals.h"

#include <cmath>
#include <cstdint>

#include <sndfile.h>

namespace tidewell {

namespace {

constexpr double kPi = 3.14159265358979323846;

class Noise {
public:
    explicit Noise(std::uint32_t seed) : state(seed) {}
    // Uniform in [-0.5, 0.5).
    double Next() {
        state = state * 1664525u + 1013904223u;
        // The low bits of a generator modulo 2^32 repeat quickly, so only the top 24 are used: 0
        // gives -0.5 and 2^23 gives 0.
        return (state >> 8) / double(1u << 24) - 0.5;
    }

private:
    std::uint32_t state;
};

} // namespace

const char* SignalName(SignalKind kind) {
    switch (kind) {
    case SignalKind::kNoise:
        return "noise";
    case SignalKind::kMusic:
        return "music";
    case SignalKind::kSilence:
        return "silence";
    }
    return "?";
}

BenchSignal MakeSignal(SignalKind kind, double sampleRate, double seconds) {
    const auto frames = static_cast<size_t>(sampleRate * seconds);
    BenchSignal s{std::vector<float>(frames, 0.0f), std::vector<float>(frames, 0.0f)};
    Noise noise(7);
    // Four chords (root-position triads with an octave), one per half second.
    const double chords[4][4] = {{261.63, 329.63, 392.0, 523.25},
                                 {220.0, 261.63, 329.63, 440.0},
                                 {174.61, 220.0, 261.63, 349.23},
                                 {196.0, 246.94, 293.66, 392.0}};
    for (size_t n = 0; n < frames; ++n) {
        const double t = n / sampleRate;
        switch (kind) {
        case SignalKind::kNoise:
            // Uniform noise of peak 0.43 has an RMS of about -12 dBFS.
            s.left[n] = static_cast<float>(0.86 * noise.Next());
            s.right[n] = static_cast<float>(0.86 * noise.Next());
            break;
        case SignalKind::kMusic: {
            // The table repeats every two seconds: t = 2.6 gives 5 % 4 = 1, the second chord, with
            // local at 0.1 s.
            const int chord = static_cast<int>(t / 0.5) % 4;
            const double local = std::fmod(t, 0.5);
            const double envelope = std::exp(-6.0 * local);
            double l = 0.0, r = 0.0;
            for (int k = 0; k < 4; ++k) {
                const double f = chords[chord][k];
                // Four notes of 0.12 sum to at most 0.48, which leaves headroom for the noise
                // added below.
                l += envelope * 0.12 * std::sin(2.0 * kPi * f * local);
                // The slight detuning and the phase offset of k radians keep the right side from
                // being a copy of the left.
                r += envelope * 0.12 * std::sin(2.0 * kPi * f * 1.002 * local + k);
            }
            s.left[n] = static_cast<float>(l + 0.004 * noise.Next());
            s.right[n] = static_cast<float>(r + 0.004 * noise.Next());
            break;
        }
        case SignalKind::kSilence:
            break;
        }
    }
    return s;
}

bool ReadStereoFile(const std::string& path, BenchSignal& signal, double& sampleRate,
                    std::string& error) {
    // libsndfile expects a zeroed format field when it opens a file for reading.
    SF_INFO info{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    if (file == nullptr) {
        error = "cannot open " + path + ": " + sf_strerror(nullptr);
        return false;
    }
    if (info.channels < 1 || info.channels > 2 || info.frames <= 0) {
        sf_close(file);
        error = path + ": expected one or two channels";
        return false;
    }
    std::vector<float> interleaved(static_cast<size_t>(info.frames) * info.channels);
    const sf_count_t read = sf_readf_float(file, interleaved.data(), info.frames);
    sf_close(file);
    // Sized by the frames actually decoded, so a short read shortens the signal instead of padding
    // it with zeros.
    signal.left.assign(static_cast<size_t>(read), 0.0f);
    signal.right.assign(static_cast<size_t>(read), 0.0f);
    for (sf_count_t n = 0; n < read; ++n) {
        signal.left[n] = interleaved[n * info.channels];
        // The last channel of the frame: index 2n + 1 for stereo, and n for mono, which copies the
        // one channel to both sides.
        signal.right[n] = interleaved[n * info.channels + info.channels - 1];
    }
    sampleRate = info.samplerate;
    return true;
}

} // namespace tidewell
