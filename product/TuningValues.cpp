/*
 * Turns a tuning snapshot into a flat row of doubles and back. EncodeTuning checks the room once
 * and then lets ValueWriter append without further checks; DecodeTuning checks the count and the
 * layout tag, then reads through ValueReader, which remembers whether any value was out of range.
 * Both sides walk the fields in the same order, so a field added to one must be added at the same
 * place in the other and in kTuningValueCount.
 */
#include "product/TuningValues.h"

#include <cmath>

#include "engine/TunedDelayLine.h"

namespace tidewell {

namespace {

// The layout's name, and the largest frame and analysis count a double carries exactly.
constexpr double kLayoutTag = 1.0;
constexpr double kLargestCount = 9007199254740992.0; // 2^53

// Has no bound of its own: the caller must have checked that the array holds everything it will
// put.
class ValueWriter {
public:
    explicit ValueWriter(double* values) : values(values) {}
    void Put(double value) { values[n++] = value; }
    // Six doubles for a line, the 6 in kTuningValueCount; ValueReader takes them in this order.
    void Put(const LineTuning& line) {
        Put(line.pitchClass);
        Put(line.row);
        Put(line.fading ? 1.0 : 0.0);
        Put(line.fromPitchClass);
        Put(line.fromRow);
        Put(line.fadeIn);
    }
    void Put(const LineTuning (&lines)[ChannelTuning::kLinesPerBank]) {
        for (const LineTuning& line : lines) {
            Put(line);
        }
    }
    int Count() const { return n; }

private:
    double* values;
    int n = 0;
};

// Reads in the writer's order; any value out of its range spoils the whole read.
class ValueReader {
public:
    explicit ValueReader(const double* values) : values(values) {}
    double Take(double low, double high) {
        const double v = values[n++];
        // Once false, ok stays false, so one check at the end covers the whole read.
        ok = ok && std::isfinite(v) && v >= low && v <= high;
        return v;
    }
    int TakeWhole(int low, int high) {
        const double v = Take(low, high);
        ok = ok && v == std::floor(v);
        // Converting a NaN or an oversized double to int is undefined, so the cast runs only while
        // every value so far was good; low stands in otherwise.
        return ok ? static_cast<int>(v) : low;
    }
    bool TakeFlag() { return TakeWhole(0, 1) == 1; }
    int64_t TakeCount(double low) {
        const double v = Take(low, kLargestCount);
        ok = ok && v == std::floor(v);
        return ok ? static_cast<int64_t>(v) : 0;
    }
    void Take(LineTuning& line) {
        line.pitchClass = static_cast<int8_t>(TakeWhole(0, TunedDelayLine::kPitchClassCount - 1));
        line.row = static_cast<int8_t>(TakeWhole(0, TunedDelayLine::kRowCount - 1));
        line.fading = TakeFlag();
        line.fromPitchClass =
            static_cast<int8_t>(TakeWhole(0, TunedDelayLine::kPitchClassCount - 1));
        line.fromRow = static_cast<int8_t>(TakeWhole(0, TunedDelayLine::kRowCount - 1));
        line.fadeIn = static_cast<float>(Take(0.0, 1.0));
    }
    void Take(LineTuning (&lines)[ChannelTuning::kLinesPerBank]) {
        for (LineTuning& line : lines) {
            Take(line);
        }
    }
    bool Ok() const { return ok; }

private:
    const double* values;
    int n = 0;
    bool ok = true;
};

} // namespace

int EncodeTuning(const TuningSnapshot& snapshot, double* values, int capacity) {
    if (values == nullptr || capacity < kTuningValueCount) {
        return 0;
    }
    ValueWriter w(values);
    w.Put(kLayoutTag);
    w.Put(snapshot.channelsRunning);
    w.Put(snapshot.secondBankRuns ? 1.0 : 0.0);
    w.Put(snapshot.atRest ? 1.0 : 0.0);
    // Must stay the fifth value, since kTuningFramesValue gives its index as 4.
    w.Put(static_cast<double>(snapshot.frames));
    for (const ChannelTuning& channel : snapshot.channels) {
        for (double level : channel.profile) {
            w.Put(level);
        }
        w.Put(channel.firstBank);
        w.Put(channel.secondBank);
        w.Put(static_cast<double>(channel.analyses));
        w.Put(static_cast<double>(channel.analysisFrame));
        w.Put(channel.firstBankAtAnalysis);
        w.Put(channel.secondBankAtAnalysis);
    }
    return w.Count();
}

bool DecodeTuning(const double* values, int count, TuningSnapshot& out) {
    // The count is compared before values[0] is read, so an empty array is refused without
    // touching it.
    if (values == nullptr || count != kTuningValueCount || values[0] != kLayoutTag) {
        return false;
    }
    TuningSnapshot s;
    ValueReader r(values + 1);
    s.channelsRunning = r.TakeWhole(1, TuningSnapshot::kChannels);
    s.secondBankRuns = r.TakeFlag();
    s.atRest = r.TakeFlag();
    s.frames = r.TakeCount(0.0);
    for (ChannelTuning& channel : s.channels) {
        for (double& level : channel.profile) {
            // These bounds admit any number, which leaves the reader's finiteness test to refuse
            // infinities and NaN.
            level = r.Take(-HUGE_VAL, HUGE_VAL);
        }
        r.Take(channel.firstBank);
        r.Take(channel.secondBank);
        channel.analyses = r.TakeCount(0.0);
        // Unlike the other counts, this one may be -1.
        channel.analysisFrame = r.TakeCount(-1.0);
        r.Take(channel.firstBankAtAnalysis);
        r.Take(channel.secondBankAtAnalysis);
    }
    if (!r.Ok()) {
        return false;
    }
    // Decoding goes into a local snapshot so that a bad value found late leaves out as it was.
    out = s;
    return true;
}

} // namespace tidewell
