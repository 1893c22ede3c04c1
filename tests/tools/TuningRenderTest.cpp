// tidewell-render --tuning on the built bundle: what the rows say of a known chord sequence.
#include <gtest/gtest.h>

#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "tests/tools/TempFolder.h"
#include "tests/tools/ToolRunner.h"

namespace tidewell {

namespace {

constexpr int kRate = 48000;
constexpr int kChordFrames = 2 * kRate;
// At 48 kHz the analyser takes every 20th sample and analyses every 255 of them.
constexpr std::int64_t kAnalysisPeriod = 5100;
constexpr int kLines = 4;

const char* const kNoteNames[12] = {"C",  "C#", "D",  "D#", "E",  "F",
                                    "F#", "G",  "G#", "A",  "A#", "B"};

struct Chord {
    const char* name;
    std::vector<int> midiNotes;
    std::vector<int> classes;
};
// E3 G#3 B3 for two seconds, then A3 C4 E4.
const Chord kChords[] = {{"E major", {52, 56, 59}, {4, 8, 11}},
                         {"A minor", {57, 60, 64}, {9, 0, 4}}};

// The chords as plain sines, the same on both channels, as 24-bit integers.
void WriteChords(const std::string& path) {
    std::vector<double> samples;
    for (const Chord& chord : kChords) {
        for (int j = 0; j < kChordFrames; ++j) {
            const double t = static_cast<double>(samples.size() / 2) / kRate;
            double v = 0.0;
            for (int note : chord.midiNotes) {
                v += 0.2 * std::sin(2 * M_PI * 440.0 * std::pow(2.0, (note - 69) / 12.0) * t);
            }
            samples.push_back(v);
            samples.push_back(v);
        }
    }
    SF_INFO info{};
    info.samplerate = kRate;
    info.channels = 2;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_24;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    ASSERT_NE(file, nullptr) << sf_strerror(nullptr);
    sf_writef_double(file, samples.data(), static_cast<sf_count_t>(samples.size() / 2));
    sf_close(file);
}

std::vector<std::string> Fields(const std::string& line) {
    std::vector<std::string> fields;
    std::istringstream stream(line);
    for (std::string field; std::getline(stream, field, ',');) {
        fields.push_back(field);
    }
    if (!line.empty() && line.back() == ',') {
        fields.emplace_back();
    }
    return fields;
}

int PitchClassOf(const std::string& name) {
    const auto* found = std::find(std::begin(kNoteNames), std::end(kNoteNames), name);
    return found == std::end(kNoteNames) ? -1 : static_cast<int>(found - std::begin(kNoteNames));
}

struct Row {
    double seconds = 0.0;
    std::int64_t frame = 0;
    int channel = 0;
    int note[kLines] = {};
    int octave[kLines] = {};
    bool fading[kLines] = {};
    double profile[12] = {};
};

// The rows of a tuning file, read by the header's column names.
std::vector<Row> ReadRows(const std::string& text, std::vector<std::string>& header) {
    std::istringstream stream(text);
    std::string line;
    std::getline(stream, line);
    header = Fields(line);
    std::map<std::string, size_t> column;
    for (size_t i = 0; i < header.size(); ++i) {
        column[header[i]] = i;
    }
    std::vector<Row> rows;
    while (std::getline(stream, line)) {
        const std::vector<std::string> f = Fields(line);
        EXPECT_EQ(f.size(), header.size()) << line;
        if (f.size() != header.size()) {
            break;
        }
        Row row;
        row.seconds = std::stod(f[column["seconds"]]);
        row.frame = std::stoll(f[column["frame"]]);
        row.channel = std::stoi(f[column["channel"]]);
        for (int k = 0; k < kLines; ++k) {
            const std::string line = "bank1_line" + std::to_string(k + 1) + "_";
            row.note[k] = PitchClassOf(f[column[line + "note"]]);
            row.octave[k] = std::stoi(f[column[line + "octave"]]);
            row.fading[k] = f[column[line + "fading"]] == "1";
        }
        for (int i = 0; i < 12; ++i) {
            row.profile[i] = std::stod(f[column[std::string("profile_") + kNoteNames[i]]]);
        }
        rows.push_back(row);
    }
    return rows;
}

// The classes from the largest profile value down.
std::vector<int> Ranked(const Row& row) {
    std::vector<int> classes(12);
    for (int i = 0; i < 12; ++i) {
        classes[i] = i;
    }
    std::stable_sort(classes.begin(), classes.end(),
                     [&](int a, int b) { return row.profile[a] > row.profile[b]; });
    return classes;
}

// The retune rule, as the rows show it: a line whose recorded class is above the profile's
// average (a value above 0) keeps it; any other line moves, upward on channel 0 and downward
// on channel 1, to the next class above the average. A network starts with the records C, C#,
// D, D# while every line sounds C; a line sounds its record once it has been retuned.
struct RetuneModel {
    int records[kLines] = {0, 1, 2, 3};
    bool pending[kLines] = {};
    int sounding[kLines] = {};

