// tidewell-host-audio: prepares the host tests' input files and compares what the hosts render
// with the project's own renders.
//
//   excerpt IN OUT FROM SECONDS [CHANNEL]
//                                      SECONDS of IN from second FROM as a float WAV (or one
//                                      channel of it)
//   pad IN OUT SECONDS                 IN after SECONDS of silence
//   join OUT IN...                     mono files as the channels of one float WAV
//   compare REF TEST exact|TOLERANCE   fails when a sample differs (by more than TOLERANCE)
//   clicks RAMP FROM TO FIRST LAST LIMIT
//       RAMP is a render whose parameter moves between seconds FIRST and LAST, FROM and TO are
//       renders at its two end values; fails when RAMP's largest sample-to-sample step there
//       exceeds LIMIT times the larger of FROM's and TO's
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "tests/hosts/tools/HostAudio.h"

using namespace tidewell;

namespace {

bool Read(const std::string& path, FloatAudio& audio) {
    std::string error;
    if (!ReadFloatAudio(path, audio, error)) {
        std::fprintf(stderr, "tidewell-host-audio: %s\n", error.c_str());
        return false;
    }
    return true;
}

bool Write(const std::string& path, const FloatAudio& audio) {
    std::string error;
    if (!WriteFloatWav(path, audio, error)) {
        std::fprintf(stderr, "tidewell-host-audio: %s\n", error.c_str());
        return false;
    }
    return true;
}

int Excerpt(int argc, char** argv) {
    if (argc != 6 && argc != 7) {
        return 2;
    }
    FloatAudio in;
    if (!Read(argv[2], in)) {
        return 1;
    }
    const size_t first =
        std::min(in.Frames(), static_cast<size_t>(std::atof(argv[4]) * in.rate + 0.5));
    const size_t frames =
        std::min(in.Frames() - first, static_cast<size_t>(std::atof(argv[5]) * in.rate + 0.5));
    const int channel = argc == 7 ? std::atoi(argv[6]) : -1;
    if (channel >= in.channels) {
        std::fprintf(stderr, "tidewell-host-audio: %s has no channel %d\n", argv[2], channel);
        return 1;
    }
    FloatAudio out;
    out.rate = in.rate;
    out.channels = channel < 0 ? in.channels : 1;
    for (size_t frame = first; frame < first + frames; ++frame) {
        for (int c = 0; c < in.channels; ++c) {
            if (channel < 0 || c == channel) {
                out.samples.push_back(in.At(frame, c));
            }
        }
    }
    return Write(argv[3], out) ? 0 : 1;
}

int Pad(int argc, char** argv) {
    if (argc != 5) {
        return 2;
    }
    FloatAudio in;
    if (!Read(argv[2], in)) {
        return 1;
    }
    const auto silence = static_cast<size_t>(std::atof(argv[4]) * in.rate + 0.5) * in.channels;
    in.samples.insert(in.samples.begin(), silence, 0.0f);
    return Write(argv[3], in) ? 0 : 1;
}

int Join(int argc, char** argv) {
    if (argc < 4) {
        return 2;
    }
    FloatAudio out;
    std::vector<FloatAudio> parts(static_cast<size_t>(argc - 3));
    for (size_t i = 0; i < parts.size(); ++i) {
        if (!Read(argv[3 + i], parts[i])) {
            return 1;
        }
        if (parts[i].channels != 1 || parts[i].rate != parts[0].rate ||
            parts[i].Frames() != parts[0].Frames()) {
            std::fprintf(stderr, "tidewell-host-audio: %s is not a mono file like %s\n",
                         argv[3 + i], argv[3]);
            return 1;
        }
    }
    out.rate = parts[0].rate;
    out.channels = static_cast<int>(parts.size());
    for (size_t frame = 0; frame < parts[0].Frames(); ++frame) {
        for (const FloatAudio& part : parts) {
            out.samples.push_back(part.samples[frame]);
        }
    }
    return Write(argv[2], out) ? 0 : 1;
}

int CompareFiles(int argc, char** argv) {
    if (argc != 5) {
        return 2;
    }
    FloatAudio ref;
    FloatAudio test;
    if (!Read(argv[2], ref) || !Read(argv[3], test)) {
        return 1;
    }
    if (ref.channels != test.channels || ref.Frames() != test.Frames() || ref.rate != test.rate) {
        std::printf("shape differs: %d channels, %zu frames at %d Hz against %d, %zu at %d\n",
                    ref.channels, ref.Frames(), ref.rate, test.channels, test.Frames(), test.rate);
        return 1;
    }
    const std::string limit = argv[4];
    const Difference d = Compare(ref, test);
    std::printf("largest difference %.3g (at %.4f s), %zu of %zu samples differ, the first at "
                "frame %zu\n",
                d.largest, static_cast<double>(d.frame) / ref.rate, d.differing, ref.samples.size(),
                d.first);
    const bool same = limit == "exact" ? d.differing == 0 : d.largest <= std::atof(limit.c_str());
    return same ? 0 : 1;
}

int Clicks(int argc, char** argv) {
    if (argc != 8) {
        return 2;
    }
    FloatAudio ramp;
    FloatAudio from;
    FloatAudio to;
    if (!Read(argv[2], ramp) || !Read(argv[3], from) || !Read(argv[4], to)) {
        return 1;
    }
    if (ramp.channels != from.channels || ramp.channels != to.channels) {
        std::printf("the three renders differ in channels\n");
        return 1;
    }
    const auto first = static_cast<size_t>(std::atof(argv[5]) * ramp.rate);
    const auto last = static_cast<size_t>(std::atof(argv[6]) * ramp.rate);
    const double limit = std::atof(argv[7]);
    const Step moving = LargestStep(ramp, first, last);
    const double steady =
        std::max(LargestStep(from, first, last).size, LargestStep(to, first, last).size);
    // What a switch from one end value to the other within a sample would make: the measure
    // has to tell that apart from a smooth change.
    double jump = 0.0;
    for (size_t frame = std::max<size_t>(first, 1); frame < std::min(last, to.Frames()); ++frame) {
        for (int c = 0; c < ramp.channels; ++c) {
            jump = std::max(
                jump, static_cast<double>(std::fabs(to.At(frame, c) - from.At(frame - 1, c))));
        }
    }
    const double ratio = steady > 0.0 ? moving.size / steady : 0.0;
    std::printf("largest step %.4g at %.4f s; at the end values %.4g (ratio %.3f, limit %.2f); "
                "a sudden switch would step %.4g (ratio %.3f)\n",
                moving.size, static_cast<double>(moving.frame) / ramp.rate, steady, ratio, limit,
                jump, steady > 0.0 ? jump / steady : 0.0);
    return ratio <= limit ? 0 : 1;
}

} // namespace

int main(int argc, char** argv) {
    const std::string command = argc > 1 ? argv[1] : "";
    int result = 2;
    if (command == "excerpt") {
        result = Excerpt(argc, argv);
    } else if (command == "pad") {
        result = Pad(argc, argv);
    } else if (command == "join") {
        result = Join(argc, argv);
    } else if (command == "compare") {
        result = CompareFiles(argc, argv);
    } else if (command == "clicks") {
        result = Clicks(argc, argv);
    }
    if (result == 2) {
        std::fprintf(stderr,
                     "usage: %s excerpt|pad|join|compare|clicks ... (see the source's head)\n",
                     argv[0]);
    }
    return result;
}
