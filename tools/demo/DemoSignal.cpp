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
// A chord is damped this quickly when the next one is struck, so no note stops mid-cycle.
constexpr double kDampSeconds = 0.04;
// The last chord rings at least this long while it decays by 60 dB, then fades to exact silence.
constexpr double kLastChordSeconds = 4.0;
constexpr double kFinalSilenceSeconds = 0.5;
constexpr double kLastChordDecayDb = 60.0;

double NoteHz(int midi) {
    return 440.0 * std::pow(2.0, (midi - 69) / 12.0);
}

// Rises from 0 to 1 like half a cosine period; x in 0..1.
double RaisedCosine(double x) {
    return 0.5 - 0.5 * std::cos(kPi * std::clamp(x, 0.0, 1.0));
}

// A plucked string: a delay line with an averaging loss filter, excited by a noise burst
// without a mean, so the string carries no DC.
class PluckedString {
public:
    PluckedString(double hz, double sampleRate, std::uint32_t seed) {
        line.assign(static_cast<size_t>(std::max(2.0, sampleRate / hz)), 0.0);
        double sum = 0.0;
        for (double& x : line) {
            seed = seed * 1664525u + 1013904223u;
            x = (seed >> 8) / double(1u << 24) * 2.0 - 1.0;
            sum += x;
        }
        const double mean = sum / static_cast<double>(line.size());
        for (double& x : line) {
            x -= mean;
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

// Where a chord sounds, in frames, and how it dies away: damped at its end, or (the last
// chord) decaying exponentially and faded to zero at its end.
struct ChordSpan {
    size_t start;
    size_t end;
    bool last;
};

// Gain of the chord's envelope at frame i of its span.
double ChordEnvelope(const ChordSpan& span, size_t i, double sampleRate) {
    const double fromStart = static_cast<double>(i - span.start) / sampleRate;
    const double toEnd = static_cast<double>(span.end - i) / sampleRate;
    if (!span.last) {
        return RaisedCosine(toEnd / kDampSeconds);
    }
    const double length = static_cast<double>(span.end - span.start) / sampleRate;
    const double decay = std::pow(10.0, -kLastChordDecayDb / 20.0 * fromStart / length);
    return decay * RaisedCosine(toEnd / kDampSeconds);
}

// Chords every kChordSeconds; the last one starts where it can ring out before the silence.
std::vector<ChordSpan> LayOutChords(size_t frames, double sampleRate) {
    const size_t silence =
        std::min(static_cast<size_t>(kFinalSilenceSeconds * sampleRate), frames / 8);
    const size_t ringEnd = frames - silence;
    const size_t chordFrames = static_cast<size_t>(kChordSeconds * sampleRate);
    const size_t lastFrames = static_cast<size_t>(kLastChordSeconds * sampleRate);
    const size_t earlier = ringEnd > lastFrames ? (ringEnd - lastFrames) / chordFrames : 0;
    std::vector<ChordSpan> spans;
    for (size_t index = 0; index < earlier; ++index) {
        spans.push_back({index * chordFrames, (index + 1) * chordFrames, false});
    }
    spans.push_back({earlier * chordFrames, ringEnd, true});
    return spans;
}

// One string's note from its onset to the end of its chord. The loss filter and the envelope
// leave a small mean; a share of the envelope itself takes it out, so the note sums to zero
// and still ends in silence.
std::vector<double> PlayNote(PluckedString& string, const ChordSpan& span, size_t onset,
                             double sampleRate) {
    std::vector<double> note, envelope;
    double sum = 0.0, envelopeSum = 0.0;
    for (size_t i = onset; i < span.end; ++i) {
        envelope.push_back(ChordEnvelope(span, i, sampleRate));
        note.push_back(string.Next() * 0.25 * envelope.back());
        sum += note.back();
        envelopeSum += envelope.back();
    }
    const double offset = envelopeSum > 0.0 ? sum / envelopeSum : 0.0;
    for (size_t i = 0; i < note.size(); ++i) {
        note[i] -= offset * envelope[i];
    }
    return note;
}

} // namespace

std::vector<float> MakePluckedChords(double sampleRate, double seconds) {
    const size_t frames = static_cast<size_t>(seconds * sampleRate);
    std::vector<double> left(frames, 0.0), right(frames, 0.0);
    const std::vector<ChordSpan> spans = LayOutChords(frames, sampleRate);
    std::uint32_t seed = 12345;
    for (size_t index = 0; index < spans.size(); ++index) {
        const ChordSpan& span = spans[index];
        const int* chord = kChords[index % 4];
        for (int voice = 0; voice < 4; ++voice) {
            PluckedString string(NoteHz(chord[voice]), sampleRate, seed += 7919);
            const size_t onset =
                span.start + static_cast<size_t>(voice * kStrumSeconds * sampleRate);
            const double pan = 0.2 + 0.2 * voice; // strummed across the stereo field
            const std::vector<double> note = PlayNote(string, span, onset, sampleRate);
            for (size_t i = onset; i < span.end; ++i) {
                left[i] += note[i - onset] * std::cos(pan * kPi / 2);
                right[i] += note[i - onset] * std::sin(pan * kPi / 2);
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
