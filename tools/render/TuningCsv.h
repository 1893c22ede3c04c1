#pragma once

#include <string>

#include "engine/TuningSnapshot.h"

namespace tidewell {

// The text of tidewell-render --tuning: a header, then one row per analysis that retuned a
// channel. A row holds the analysis's time in seconds and in frames of the stream, the channel
// (0 left, 1 right), each line of the first bank and then of the second as its note name, its
// octave and whether it crossfades (what the lines sound just after the retune), and the
// profile's twelve values, C to B. The second bank's fields are empty while it does not run.

// "C", "C#", ... "B".
const char* PitchClassName(int pitchClass);

// The octave of scientific pitch notation a line's row rings in (row 0, C1 to B1, is 1; the
// second bank's rows 5 and 6 are 0 and -1), so that a note name and its octave read as "E3".
int OctaveOfRow(int row);

// The header line, with its line end.
std::string TuningCsvHeader();

// One row for a channel's newest analysis, with its line end.
std::string TuningCsvRow(const ChannelTuning& channel, int channelIndex, bool secondBankRuns,
                         double sampleRate);

} // namespace tidewell
