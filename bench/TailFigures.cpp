// Figures of the tail and the levels of rendered files, for renders made with tidewell-render:
// writes the chords to render, and reads back how long the output rings after the input ends,
// how loud it is and how much a stretch of it decays.
//   tail_figures chord OUT.wav RATE SECONDS [PEAK]
//                                             a C-major chord (C3 E3 G3 C4, each note at
//                                             -18 dBFS, or scaled to peak at PEAK dBFS) as
//                                             32-bit float, SECONDS long, stopping at once
//   tail_figures tail FILE END [AT...]        after END seconds: when the output stays below
//                                             -60, -120 and -144 dBFS and when it is exactly
//                                             zero, and its peak over the 0.1 s from each AT
//                                             seconds after END
//   tail_figures decay FILE FROM TO           the RMS over the 0.1 s from FROM against the
//                                             RMS over the 0.1 s up to TO, in dB
//   tail_figures peak FILE                    the peak over every channel, in dBFS
//   tail_figures float IN OUT.wav             a 32-bit float copy of IN, so that a render of
//                                             it is not clipped

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <sndfile.h>

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kWindowSeconds = 0.1;

double Decibels(double magnitude) {
    return magnitude > 0.0 ? 20.0 * std::log10(magnitude) : -999.0;
}

struct Audio {
    std::vector<float> samples; // interleaved
    int channels = 0;
    double rate = 0.0;
    size_t Frames() const { return channels > 0 ? samples.size() / channels : 0; }
};

bool Read(const char* path, Audio& audio) {
    SF_INFO info{};
    SNDFILE* file = sf_open(path, SFM_READ, &info);
    if (file == nullptr) {
        std::fprintf(stderr, "tail_figures: cannot read %s: %s\n", path, sf_strerror(nullptr));
        return false;
    }
    audio.samples.assign(static_cast<size_t>(info.frames) * info.channels, 0.0f);
    const sf_count_t read = sf_readf_float(file, audio.samples.data(), info.frames);
    sf_close(file);
    audio.samples.resize(static_cast<size_t>(read) * info.channels);
    audio.channels = info.channels;
    audio.rate = info.samplerate;
    return true;
}

size_t FrameAt(const Audio& audio, double seconds) {
    const double frame = std::max(0.0, std::round(seconds * audio.rate));
    return std::min(static_cast<size_t>(frame), audio.Frames());
}

// The largest magnitude over frames [from, to) of all channels together, and their RMS.
double Peak(const Audio& audio, size_t from, size_t to) {
    double peak = 0.0;
    for (size_t i = from * audio.channels; i < to * audio.channels; ++i) {
        peak = std::max(peak, static_cast<double>(std::fabs(audio.samples[i])));
    }
    return peak;
}

double Rms(const Audio& audio, size_t from, size_t to) {
    double sum = 0.0;
    for (size_t i = from * audio.channels; i < to * audio.channels; ++i) {
        sum += static_cast<double>(audio.samples[i]) * audio.samples[i];
    }
    return to > from ? std::sqrt(sum / static_cast<double>((to - from) * audio.channels)) : 0.0;
}

// Seconds after `end` up to the end of the last frame with a magnitude above the threshold (0
// when none).
double LastAbove(const Audio& audio, size_t end, double threshold) {
    for (size_t frame = audio.Frames(); frame > end; --frame) {
        for (int c = 0; c < audio.channels; ++c) {
            if (std::fabs(audio.samples[(frame - 1) * audio.channels + c]) > threshold) {
                return static_cast<double>(frame - end) / audio.rate;
            }
        }
    }
    return 0.0;
}

bool Write(const char* path, const Audio& audio) {
    SF_INFO info{};
    info.samplerate = static_cast<int>(audio.rate);
    info.channels = audio.channels;
    info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
    SNDFILE* file = sf_open(path, SFM_WRITE, &info);
    if (file == nullptr) {
        std::fprintf(stderr, "tail_figures: cannot write %s: %s\n", path, sf_strerror(nullptr));
        return false;
    }
    const auto frames = static_cast<sf_count_t>(audio.Frames());
    const sf_count_t written = sf_writef_float(file, audio.samples.data(), frames);
    sf_close(file);
    if (written != frames) {
        std::fprintf(stderr, "tail_figures: writing %s failed\n", path);
        return false;
    }
    return true;
}

