/*
 * Computes, one sample at a time, a reverb whose delay lines are tuned to the pitch classes heard
 * in the input. ProcessBlock first settles for each frame whether it runs and at which levels,
 * then takes each channel through analyser, comb bank, saturation, high-pass, optional second bank
 * and tone filter, and last mixes dry and wet. A finished analysis reaches the lines through
 * Network::Retune, and each line crossfades between two buffers to its new delay. Settings change
 * line tunings and level targets between blocks, and after long silence RestChannel returns the
 * channels to their starting state.
 */
#include "tests/engine/reference/ReferenceProcessor.h"

#include <algorithm>
#include <cmath>

#include "engine/RateTable.h"
#include "engine/TunedDelayLine.h"

namespace tidewell {

namespace {

// A second-order section in direct form II: one pair of stored values, w1 and w2, serves both the
// feedback and the feed-forward sums. w2 must take w1 before w1 is overwritten.
double Step(Biquad& f, double x) {
    const double w = x - f.a1 * f.w1 - f.a2 * f.w2;
    const double y = f.b0 * w + f.b1 * f.w1 + f.b2 * f.w2;
    f.w2 = f.w1;
    f.w1 = w;
    f.w0 = w;
    return y;
}

// An odd soft-clipping curve. Its last step, u / (|u| + constant), keeps results between -1 and 1.
// An input of 0 gives 0, small inputs pass at a gain of about 0.97, and an input of 1 gives about
// 0.762. u grows with the eighth power of x, so the early returns at 1e6 also keep huge inputs
// from overflowing into infinity divided by infinity.
double Saturate(double x) {
    if (x >= 1e6) {
        return 1.0;
    }
    if (x <= -1e6) {
        return -1.0;
    }
    const double q = x * x;
    const double a = std::fabs(x);
    double u = q * 0.0139332362248817;
    u = u * q;
    u = u + 0.757118539838817;
    u = u * q;
    u = u * a;
    u = u + (a + 0.773062670268356);
    u = u * x;
    return u / (std::fabs(u) + 0.795956503022967);
}

// Feed-forward coefficients, newest input first. The row is Tone::set, which PrepareChannel makes
// 1 for a base rate of 44100 and 0 otherwise.
const double kToneB[2][11] = {
    {0.078915119171143, 0.147879251443463, 0.012599601601818, 0.019512582080113, -0.008908523527327,
     -0.036932751900855, -0.071052320665821, -0.045998424719119, -0.023427973565, 0.024347853485174,
     0.024675129719174},
    {0.080582853974573, 0.15945312926773, 0.010933199359605, 0.018336966517931, -0.041560883611149,
     -0.066258089882184, -0.080719951527616, -0.029571162438856, 0.010490482455403,
     0.057425925714936, 0.050576560895682},
};
// Feedback coefficients for the same two sets, starting with the output one sample back. Their
// signs are already turned, so Tone::Process adds these terms.
const double kToneA[2][10] = {
    {2.221618712585955, -1.65135118717392, 0.265428681326281, 0.170402342684136, -0.180371453956776,
     0.41706534470631, -0.556810105641119, 0.499439821124975, -0.332709190922508,
     0.110397649448363},
    {2.327504780169619, -2.10621373624878, 1.11016428292072, -0.837458622667882, 0.905464089952015,
     -0.801964544728381, 0.697285642919321, -0.56578025317785, 0.279683496231263,
     -0.057989981211733},
};

// Fade length multiplier by row, applied in UpdateFade: row 4 has the shortest fade, and rows 0, 5
// and 6 have fades sixteen times as long.
const int kFadeScales[7] = {16, 8, 4, 2, 1, 16, 16};
// The rows of the second bank's four lines, one set for each time mode from 1 to 4, indexed by
// mode - 1.
const int kSecondBankRows[4][4] = {{0, 0, 0, 0}, {5, 5, 0, 0}, {6, 5, 0, 0}, {6, 6, 5, 0}};

} // namespace

// Delay lines.

int ReferenceProcessor::DelayLine::DelayFor(int row, int pitchClass) const {
    // The fraction is cut off: 48000 / 523.25 is 91.7 and gives 91. The result stays within 1 to
    // 6999, because in a ring of 7000 a delay of 0 or 7000 would land on the write position
    // itself. The negated comparison also sends a NaN to the upper limit.
    const double samples = sampleRate / TunedDelayLine::NoteFrequency(row, pitchClass);
    if (!(samples < 6999)) {
        return 6999;
    }
    return samples < 1.0 ? 1 : static_cast<int>(samples);
}

// As a comb it reads the old sample before writing and returns the sum it stores, so an echo comes
// back after exactly the delay. As a plain delay it writes and advances first, so the input
// returns one sample sooner, and a delay of 1 returns x itself. Adding 7000 after the remainder
// handles negative positions: write 10 with delay 91 gives -81 and reads slot 6919.
double ReferenceProcessor::DelayLine::Step(int index, double x) {
    std::vector<double>& samples = buffers[index];
    int& write = writePositions[index];
    if (feedbackMode) {
        const double v = samples[((write - delays[index]) % 7000 + 7000) % 7000] * feedback + x;
        samples[write] = v;
        write = (write + 1) % 7000;
        return v;
    }
    samples[write] = x;
    write = (write + 1) % 7000;
    return samples[((write - delays[index]) % 7000 + 7000) % 7000];
}

// Outside a fade just the current buffer advances, and the other stands still with its old
// contents. During a fade both take the input and the output is their weighted sum.
double ReferenceProcessor::DelayLine::Process(double x) {
    if (!fading) {
        return Step(current, x);
    }
    taps[0] = Step(0, x);
    taps[1] = Step(1, x);
    // Mixed before the gains move, so the first sample of a fade still comes wholly from the
    // buffer being left.
    const double y = fadeInGain * taps[current] + fadeOutGain * taps[other];
    const int n = fadeCount;
    if (n < fadeOutLength) {
        fadeOutGain -= fadeOutStep;
    }
    if (n >= fadeInStart) {
        fadeInGain += fadeInStep;
    }
    fadeCount = n + 1;
    // The count has passed the last fade step here. EndFade may start the next fade at once, so
    // the following sample can already belong to it.
    if (fadeCount >= fadeLength) {
        EndFade();
    }
    return y;
}

// The delay's worth of samples behind the write position: all a buffer reads before it
// overwrites them.
void ReferenceProcessor::DelayLine::ClearReadWindow(int index) {
    for (int i = 1; i <= delays[index]; ++i) {
        buffers[index][((writePositions[index] - i) % 7000 + 7000) % 7000] = 0.0;
    }
}

// Clears what could still be heard but leaves delays, positions and gains alone, so a fade under
// way carries on over silence.
void ReferenceProcessor::DelayLine::Silence() {
    ClearReadWindow(0);
    ClearReadWindow(1);
    taps[0] = taps[1] = 0.0;
}

// Gives the idle buffer the new delay and then swaps the roles, so the buffer heard until now
// keeps its old delay while it fades out. The window is cleared after the swap because its size
// comes from the new delay. Without the clearing, a comb would replay whatever it held when it was
// last left.
void ReferenceProcessor::DelayLine::StartFadeTo(int pitchClass) {
    note = pitchClass;
    tunedRow = octave;
    delays[other] = DelayFor(octave, pitchClass);
    std::swap(current, other);
    ClearReadWindow(current);
    fadeInGain = 0.0;
    fadeOutGain = 1.0;
    fadeCount = 0;
    fading = true;
    UpdateFade();
}

// Sets the gains to exact values, dropping the rounding gathered over the steps. If the row or
// note was changed during the fade, the next fade starts from here.
void ReferenceProcessor::DelayLine::EndFade() {
    fadeCount = 0;
    fadeInGain = 1.0;
    fading = false;
    fadeOutGain = 0.0;
    if (tunedRow != octave || note != recordedNote) {
        StartFadeTo(recordedNote);
    }
}

// While a fade runs the row is merely stored, and EndFade picks it up. Otherwise a fade starts
// even if the row is the same.
void ReferenceProcessor::DelayLine::SetOctave(int row) {
    octave = row;
    if (!fading) {
        StartFadeTo(note);
    }
}

// Several calls during one fade leave just the last note recorded, so the classes in between are
// skipped.
void ReferenceProcessor::DelayLine::RetuneTo(int pitchClass) {
    recordedNote = pitchClass;
    if (!fading) {
        StartFadeTo(pitchClass);
    }
}

// Both buffers get the delay for the present row and note, so a fade under way goes on between
// equal delays. Its lengths and steps are left alone, since its gains are already part of the way
// along them. Marking the row as tuned keeps EndFade from fading to it again.
void ReferenceProcessor::DelayLine::Prepare(double rate, bool comb) {
    sampleRate = rate;
    feedbackMode = comb;
    delays[0] = delays[1] = DelayFor(octave, note);
    tunedRow = octave;
    if (!fading) {
        UpdateFade();
    }
}

// For row 2 the scale is 4: the fade lasts 5600 samples, the fade-out ends after 4800 and the
// fade-in starts at 1600, with steps of 1/4800 and 1/4000. The figures come from the row at the
// moment of the call, so a row change during a fade takes effect with the next one.
void ReferenceProcessor::DelayLine::UpdateFade() {
    const int scale = kFadeScales[octave];
    fadeLength = scale * 1400;
    fadeInStart = scale * 400;
    fadeOutLength = scale * 1200;
    fadeInStep = 1.0 / (fadeLength - fadeInStart);
    fadeOutStep = 1.0 / fadeOutLength;
}

// Network.

ReferenceProcessor::Network::Network() {
    highPass.DesignHighPass(60.0, sampleRate);
    for (int k = 0; k < 4; ++k) {
        bank1[k].SetOctave(2);
        bank1[k].feedback = 0.98;
        bank2[k].SetOctave(0);
        bank2[k].feedback = 0.98;
    }
}

// The first bank recirculates as combs, while the second is made of plain delays.
void ReferenceProcessor::Network::SetSampleRate(double rate) {
    sampleRate = rate;
    highPass.DesignHighPass(60.0, rate);
    for (int k = 0; k < 4; ++k) {
        bank1[k].Prepare(rate, true);
        bank2[k].Prepare(rate, false);
    }
}

// Clears the signal but keeps notes, rows and pending retunings, so the network resumes with the
// tuning it had.
void ReferenceProcessor::Network::Silence() {
    for (int k = 0; k < 4; ++k) {
        bank1[k].Silence();
    }
    SilenceSecondBank();
    highPass.w0 = highPass.w1 = highPass.w2 = 0.0;
}

void ReferenceProcessor::Network::SilenceSecondBank() {
    for (DelayLine& line : bank2) {
        line.Silence();
    }
}

// Mode 3, for example, puts the second bank's lines on rows 6, 5, 0 and 0. Mode 0 leaves the rows
// as they are. SetOctave is called even when the mode is repeated, so lines that aren't fading
// start a fade each time.
void ReferenceProcessor::Network::SetTimeMode(int mode) {
    timeMode = mode;
    bank2Gain = mode > 0 ? 0.17857142857142858 : 1.0;
    if (mode >= 1 && mode <= 4) {
        for (int k = 0; k < 4; ++k) {
            bank2[k].SetOctave(kSecondBankRows[mode - 1][k]);
        }
    }
}

// Moves lines off pitch classes that no longer stand above the profile's mean. The profile has its
// mean removed, so a weight above 0 marks a class louder than average.
void ReferenceProcessor::Network::Retune(const double profile[12], int channel) {
    for (int i = 0; i < 12; ++i) {
        weights[i] = profile[i] * 3.0;
    }
    for (int k = 0; k < 4; ++k) {
        if (weights[notes[k]] <= 0.0) {
            // The mark outlives this call: a line that finds no candidate now searches again after
            // the next analysis.
            pending[k] = true;
        }
    }
    // Channel 0 searches upwards and channel 1 downwards, so equal input can still tune the two
    // sides differently. From class 2, channel 1 tries 2, 1, 0, 11 and so on, the double remainder
    // turning -1 into 11.
    const int step = channel == 0 ? 1 : -1;
    for (int k = 0; k < 4; ++k) {
        if (!pending[k]) {
            continue;
        }
        const int start = notes[k];
        for (int i = 0; i < 12; ++i) {
            const int cand = ((start + i * step) % 12 + 12) % 12;
            const bool differs =
                cand != notes[0] || cand != notes[1] || cand != notes[2] || cand != notes[3];
            if (weights[cand] > 0.0 && differs) {
                notes[k] = cand;
                bank1[k].RetuneTo(cand);
                // The second bank follows only while a time mode is on, so with the mode off its
                // lines keep their earlier classes.
                if (timeMode >= 1) {
                    bank2[k].RetuneTo(cand);
                }
                pending[k] = false;
                break;
            }
        }
    }
}

// Tone filter.

double ReferenceProcessor::Tone::Process(double v) {
    // inputHistory[0] is this call's input and index 10 the oldest, while outputHistory[0] is
    // still the previous output at this point.
    inputHistory[0] = v;
    // The inputs oldest first.
    double feedForward = kToneB[set][10] * inputHistory[10];
    for (int i = 9; i >= 0; --i) {
        feedForward += kToneB[set][i] * inputHistory[i];
    }
    // Shifting from the old end copies each value before it's overwritten.
    for (int i = 10; i >= 1; --i) {
        inputHistory[i] = inputHistory[i - 1];
    }
    // The outputs four and more samples back, oldest first; then the three newest outputs'
    // terms, the newest one's last.
    double older = kToneA[set][9] * outputHistory[9];
    for (int i = 9; i >= 4; --i) {
        older += kToneA[set][i - 1] * outputHistory[i - 1];
    }
    // Floating-point addition isn't associative, so the grouping is part of the result: regrouping
    // these terms could change the last bits, and the recursion would carry the change onwards.
    const double y = (((feedForward + older) + kToneA[set][2] * outputHistory[2]) +
                      kToneA[set][1] * outputHistory[1]) +
                     kToneA[set][0] * outputHistory[0];
    for (int i = 9; i >= 1; --i) {
        outputHistory[i] = outputHistory[i - 1];
    }
    // The history keeps the output before scaling. Storing the value times 0.3 would change the
    // filter's feedback and not just its level.
    outputHistory[0] = y;
    return y * 0.3;
}

// Analyser.

ReferenceProcessor::Analyser::Analyser() {
    for (Biquad& f : inputFilters) {
        f.DesignLowPass(900.0, 48000.0);
    }
}

void ReferenceProcessor::Analyser::SetSampleRate(double rate) {
    for (Biquad& f : inputFilters) {
        f.DesignLowPass(900.0, rate);
    }
    // The decimation brings the listed host rates down to 2400 or 2205 samples per second: 96000 /
    // 40 is 2400 and 88200 / 40 is 2205. The transform must be told the matching rate, or its
    // notes would be out of tune.
    double analysisRate = 2400.0;
    switch (TruncateRate(rate)) {
    case 44100:
        decimation = 20;
        analysisRate = 2205.0;
        break;
    case 48000:
        decimation = 20;
        break;
    case 88200:
        decimation = 40;
        analysisRate = 2205.0;
        break;
    case 96000:
        decimation = 40;
        break;
    case 192000:
        decimation = 80;
        break;
    case 384000:
        decimation = 160;
        break;
    default:
        break;
    }
    cqt.SetAnalysisRate(analysisRate);
}

// Filters each host sample but stores just one in every decimation. It returns true, with
// profileOut filled, on the sample that completes an analysis, and otherwise leaves profileOut
// untouched.
bool ReferenceProcessor::Analyser::ProcessSample(double x, double profileOut[12]) {
    const double y = Step(inputFilters[2], Step(inputFilters[1], Step(inputFilters[0], x)));
    if (phase == 0) {
        ring[writePos] = y;
        ++writePos;
        ++sinceAnalysis;
    }
    if (++phase >= decimation) {
        phase = 0;
    }
    if (writePos >= 256) {
        writePos = 0;
    }
    if (sinceAnalysis < 255) {
        return false;
    }
    // The ring isn't emptied, so each frame of 256 holds 255 new samples and one from before. At
    // 48 kHz that makes an analysis every 255 * 20 = 5100 host samples.
    sinceAnalysis = 0;
    for (int k = 0; k < 256; ++k) {
        frame[k] = ring[((writePos - 1 + k) % 256 + 256) % 256];
    }
    std::fill(std::begin(noteLevels), std::end(noteLevels), 0.0);
    cqt.Analyse(frame, noteLevels);
    std::fill(std::begin(profile), std::end(profile), 0.0);
    // Folds 60 notes, five octaves of twelve, into one sum for each pitch class.
    for (int n = 0; n < 60; ++n) {
        profile[n % 12] += noteLevels[n];
    }
    // Adds half of the class seven semitones up and a hundredth of the one four up. The sums are
    // updated in place in rising order, so class 5 reads class 0 after that has already been
    // raised. Another order would give other values.
    for (int n = 0; n < 12; ++n) {
        profile[n] += 0.5 * profile[(n + 7) % 12];
        profile[n] += 0.01 * profile[(n + 4) % 12];
    }
    double sum = 0.0;
    for (double p : profile) {
        sum += p;
    }
    const double mean = sum / 12.0;
    for (int i = 0; i < 12; ++i) {
        profile[i] -= mean;
        // Smooths over analyses: 0.5 now after 0.2 before gives 0.6 * 0.5 + 0.4 * 0.2 = 0.38. The
        // smoothed value is what's stored, so an old analysis fades by a factor of 0.4 each time.
        profile[i] = (1.0 - 0.4) * profile[i] + 0.4 * previousProfile[i];
        previousProfile[i] = profile[i];
        profileOut[i] = profile[i];
    }
    return true;
}

// The processor.

ReferenceProcessor::ReferenceProcessor(double hostSampleRate) {
    Reset(hostSampleRate);
}

int ReferenceProcessor::FirstBankRow() const {
    // Keeps the first bank on rows 0 to 4 whatever reverbPitch holds.
    return std::clamp(reverbPitch, 0, 4);
}

void ReferenceProcessor::Reset(double hostSampleRate) {
    sampleRate = hostSampleRate;
    // Each level ramps over 20 ms, 960 frames at 48 kHz and at least one frame. A reset places
    // them straight on their targets.
    for (Level* level :
         {&mix, &masterVolume, &reverbVolume, &stereoWidth, &bankShare, &stereoShare}) {
        level->length = std::max(1, static_cast<int>(std::lround(0.02 * sampleRate)));
        level->from = level->to;
        level->done = level->length;
    }
    const WetPathRate rate = LookUpWetPathRate(sampleRate);
    rateFactor = rate.rateFactor;
    for (int ch = 0; ch < 2; ++ch) {
        PrepareChannel(ch);
    }
    // At rest this makes the next block rebuild both channels, so the new rate doesn't begin with
    // crossfades.
    changedAtRest = changedAtRest || atRest;
}

void ReferenceProcessor::SetStereo(bool on) {
    // Channel 1 stood still only when it did not run for a crossfade either.
    if (on && !stereo && !stereoShare.Moving()) {
        networks[1].Silence();
        // Keeps the choice of coefficients and drops the filter's history.
        tones[1] = Tone{tones[1].set};
        for (Biquad* f : {&antiAlias[1], &interpolation[1][0], &interpolation[1][1]}) {
            f->w0 = f->w1 = f->w2 = 0.0;
        }
        // With equal counters both channels run their delay lines on the same host frames.
        decimationCounters[1] = decimationCounters[0];
    }
    stereo = on;
    stereoShare.MoveTo(on ? 1.0 : 0.0);
    changedAtRest = changedAtRest || atRest;
}

// The analyser and the outer filters run at the host rate, but the network runs once per
// rateFactor frames and is prepared for the base rate. That must come before the rows are set,
// since SetOctave may compute a delay from the rate at once.
void ReferenceProcessor::PrepareChannel(int ch) {
    const WetPathRate rate = LookUpWetPathRate(sampleRate);
    analysers[ch].SetSampleRate(sampleRate);
    networks[ch].SetSampleRate(rate.baseRate);
    tones[ch].set = TruncateRate(rate.baseRate) == 44100 ? 1 : 0;
    antiAlias[ch].DesignLowPass(7000.0, sampleRate);
    interpolation[ch][0].DesignLowPass(7000.0, sampleRate);
    interpolation[ch][1].DesignLowPass(7000.0, sampleRate);
    decimationCounters[ch] = 1;
    std::fill(std::begin(pitchProfile[ch]), std::end(pitchProfile[ch]), 0.0);
    for (DelayLine& line : networks[ch].bank1) {
        line.SetOctave(FirstBankRow());
        line.feedback = CombFeedback();
    }
    networks[ch].SetTimeMode(reverbTime);
}

// PrepareChannel has to come last: the network and filters assigned here are newly constructed and
// don't yet know the rate or the current settings.
void ReferenceProcessor::RestChannel(int ch) {
    Analyser& a = analysers[ch];
    for (Biquad& filter : a.inputFilters) {
        filter.w0 = filter.w1 = filter.w2 = 0.0;
    }
    std::fill(std::begin(a.ring), std::end(a.ring), 0.0);
    a.writePos = a.phase = a.sinceAnalysis = 0;
    std::fill(std::begin(a.frame), std::end(a.frame), 0.0);
    std::fill(std::begin(a.noteLevels), std::end(a.noteLevels), 0.0);
    std::fill(std::begin(a.profile), std::end(a.profile), 0.0);
    std::fill(std::begin(a.previousProfile), std::end(a.previousProfile), 0.0);
    networks[ch] = Network();
    tones[ch] = Tone();
    antiAlias[ch] = Biquad();
    interpolation[ch][0] = interpolation[ch][1] = Biquad();
    PrepareChannel(ch);
}

// Feedback changes at once in both channels, without a fade.
void ReferenceProcessor::SetReverbDepth(double depth) {
    reverbDepth = depth;
    for (Network& network : networks) {
        for (DelayLine& line : network.bank1) {
            line.feedback = CombFeedback();
        }
    }
}

void ReferenceProcessor::SetReverbPitch(int row) {
    reverbPitch = row;
    for (Network& network : networks) {
        for (DelayLine& line : network.bank1) {
            line.SetOctave(FirstBankRow());
        }
    }
    changedAtRest = changedAtRest || atRest;
}

void ReferenceProcessor::SetReverbTime(int mode) {
    // The bank stood still only when it did not run for a crossfade either.
    if (mode >= 1 && reverbTime < 1 && !bankShare.Moving()) {
        for (Network& network : networks) {
            network.SilenceSecondBank();
        }
    }
    // The check above needs the previous mode, so it comes before this assignment. Without the
    // clearing, the bank would start with samples from the last time it ran.
    reverbTime = mode;
    for (Network& network : networks) {
        network.SetTimeMode(mode);
    }
    bankShare.MoveTo(mode >= 1 ? 1.0 : 0.0);
    changedAtRest = changedAtRest || atRest;
}

// Works in three passes over the block: frame states and levels, then each channel in turn, then
// the mix, which needs both wet signals for the cross-feed. Both input pointers are read even when
// secondInputMissing is set, so the second must also point to frames samples.
void ReferenceProcessor::ProcessBlock(const double* const* inputs, double* const* outputs,
                                      int frames, bool secondInputMissing) {
    // The whole block's input first, so that in place the second channel reads the host's
    // input and not the first channel's cross-feed.
    for (int ch = 0; ch < 2; ++ch) {
        inputCopy[ch].assign(inputs[ch], inputs[ch] + frames);
        // A non-finite sample enters as 0.
        for (double& x : inputCopy[ch]) {
            x = std::isfinite(x) ? x : 0.0;
        }
    }
    // At rest a fresh instance takes what was set meanwhile as it is, without crossfading.
    if (atRest && changedAtRest) {
        RestChannel(0);
        RestChannel(1);
    }
    changedAtRest = false;
    // Which frames run, their levels and stages.
    Level* const levels[6] = {&mix,          &masterVolume, &stereoWidth,
                              &reverbVolume, &bankShare,    &stereoShare};
    // Rest begins after eight seconds of silence, 384000 frames at 48 kHz. A product below 1, or a
    // NaN, gives a single frame.
    const double restFrames = 8.0 * sampleRate;
    const long restAfter =
        restFrames >= 1.0 ? static_cast<long>(std::min(restFrames, 1e15) + 0.5) : 1;
    blockFrames.assign(frames, Frame());
    for (int j = 0; j < frames; ++j) {
        Frame& f = blockFrames[j];
        // Level changes made at rest are jumped to, so nothing glides when sound returns.
        if (atRest) {
            for (Level* level : levels) {
                level->done = level->length;
            }
        }
        // A crossfade's frames are those up to the one where its share arrives.
        f.switching = stereoShare.done + j < stereoShare.length;
        f.twoChannels = stereo || f.switching;
        f.bankMoving = bankShare.done + j < bankShare.length;
        f.bankRuns = reverbTime >= 1 || f.bankMoving;
        // Silent: every input the channels take is 0.
        const bool silent =
            !f.twoChannels && !secondInputMissing
                ? (inputCopy[1][j] + inputCopy[0][j]) * 0.5 == 0.0
                : inputCopy[0][j] == 0.0 && (secondInputMissing || inputCopy[1][j] == 0.0);
        if (atRest && silent) {
            f.state = 0;
        } else {
            // State 0 frames are skipped altogether. Sound ends the rest on its own frame, and
            // state 2 marks the last frame to run before the channels are put to rest.
            atRest = false;
            silentFrames = silent ? silentFrames + 1 : 0;
            if (silentFrames >= restAfter) {
                f.state = 2;
            }
        }
        f.mix = mix.At(j + 1);
        f.master = masterVolume.At(j + 1);
        f.width = stereoWidth.At(j + 1);
        f.reverbVolume = reverbVolume.At(j + 1);
        f.bankShare = bankShare.At(j + 1);
        f.stereoShare = stereoShare.At(j + 1);
        // The levels settle after this frame's values were taken, so the change first shows on the
        // next frame.
        if (f.state == 2) {
            for (Level* level : levels) {
                level->done = level->length;
            }
            atRest = true;
            silentFrames = 0;
        }
    }
    for (int ch = 0; ch < 2; ++ch) {
        taken[ch].assign(frames, 0.0);
        wetValues[ch].assign(frames, 0.0);
        Network& network = networks[ch];
        for (int j = 0; j < frames; ++j) {
            const Frame& f = blockFrames[j];
            if (f.state == 0) {
                continue;
            }
            if (ch == 0 || f.twoChannels) {
                const double first = inputCopy[0][j];
                const double monoInput =
                    secondInputMissing ? first : (inputCopy[1][j] + first) * 0.5;
                const double own = secondInputMissing ? first : inputCopy[ch][j];
                double e;
                if (!f.twoChannels) {
                    e = monoInput;
                } else if (f.switching) {
                    // From the mono form (channel 1 takes nothing) to the stereo form.
                    const double from = ch == 0 ? monoInput : 0.0;
                    e = from * (1.0 - f.stereoShare) + own * f.stereoShare;
                } else {
                    e = own;
                }
                // Retuning comes before the lines run, so a finished analysis already affects this
                // very sample if the lines run on it.
                if (analysers[ch].ProcessSample(e, pitchProfile[ch])) {
                    network.Retune(pitchProfile[ch], ch);
                }
                // The filter sees every host frame that the channel runs, including those the
                // lines skip, because its state depends on an unbroken input.
                const double h = rateFactor >= 2 ? Step(antiAlias[ch], e) : e;
                double m = 0.0;
                // With a rateFactor of 2 the counter goes from 1 to 2 on one frame, and the lines
                // run on the next. On skipped frames m stays 0.
                if (decimationCounters[ch] < rateFactor) {
                    ++decimationCounters[ch];
                } else {
                    decimationCounters[ch] = 1;
                    double sum = 0.0;
                    for (DelayLine& line : network.bank1) {
                        sum += line.Process(h);
                    }
                    double w = Saturate(0.25 * sum);
                    w = Step(network.highPass, w);
                    if (f.bankRuns) {
                        const double y = w;
                        double total = 0.0;
                        // While the bank is switched on or off its input is scaled as well as its
                        // output, so the delays fill and drain gradually.
                        const double bankInput = f.bankMoving ? y * f.bankShare : y;
                        for (DelayLine& line : network.bank2) {
                            // The direct signal goes in once per line: with y at 0.28 and silent
                            // lines the total is 1.12, and the bank gives 0.2.
                            total = total + line.Process(bankInput) + y;
                        }
                        const double bank = total * 0.17857142857142858;
                        w = f.bankMoving ? y * (1.0 - f.bankShare) + bank * f.bankShare : bank;
                    }
                    m = tones[ch].Process(w * f.reverbVolume);
                }
                if (rateFactor > 1) {
                    // Two low-pass filters fill in the zeros between wet samples. Multiplying by
                    // rateFactor restores the level, since with a factor of 2 every other value
                    // was 0.
                    m = Step(interpolation[ch][1], Step(interpolation[ch][0], m)) * rateFactor;
                }
                taken[ch][j] = e;
                wetValues[ch][j] = m;
            }
            // Outside the test for a running channel, so channel 1 is put to rest in mono too. If
            // sound returns later in the block, the channels start afresh.
            if (f.state == 2) {
                RestChannel(ch);
            }
        }
    }
    for (int j = 0; j < frames; ++j) {
        const Frame& f = blockFrames[j];
        if (f.state == 0) {
            outputs[0][j] = outputs[1][j] = 0.0;
            continue;
        }
        const double mixAt = f.mix;
        const double M = f.master;
        const double W = f.width;
        const double mono = ((1.0 - mixAt) * taken[0][j] + mixAt * wetValues[0][j]) * M;
        if (!f.twoChannels) {
            outputs[0][j] = outputs[1][j] = mono;
            continue;
        }
        double sides[2];
        for (int ch = 0; ch < 2; ++ch) {
            // Width shares the wet signal between the sides with weights that add up to 1: W = 0.5
            // gives 1 and 0, W = 0 gives 0.5 and 0.5, and W = 1 gives 1.5 and -0.5.
            const double own =
                ((1.0 - mixAt) * taken[ch][j] + mixAt * wetValues[ch][j] * (W + 0.5)) * M;
            const double cross = wetValues[1 - ch][j] * mixAt * M * (0.5 - W);
            sides[ch] = own + cross;
        }
        for (int ch = 0; ch < 2; ++ch) {
            outputs[ch][j] =
                f.switching ? mono * (1.0 - f.stereoShare) + sides[ch] * f.stereoShare : sides[ch];
        }
    }
    // The levels advance once, at the end, because the first pass counted each frame from the
    // block's start.
    for (Level* level : levels) {
        level->done = std::min(level->length, level->done + frames);
    }
}

} // namespace tidewell
