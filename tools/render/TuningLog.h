#pragma once

#include <cstdint>
#include <string>

#include "engine/TuningSnapshot.h"
#include "product/TuningValues.h"
#include "tools/render/RenderLoop.h"

namespace tidewell {

// The analyser takes one sample in every 20 host samples or more and analyses every 255 of
// them, so a process call of at most this many frames holds at most one analysis per channel.
constexpr int kTuningBlockFrames = 5100;

// The rows of tidewell-render --tuning (TuningCsv.h), gathered from the tuning the plug-in
// shows after each process call: a row for each channel whose count of analyses grew.
class TuningLog : public BlockListener {
public:
    explicit TuningLog(double sampleRate);

    // The display values read after a process call. False with a message when they are no
    // tuning, or when a channel was analysed more than once since the last call (its earlier
    // analyses would be missing from the rows).
    bool Take(const double* values, int count, std::string& error);
    // Reads the plug-in's display values and takes them.
    bool AfterProcess(PluginInstance& plugin, std::string& error) override;

    // The header and the rows so far.
    const std::string& Text() const { return text; }

private:
    double sampleRate;
    std::int64_t analysesSeen[TuningSnapshot::kChannels] = {};
    std::string text;
    TuningSnapshot snapshot;
    double values[kTuningValueCount] = {};
};

} // namespace tidewell
