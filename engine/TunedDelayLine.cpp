#include "engine/TunedDelayLine.h"

#include "engine/CpuFeatures.h"
#include "engine/Lanes.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <type_traits>

namespace tidewell {

namespace {

// Equal-tempered note frequencies: rows 0..4 are C1..B5, row 5 is C0..B0, row 6 an octave lower.
struct NoteTable {
    double hz[TunedDelayLine::kRowCount][TunedDelayLine::kPitchClassCount];

    NoteTable() {
        for (int pc = 0; pc < TunedDelayLine::kPitchClassCount; ++pc) {
            for (int row = 0; row <= 4; ++row) {
                hz[row][pc] = 32.7032 * std::pow(2.0, row + pc / 12.0);
            }
            hz[5][pc] = 16.3516 * std::pow(2.0, pc / 12.0);
            hz[6][pc] = 8.1758 * std::pow(2.0, pc / 12.0);
        }
    }
};

const NoteTable& Notes() {
    static const NoteTable table;
    return table;
}

// Crossfade length multiplier by row: low notes fade slower.
const int kFadeScales[TunedDelayLine::kRowCount] = {16, 8, 4, 2, 1, 16, 16};

// Neighbouring samples in the lanes of one vector: two, or four in the wide copy's runs (Lanes.h
// loads and stores them at any address). Lane-wise operations are the scalar IEEE operations (no
// contraction into fused multiply-adds), so each lane holds exactly the double that the
// sample-by-sample code computes.

// A plain delay's stretch stores every input before it reads anything. Each sample reads the
// input of delay - 1 samples earlier, which lies before the stretch or was stored at or before
// that sample, and no later sample of the stretch stores there; so every read finds the value
// it finds sample by sample. Short stretches are copied in the loop, where a library call costs
// more.
inline void CopySamples(double* to, const double* from, int n) {
    if (n >= 16) {
        std::memcpy(to, from, sizeof(double) * static_cast<size_t>(n));
        return;
    }
    for (int i = 0; i < n; ++i) {
        to[i] = from[i];
    }
}

// One comb step on the Value's neighbouring samples at i: stored in the buffer and (copy) the
// output.
template <typename Value, bool copy>
inline void CombGroup(const double* r, double* w, const double* x, double* out, int i,
                      double gain) {
    Value heard, input, v;
    LoadAt(r + i, heard);
    LoadAt(x + i, input);
    CombStepInto(heard, gain, input, v);
    StoreAt(w + i, v);
    if (copy) {
        StoreAt(out + i, v);
    }
}

// One comb stretch. A pair reads two samples before it stores them, which needs a delay of two
// or more (pairs); each pair's loads come after the previous pair's stores. The wide loops take
// four samples to a register where the delay is four or more.
template <bool wide, bool copy>
inline void CombStretch(const double* r, double* w, const double* x, double* out, int n,
                        double gain, int delay) {
    const bool pairs = delay >= 2;
    int i = 0;
    if (wide && delay >= 4) {
        // Single samples up to a 32-byte boundary of the buffer, so that every four-sample
        // store lies within one cache line.
        for (; i < n && (reinterpret_cast<std::uintptr_t>(w + i) & 31) != 0; ++i) {
            CombGroup<double, copy>(r, w, x, out, i, gain);
        }
        for (; i + 4 <= n; i += 4) {
            CombGroup<Quad, copy>(r, w, x, out, i, gain);
        }
    }
    if (pairs) {
        for (; i + 8 <= n; i += 8) {
            CombGroup<Lanes, copy>(r, w, x, out, i, gain);
            CombGroup<Lanes, copy>(r, w, x, out, i + 2, gain);
            CombGroup<Lanes, copy>(r, w, x, out, i + 4, gain);
            CombGroup<Lanes, copy>(r, w, x, out, i + 6, gain);
        }
        for (; i + 2 <= n; i += 2) {
            CombGroup<Lanes, copy>(r, w, x, out, i, gain);
        }
    }
    for (; i < n; ++i) {
        CombGroup<double, copy>(r, w, x, out, i, gain);
    }
}

// Calls f with three flags as compile-time constants (std::true_type or std::false_type).
template <typename F>
inline void WithConstants(bool a, bool b, bool c, F&& f) {
    auto third = [&](auto first, auto second) {
        c ? f(first, second, std::true_type{}) : f(first, second, std::false_type{});
    };
    auto second = [&](auto first) {
        b ? third(first, std::true_type{}) : third(first, std::false_type{});
    };
    a ? second(std::true_type{}) : second(std::false_type{});
}

} // namespace

TunedDelayLine::TunedDelayLine() {
    for (Buffer& buffer : buffers) {
        for (double& sample : buffer.samples) {
            sample = 0.0;
        }
        buffer.writePosition = 0;
    }
    UpdateFadeParameters();
}

double TunedDelayLine::NoteFrequency(int row, int pitchClass) {
    return Notes().hz[row][pitchClass];
}

int TunedDelayLine::DelayFor(int row, int pitchClass) const {
    const double samples = sampleRate / Notes().hz[row][pitchClass];
    // Base rates of 44100 and 48000 Hz give 44..5870; the limit only guards the buffers.
    if (!(samples < kBufferLength - 1)) {
        return kBufferLength - 1;
    }
    return samples < 1.0 ? 1 : static_cast<int>(samples);
}

void TunedDelayLine::SilenceReadWindow(int index) {
    // At most kBufferLength - 1 samples, in two pieces where the window wraps.
    Buffer& buffer = buffers[index];
    const int length = delays[index];
    const int start = buffer.writePosition - length;
    if (start >= 0) {
        std::fill(buffer.samples + start, buffer.samples + start + length, 0.0);
        return;
    }
    std::fill(buffer.samples, buffer.samples + buffer.writePosition, 0.0);
    std::fill(buffer.samples + kBufferLength + start, buffer.samples + kBufferLength, 0.0);
}

void TunedDelayLine::Silence() {
    SilenceReadWindow(0);
    SilenceReadWindow(1);
    taps[0] = taps[1] = 0.0;
    output = 0.0;
}

void TunedDelayLine::StartFadeTo(int pitchClass) {
    fromNote = note;
    fromRow = tunedRow;
    note = pitchClass;
    tunedRow = octave;
    delays[other] = DelayFor(octave, pitchClass);
    const int previous = current;
    current = other;
    other = previous;
    // The buffer that fades in last ran at its previous tuning, possibly long ago.
    SilenceReadWindow(current);
    fadeInGain = 0.0;
    fadeOutGain = 1.0;
    fadeCount = 0;
    fading = true;
    UpdateFadeParameters();
}

void TunedDelayLine::EndFade() {
    fadeCount = 0;
    fadeInGain = 1.0;
    fading = false;
    fadeOutGain = 0.0;
    if (tunedRow != octave || note != recordedNote) {
        StartFadeTo(recordedNote);
    }
}

LineTuning TunedDelayLine::Tuning() const {
    LineTuning tuning;
    tuning.pitchClass = static_cast<int8_t>(note);
    tuning.row = static_cast<int8_t>(tunedRow);
    tuning.fading = fading;
    tuning.fromPitchClass = static_cast<int8_t>(fading ? fromNote : note);
    tuning.fromRow = static_cast<int8_t>(fading ? fromRow : tunedRow);
    tuning.fadeIn = fading ? static_cast<float>(fadeInGain) : 1.0f;
    return tuning;
}

void TunedDelayLine::SetOctave(int row) {
    octave = row;
    if (!fading) {
        StartFadeTo(note);
    }
}

void TunedDelayLine::RetuneTo(int pitchClass) {
    recordedNote = pitchClass;
    if (!fading) {
        StartFadeTo(pitchClass);
    }
}

void TunedDelayLine::Prepare(double rate, bool isFeedbackComb) {
    sampleRate = rate;
    feedbackMode = isFeedbackComb;
    delays[0] = delays[1] = DelayFor(octave, note);
    tunedRow = fromRow = octave;
    fromNote = note;
    // A running fade keeps its steps, so that its gains stay within 0..1.
    if (!fading) {
        UpdateFadeParameters();
    }
}

void TunedDelayLine::UpdateFadeParameters() {
    const int scale = kFadeScales[octave];
    fadeLength = scale * 1400;
    fadeInStart = scale * 400;
    fadeOutLength = scale * 1200;
    fadeInStep = 1.0 / (fadeLength - fadeInStart);
    fadeOutStep = 1.0 / fadeOutLength;
}

void TunedDelayLine::RunSteady(const double* x, double* out, int count) {
    RunSteadyStretches<false, true>(x, out, count);
}

void TunedDelayLine::RunCombInBuffer(const double* x, int count) {
    RunSteadyStretches<false, false>(x, nullptr, count);
}

// copy false: a comb whose writes do not wrap leaves its outputs only in the buffer.
template <bool wide, bool copy>
inline void TunedDelayLine::RunSteadyStretches(const double* x, double* out, int count) {
    Buffer& buffer = buffers[current];
    double* samples = buffer.samples;
    int write = buffer.writePosition;
    const int first = write;
    const int delay = delays[current];
    // The buffer step reads delay samples back (a comb) or delay - 1 after the write.
    int read = Wrap((feedbackMode ? write : (write + 1 < kBufferLength ? write + 1 : 0)) - delay);
    int t = 0;
    while (t < count) {
        // Stretches in which neither position wraps.
        int n = count - t;
        n = n < kBufferLength - write ? n : kBufferLength - write;
        n = n < kBufferLength - read ? n : kBufferLength - read;
        if (feedbackMode) {
            CombStretch<wide, copy>(samples + read, samples + write, x + t,
                                    copy ? out + t : nullptr, n, feedback, delay);
        } else {
            CopySamples(samples + write, x + t, n);
            CopySamples(out + t, samples + read, n);
        }
        t += n;
        write += n;
        read += n;
        write = write < kBufferLength ? write : 0;
        read = read < kBufferLength ? read : 0;
    }
    buffer.writePosition = write;
    // Without the copy the run's writes did not wrap: the last one is count - 1 after the first.
    output = copy ? out[count - 1] : samples[first + count - 1];
}

template <bool wide, bool comb, bool fadeOut, bool fadeIn>
void TunedDelayLine::FadeStretch(const double* x, double* out, int n, double* w[2],
                                 const double* r[2], bool pairs, bool fours) {
    double* wc = w[current];
    double* wo = w[other];
    const double* rc = r[current];
    const double* ro = r[other];
    const double gain = feedback;
    const double inStep = fadeInStep;
    const double outStep = fadeOutStep;
    // Lane 0 holds the gain of the next sample and lane 1 the gain of the one after it. Every
    // lane moves by one subtraction or addition per sample, so lane 0 runs through exactly the
    // scalar sequence of gains.
    Lanes inGains = {fadeInGain, fadeIn ? fadeInGain + inStep : fadeInGain};
    Lanes outGains = {fadeOutGain, fadeOut ? fadeOutGain - outStep : fadeOutGain};
    // One group of samples in the lanes of a vector V (one sample, a pair, or four in the wide
    // copy), with its gains; a plain delay stores its inputs before it reads, as sample by
    // sample.
    auto group = [&](int i, auto& inLanes, auto& outLanes) {
        typedef typename std::decay<decltype(inLanes)>::type V;
        constexpr int width = sizeof(V) / sizeof(double);
        V in, heard, faded;
        LoadAt(x + i, in);
        if (comb) {
            LoadAt(rc + i, heard);
            LoadAt(ro + i, faded);
            CombStepInto(heard, gain, in, heard);
            CombStepInto(faded, gain, in, faded);
            StoreAt(wc + i, heard);
            StoreAt(wo + i, faded);
        } else {
            StoreAt(wc + i, in);
            StoreAt(wo + i, in);
            LoadAt(rc + i, heard);
            LoadAt(ro + i, faded);
        }
        StoreAt(out + i, inLanes * heard + outLanes * faded);
        for (int step = 0; step < width; ++step) {
            if (fadeOut) {
                outLanes = outLanes - outStep;
            }
            if (fadeIn) {
                inLanes = inLanes + inStep;
            }
        }
    };
    auto pair = [&](int i) { group(i, inGains, outGains); };
    int i = 0;
    if (wide && fours && n >= 4) {
        // Four samples to a 256-bit register, each lane again one step per sample of its own
        // scalar sequence; the pairs' gains are then lanes 0-1 of the four's.
        const double in1 = inGains[1];
        const double out1 = outGains[1];
        Quad inFour = {inGains[0], in1, fadeIn ? in1 + inStep : in1,
                       fadeIn ? (in1 + inStep) + inStep : in1};
        Quad outFour = {outGains[0], out1, fadeOut ? out1 - outStep : out1,
                        fadeOut ? (out1 - outStep) - outStep : out1};
        for (; i + 4 <= n; i += 4) {
            group(i, inFour, outFour);
        }
        inGains = Lanes{inFour[0], inFour[1]};
        outGains = Lanes{outFour[0], outFour[1]};
    }
    if (pairs) {
        for (; i + 4 <= n; i += 4) {
            pair(i);
            pair(i + 2);
        }
        if (i + 2 <= n) {
            pair(i);
            i += 2;
        }
    }
    // The last samples one at a time, with lane 0's gains.
    double inGain = inGains[0];
    double outGain = outGains[0];
    for (; i < n; ++i) {
        group(i, inGain, outGain);
    }
    fadeInGain = inGain;
    fadeOutGain = outGain;
    // The last sample's values, as stored (a comb) or read (a plain delay).
    taps[current] = comb ? wc[n - 1] : rc[n - 1];
    taps[other] = comb ? wo[n - 1] : ro[n - 1];
    output = out[n - 1];
}

template <bool wide>
int TunedDelayLine::RunFading(const double* x, double* out, int count) {
    // The fade runs in stretches in which no position wraps and neither gain starts or stops
    // moving; each sample is the same arithmetic as ProcessFading.
    int t = 0;
    while (t < count && fading) {
        const int fadeAt = fadeCount;
        int n = count - t;
        const int left = fadeLength - fadeAt > 1 ? fadeLength - fadeAt : 1;
        n = n < left ? n : left;
        const bool fadeOut = fadeAt < fadeOutLength;
        const bool fadeIn = fadeAt >= fadeInStart;
        if (fadeOut) {
            n = n < fadeOutLength - fadeAt ? n : fadeOutLength - fadeAt;
        }
        if (!fadeIn) {
            n = n < fadeInStart - fadeAt ? n : fadeInStart - fadeAt;
        }
        double* w[2];
        const double* r[2];
        int writes[2];
        for (int b = 0; b < 2; ++b) {
            const int write = buffers[b].writePosition;
            const int next = write + 1 < kBufferLength ? write + 1 : 0;
            const int read = Wrap((feedbackMode ? write : next) - delays[b]);
            n = n < kBufferLength - write ? n : kBufferLength - write;
            n = n < kBufferLength - read ? n : kBufferLength - read;
            writes[b] = write;
            w[b] = buffers[b].samples + write;
            r[b] = buffers[b].samples + read;
        }
        const double* in = x + t;
        double* o = out + t;
        // A comb's pairs need both delays of two or more; a plain delay stores before it reads.
        const bool pairs = !feedbackMode || (delays[0] >= 2 && delays[1] >= 2);
        // Fours, in the wide copy: a comb's need both delays of four or more.
        const bool fours = !feedbackMode || (delays[0] >= 4 && delays[1] >= 4);
        WithConstants(feedbackMode, fadeOut, fadeIn, [&](auto comb, auto out, auto inward) {
            FadeStretch<wide, decltype(comb)::value, decltype(out)::value, decltype(inward)::value>(
                in, o, n, w, r, pairs, fours);
        });
        for (int b = 0; b < 2; ++b) {
            const int write = writes[b] + n;
            buffers[b].writePosition = write < kBufferLength ? write : 0;
        }
        t += n;
        fadeCount = fadeAt + n;
        if (fadeCount >= fadeLength) {
            EndFade();
        }
    }
    return t;
}

// The wide copies: the same code, compiled for AVX2 where the build allows it.
TIDEWELL_WIDE_TARGET void TunedDelayLine::RunSteadyWide(const double* x, double* out, int count) {
    RunSteadyStretches<true, true>(x, out, count);
}

TIDEWELL_WIDE_TARGET int TunedDelayLine::RunFadingWide(const double* x, double* out, int count) {
    return RunFading<true>(x, out, count);
}

TIDEWELL_WIDE_TARGET void TunedDelayLine::RunCombInBufferWide(const double* x, int count) {
    RunSteadyStretches<true, false>(x, nullptr, count);
}

template int TunedDelayLine::RunFading<false>(const double* x, double* out, int count);

} // namespace tidewell
