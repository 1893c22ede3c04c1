/*
 * Builds the comma-separated text of the tuning rows. The header and the data row are put together
 * separately, so their columns must be changed together to keep the same order and number. Each
 * line gives three columns, first bank before second, and the profile follows in the order of the
 * pitch class names. Nothing is kept between calls.
 */
#include "tools/render/TuningCsv.h"

#include <cstdio>

namespace tidewell {

namespace {

const char* const kPitchClassNames[12] = {"C",  "C#", "D",  "D#", "E",  "F",
                                          "F#", "G",  "G#", "A",  "A#", "B"};

// The engine's rows past the first bank's five: 5 is C0 to B0, 6 the octave below.
constexpr int kFirstBankRows = 5;

// Every name brings its own leading comma, so the caller needs no separator between groups: the
// first one added for "bank1" is ",bank1_line1_note".
void AppendLineNames(std::string& text, const char* bank) {
    for (int k = 1; k <= ChannelTuning::kLinesPerBank; ++k) {
        for (const char* field : {"note", "octave", "fading"}) {
            text += ',';
            text += bank;
            text += "_line" + std::to_string(k) + "_" + field;
        }
    }
}

void AppendLines(std::string& text, const LineTuning (&lines)[ChannelTuning::kLinesPerBank],
                 bool shown) {
    for (const LineTuning& line : lines) {
        if (!shown) {
            // Three empty fields keep the profile values under their own headings.
            text += ",,,";
            continue;
        }
        text += ',';
        text += PitchClassName(line.pitchClass);
        text += ',' + std::to_string(OctaveOfRow(line.row));
        text += line.fading ? ",1" : ",0";
    }
}

} // namespace

const char* PitchClassName(int pitchClass) {
    // An index outside 0 to 11 gives "?" instead of a read past the table.
    return pitchClass >= 0 && pitchClass < 12 ? kPitchClassNames[pitchClass] : "?";
}

int OctaveOfRow(int row) {
    // The two banks count in opposite directions: row 4 gives 4 + 1 = 5, row 5 gives 5 - 5 = 0.
    return row < kFirstBankRows ? row + 1 : kFirstBankRows - row;
}

std::string TuningCsvHeader() {
    std::string text = "seconds,frame,channel";
    AppendLineNames(text, "bank1");
    AppendLineNames(text, "bank2");
    for (const char* name : kPitchClassNames) {
        text += ",profile_";
        text += name;
    }
    return text + "\n";
}

std::string TuningCsvRow(const ChannelTuning& channel, int channelIndex, bool secondBankRuns,
                         double sampleRate) {
    char number[64];
    // The cast comes before the division so that fractions of a second survive: frame 5100 at
    // 48000 Hz is written as 0.106250.
    std::snprintf(number, sizeof(number), "%.6f",
                  static_cast<double>(channel.analysisFrame) / sampleRate);
    std::string text = number;
    text += ',' + std::to_string(channel.analysisFrame) + ',' + std::to_string(channelIndex);
    AppendLines(text, channel.firstBankAtAnalysis, true);
    AppendLines(text, channel.secondBankAtAnalysis, secondBankRuns);
    for (double level : channel.profile) {
        std::snprintf(number, sizeof(number), ",%.6g", level);
        text += number;
    }
    return text + "\n";
}

} // namespace tidewell
