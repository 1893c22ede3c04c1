#pragma once

namespace tidewell {

// The rest state: after kRestSeconds of silence in what the effect takes (the tail then far
// below any output's resolution) every stage returns to the state of a fresh instance and
// stays there, writing silence, until the input is not silent. The gate counts the silence,
// decides when to rest and where a pass ends for it; the processor renews the stages.
class RestGate {
public:
    static constexpr double kRestSeconds = 8.0;

    // How the frames' inputs are taken: a frame is silent when every input sample the effect
    // takes is 0 (a non-finite one taken as 0): both inputs, the first alone, or their average.
    struct Taken {
        bool secondInputMissing;
        bool averaged;
    };

    void SetSampleRate(double rate);
    bool AtRest() const { return atRest; }

    // At rest: the silent frames from first on, before end; the gate wakes when they end
    // before end.
    int SilenceAtRest(const double* const* inputs, int first, int end, Taken taken);
    // The frames of a pass from first on, at most count: ends where the silence reaches the
    // rest state. Counts the pass's silence.
    int PassFrames(const double* const* inputs, int first, int count, Taken taken);
    // After the pass: whether the silence reached the rest state. Rest() then goes there.
    bool RestReached() const { return silentFrames >= restAfterFrames; }
    void Rest() {
        atRest = true;
        silentFrames = 0;
    }

    // A row, a bank or the stereo form was set, or the stages re-prepared: at rest the next
    // block starts as a fresh instance with the settings instead of crossfading to them.
    void NoteChange() { changedAtRest = changedAtRest || atRest; }
    bool ChangedAtRest() const { return changedAtRest; }
    void ForgetChanges() { changedAtRest = false; }

private:
    // The silent frames from first on (before end) / before end (from first on).
    static int SilenceFrom(const double* const* inputs, int first, int end, Taken taken);
    static int SilenceBefore(const double* const* inputs, int first, int end, Taken taken);

    bool atRest = true;
    bool changedAtRest = false;
    long restAfterFrames = 1; // of silence: kRestSeconds at the host rate
    long silentFrames = 0;    // the input's silent frames since it last was not silent
};

} // namespace tidewell
