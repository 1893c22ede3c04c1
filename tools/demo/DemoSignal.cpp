#include "tools/demo/DemoSignal.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace tidewell {

namespace {

constexpr double kPi = 3.14159265358979323846;

// MIDI note numbers of the chords: C major, A minor, F major, G major.
const int kChords[4][4] = {{48, 55, 64, 72}, {45, 57, 60, 64}, {41, 53, 57, 65}, {43, 55, 59, 67}};
constexpr double kChordSeconds = 3.0;
constexpr double kStrumSeconds = 0.035;

double NoteHz(int midi) {
    return 440.0 * std::pow(2.0, (midi - 69) / 12.0);
}

// A plucked string: a delay line with an averaging loss filter, excited by a noise burst.
class PluckedString {
public:
    PluckedString(double hz, double sampleRate, std::uint32_t seed) {
        line.assign(static_cast<size_t>(std::max(2.0, sampleRate / hz)), 0.0);
        for (double& x : line) {
            seed = seed * 1664525u + 1013904223u;
            x = (seed >> 8) / double(1u << 24) * 2.0 - 1.0;
        }
    }
    double Next() {
        const size_t next = (position + 1) % line.size();
        const double y = line[position];
        line[position] = 0.996 * 0.5 * (line[position] + line[next]);
        position = next;
        return y;
    }

private:
    std::vector<double> line;
    size_t position = 0;
};

} // namespace

std::vector<float> MakePluckedChords(double sampleRate, double seconds) {
    const size_t frames = static_cast<size_t>(seconds * sampleRate);
    std::vector<double> left(frames, 0.0), right(frames, 0.0);
    const size_t chordFrames = static_cast<size_t>(kChordSeconds * sampleRate);
    std::uint32_t seed = 12345;
    for (size_t start = 0, index = 0; start < frames; start += chordFrames, ++index) {
        const int* chord = kChords[index % 4];
        for (int voice = 0; voice < 4; ++voice) {
            PluckedString string(NoteHz(chord[voice]), sampleRate, seed += 7919);
            const size_t onset = start + static_cast<size_t>(voice * kStrumSeconds * sampleRate);
            const double pan = 0.2 + 0.2 * voice; // strummed across the stereo field
            const size_t end = std::min(frames, start + chordFrames);
            for (size_t i = onset; i < end; ++i) {
                const double x = string.Next() * 0.25;
                left[i] += x * std::cos(pan * kPi / 2);
                right[i] += x * std::sin(pan * kPi / 2);
            }
        }
    }
    double peak = 1e-9;
    for (size_t i = 0; i < frames; ++i) {
        peak = std::max({peak, std::fabs(left[i]), std::fabs(right[i])});
    }
    const double gain = 0.5 / peak;
    std::vector<float> interleaved(frames * 2);
    for (size_t i = 0; i < frames; ++i) {
        interleaved[2 * i] = static_cast<float>(left[i] * gain);
        interleaved[2 * i + 1] = static_cast<float>(right[i] * gain);
    }
    return interleaved;
}

} // namespace tidewell