    // The lines the row's profile retunes.
    std::vector<bool> Retune(const Row& row) {
        std::vector<bool> retuned(kLines, false);
        const int step = row.channel == 0 ? 1 : -1;
        for (int k = 0; k < kLines; ++k) {
            pending[k] = pending[k] || !(row.profile[records[k]] > 0.0);
        }
        for (int k = 0; k < kLines; ++k) {
            for (int i = 0; i < 12 && pending[k]; ++i) {
                const int candidate = ((records[k] + i * step) % 12 + 12) % 12;
                const bool allRecordsAreIt =
                    std::count(records, records + kLines, candidate) == kLines;
                if (row.profile[candidate] > 0.0 && !allRecordsAreIt) {
                    records[k] = sounding[k] = candidate;
                    pending[k] = false;
                    retuned[k] = true;
                }
            }
        }
        return retuned;
    }
};

class TuningRender : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(folder.Path().empty());
        WriteChords(folder / "chords.wav");
    }
    ToolResult Run(std::vector<std::string> args) {
        args.insert(args.begin(), {"--plugin", TIDEWELL_TEST_BUNDLE});
        return RunTool(TIDEWELL_RENDER_BINARY, args, folder.Path());
    }

    TempFolder folder;
    const std::string preset = std::string(TIDEWELL_PRESET_DIR) + "/Bright High Row.vstpreset";
};

} // namespace

// "Bright High Row" rings in row 4 (octave 5), where a crossfade (1400 samples) ends before the
// next analysis: each row's lines sound what its retune chose. The longest block is asked for;
// the render still writes every analysis, and the audio is that of a render without the file.
TEST_F(TuningRender, RowsFollowTheChordsAtTheAnalysisPeriodAndTheLinesFollowTheRetuneRule) {
    const ToolResult result =
        Run({"--preset", preset, "--tail", "0", "--block", "65536", "--tuning", folder / "t.csv",
             folder / "chords.wav", folder / "out.wav"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_NE(result.out.find("Wrote " + (folder / "t.csv")), std::string::npos) << result.out;
    ASSERT_EQ(Run({"--preset", preset, "--tail", "0", folder / "chords.wav", folder / "plain.wav"})
                  .exitCode,
              0);
    EXPECT_EQ(ReadText(folder / "out.wav"), ReadText(folder / "plain.wav"));

    std::vector<std::string> header;
    const std::vector<Row> rows = ReadRows(ReadText(folder / "t.csv"), header);
    ASSERT_EQ(header.size(), 3u + 2 * kLines * 3 + 12);
    EXPECT_EQ(header[0], "seconds");
    EXPECT_EQ(header.back(), "profile_B");

    const std::int64_t inputFrames = 2 * kChordFrames;
    for (int channel = 0; channel < 2; ++channel) {
        SCOPED_TRACE("channel " + std::to_string(channel));
        std::vector<Row> own;
        std::copy_if(rows.begin(), rows.end(), std::back_inserter(own),
                     [&](const Row& row) { return row.channel == channel; });
        ASSERT_FALSE(own.empty());
        EXPECT_LE(own.front().frame, kAnalysisPeriod + 1);
        EXPECT_GT(own.back().frame, inputFrames - kAnalysisPeriod);
        RetuneModel model;
        for (size_t n = 0; n < own.size(); ++n) {
            const Row& row = own[n];
            SCOPED_TRACE("row at frame " + std::to_string(row.frame));
            EXPECT_NEAR(row.seconds, static_cast<double>(row.frame) / kRate, 0.5e-6);
            if (n > 0) {
                EXPECT_EQ(row.frame - own[n - 1].frame, kAnalysisPeriod);
            }

            // Once an analysis hears only the new chord (its window of 256 samples taken every
            // 20 frames lies after the change), the chord's classes lead the profile. Each
            // class also gains half its fifth's level, which can lift the class a fifth below
            // the root (A under E) past the chord's third class.
            const int chord = row.frame < kChordFrames ? 0 : 1;
            if (row.frame >= chord * kChordFrames + kAnalysisPeriod) {
                const std::vector<int> ranked = Ranked(row);
                const std::vector<int>& classes = kChords[chord].classes;
                const auto inChord = [&](int c) {
                    return std::find(classes.begin(), classes.end(), c) != classes.end();
                };
                EXPECT_TRUE(inChord(ranked[0]) && inChord(ranked[1])) << kChords[chord].name;
                EXPECT_EQ(std::count_if(ranked.begin(), ranked.begin() + 4, inChord), 3)
                    << kChords[chord].name;
            }

            // The first analysis comes while the lines still fade in from their construction:
            // its retunes are recorded and sound once that fade has ended.
            const std::vector<bool> retuned = model.Retune(row);
            if (n == 0) {
                continue;
            }
            for (int k = 0; k < kLines; ++k) {
                SCOPED_TRACE("line " + std::to_string(k + 1));
                EXPECT_EQ(row.note[k], model.sounding[k]);
                EXPECT_EQ(row.fading[k], retuned[k]);
                EXPECT_EQ(row.octave[k], 5);
            }
        }
    }
}

// The tuning file is created before the render and removed when the render fails.
TEST_F(TuningRender, UnwritableTuningFileOrOutputFailsAndLeavesNoFile) {
    const std::string in = folder / "chords.wav";
    const std::string nowhere = folder / "no/folder";
    const std::vector<std::string> cases[] = {
        {"--tuning", nowhere + "/t.csv", in, folder / "out.wav"},
        {"--tuning", folder / "t.csv", in, nowhere + "/out.wav"},
    };
    for (const std::vector<std::string>& args : cases) {
        SCOPED_TRACE(::testing::PrintToString(args));
        const ToolResult result = Run(args);
        EXPECT_EQ(result.exitCode, 1);
        EXPECT_NE(result.err.find("error: cannot create '" + nowhere), std::string::npos)
            << result.err;
        for (const std::string& name : folder.Entries()) {
            EXPECT_EQ(name, "chords.wav") << "left behind: " << name;
        }
    }
}

} // namespace tidewell