int WriteChord(const char* path, double rate, double seconds, double peakDb) {
    const double hz[] = {130.81, 164.81, 196.00, 261.63};
    const auto frames = static_cast<size_t>(seconds * rate);
    std::vector<float> stereo(frames * 2);
    for (size_t n = 0; n < frames; ++n) {
        double sum = 0.0;
        for (double f : hz) {
            sum += 0.125 * std::sin(2.0 * kPi * f * static_cast<double>(n) / rate);
        }
        stereo[2 * n] = stereo[2 * n + 1] = static_cast<float>(sum);
    }
    if (!std::isnan(peakDb)) {
        Audio unscaled{stereo, 2, rate};
        const double gain = std::pow(10.0, peakDb / 20.0) / Peak(unscaled, 0, frames);
        for (float& x : stereo) {
            x = static_cast<float>(x * gain);
        }
    }
    Audio audio{stereo, 2, rate};
    if (!Write(path, audio)) {
        return 1;
    }
    std::printf("%s: %.2f s at %g Hz, peak %.2f dBFS\n", path, seconds, rate,
                Decibels(Peak(audio, 0, frames)));
    return 0;
}

int ReportTail(const Audio& audio, double endSeconds, const std::vector<double>& at) {
    const size_t end = FrameAt(audio, endSeconds);
    std::printf("after %.3f s:", endSeconds);
    for (double db : {-60.0, -120.0, -144.0}) {
        std::printf(" below %g dBFS from +%.3f s,", db,
                    LastAbove(audio, end, std::pow(10.0, db / 20.0)));
    }
    std::printf(" exact silence from +%.3f s", LastAbove(audio, end, 0.0));
    for (double seconds : at) {
        const size_t from = FrameAt(audio, endSeconds + seconds);
        const size_t to = FrameAt(audio, endSeconds + seconds + kWindowSeconds);
        std::printf("; peak at +%g s %.1f dBFS", seconds, Decibels(Peak(audio, from, to)));
    }
    std::printf("\n");
    return 0;
}

int ReportDecay(const Audio& audio, double fromSeconds, double toSeconds) {
    const size_t from = FrameAt(audio, fromSeconds);
    const size_t to = FrameAt(audio, toSeconds);
    const size_t window = FrameAt(audio, kWindowSeconds);
    const double first = Rms(audio, from, from + window);
    const double last = Rms(audio, to - window, to);
    std::printf("RMS %.1f dBFS over %.2f to %.2f s, %.1f dBFS over %.2f to %.2f s: %.1f dB down\n",
                Decibels(first), fromSeconds, fromSeconds + kWindowSeconds, Decibels(last),
                toSeconds - kWindowSeconds, toSeconds, Decibels(first) - Decibels(last));
    return 0;
}

int Usage() {
    std::fprintf(stderr, "usage: tail_figures chord OUT.wav RATE SECONDS [PEAK]\n"
                         "       tail_figures tail FILE END [AT...]\n"
                         "       tail_figures decay FILE FROM TO\n"
                         "       tail_figures peak FILE\n"
                         "       tail_figures float IN OUT.wav\n");
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        return Usage();
    }
    const std::string command = argv[1];
    if (command == "chord" && (argc == 5 || argc == 6)) {
        return WriteChord(argv[2], std::atof(argv[3]), std::atof(argv[4]),
                          argc == 6 ? std::atof(argv[5]) : std::nan(""));
    }
    Audio audio;
    if (command == "tail" && argc >= 4) {
        std::vector<double> at;
        for (int i = 4; i < argc; ++i) {
            at.push_back(std::atof(argv[i]));
        }
        return Read(argv[2], audio) ? ReportTail(audio, std::atof(argv[3]), at) : 1;
    }
    if (command == "decay" && argc == 5) {
        return Read(argv[2], audio) ? ReportDecay(audio, std::atof(argv[3]), std::atof(argv[4]))
                                    : 1;
    }
    if (command == "peak" && argc == 3) {
        if (!Read(argv[2], audio)) {
            return 1;
        }
        std::printf("peak %.2f dBFS\n", Decibels(Peak(audio, 0, audio.Frames())));
        return 0;
    }
    if (command == "float" && argc == 4) {
        return Read(argv[2], audio) && Write(argv[3], audio) ? 0 : 1;
    }
    return Usage();
}
