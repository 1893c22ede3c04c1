// The rows of tidewell-render --tuning, from tunings as the plug-in shows them.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "product/TuningValues.h"
#include "tools/render/TuningLog.h"

namespace tidewell {

namespace {

constexpr double kRate = 48000.0;

LineTuning Line(int pitchClass, int row, bool fading) {
    LineTuning line;
    line.pitchClass = static_cast<int8_t>(pitchClass);
    line.row = static_cast<int8_t>(row);
    line.fading = fading;
    line.fadeIn = fading ? 0.5f : 1.0f;
    return line;
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream stream(text);
    for (std::string line; std::getline(stream, line);) {
        lines.push_back(line);
    }
    return lines;
}

// The log takes the snapshot as the plug-in hands it over: encoded.
bool Take(TuningLog& log, const TuningSnapshot& snapshot, std::string& error) {
    double values[kTuningValueCount];
    const int count = EncodeTuning(snapshot, values, kTuningValueCount);
    return log.Take(values, count, error);
}

} // namespace

TEST(TuningLog, WritesOneRowForEachAnalysisAsTheLinesSoundAfterIt) {
    TuningSnapshot snapshot;
    snapshot.channelsRunning = 2;
    snapshot.secondBankRuns = true;
    ChannelTuning& left = snapshot.channels[0];
    left.analyses = 1;
    left.analysisFrame = 4800;
    const LineTuning first[] = {Line(4, 2, false), Line(8, 2, true), Line(11, 3, false),
                                Line(0, 0, false)};
    const LineTuning second[] = {Line(4, 6, false), Line(8, 5, true), Line(11, 0, false),
                                 Line(1, 0, false)};
    for (int k = 0; k < ChannelTuning::kLinesPerBank; ++k) {
        left.firstBankAtAnalysis[k] = first[k];
        left.secondBankAtAnalysis[k] = second[k];
        // What the lines do now, after the block, is not what the row shows.
        left.firstBank[k] = Line(7, 4, true);
    }
    for (int i = 0; i < 12; ++i) {
        left.profile[i] = (i - 5.5) / 100.0;
    }

    TuningLog log(kRate);
    std::string error;
    ASSERT_TRUE(Take(log, snapshot, error)) << error;
    // The same analysis again (a block without one) and a block in which the right channel's
    // first one arrived, while the second bank stopped.
    ASSERT_TRUE(Take(log, snapshot, error)) << error;
    snapshot.secondBankRuns = false;
    snapshot.channels[1].analyses = 1;
    snapshot.channels[1].analysisFrame = 5100;
    ASSERT_TRUE(Take(log, snapshot, error)) << error;

    const std::vector<std::string> lines = Lines(log.Text());
    ASSERT_EQ(lines.size(), 3u) << log.Text();
    EXPECT_EQ(lines[0].rfind("seconds,frame,channel,bank1_line1_note,bank1_line1_octave,"
                             "bank1_line1_fading,bank1_line2_note,",
                             0),
              0u)
        << lines[0];
    EXPECT_NE(lines[0].find(",bank2_line4_fading,profile_C,profile_C#,profile_D,"),
              std::string::npos);
    EXPECT_EQ(lines[0].substr(lines[0].size() - 20), "profile_A#,profile_B");
    EXPECT_EQ(lines[1], "0.100000,4800,0,E,3,0,G#,3,1,B,4,0,C,1,0,E,-1,0,G#,0,1,B,1,0,C#,1,0,"
                        "-0.055,-0.045,-0.035,-0.025,-0.015,-0.005,0.005,0.015,0.025,0.035,0.045,"
                        "0.055");
    EXPECT_EQ(lines[2],
              "0.106250,5100,1,C,1,0,C,1,0,C,1,0,C,1,0,,,,,,,,,,,,,0,0,0,0,0,0,0,0,0,0,0,0");
}

TEST(TuningLog, RefusesMissedAnalysesAndValuesThatAreNoTuning) {
    TuningSnapshot snapshot;
    snapshot.channels[1].analyses = 2; // two analyses since the last call: one would be lost
    snapshot.channels[1].analysisFrame = 10200;
    TuningLog log(kRate);
    std::string error;
    EXPECT_FALSE(Take(log, snapshot, error));
    EXPECT_NE(error.find("channel 1 was analysed 2 times in one process call"), std::string::npos)
        << error;

    double values[kTuningValueCount] = {};
    EXPECT_FALSE(log.Take(values, kTuningValueCount, error)); // another layout's tag
    EXPECT_FALSE(log.Take(values, 0, error));                 // nothing shown
    EXPECT_NE(error.find("shows no tuning"), std::string::npos) << error;
    EXPECT_EQ(Lines(log.Text()).size(), 1u);
}

} // namespace tidewell
