#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "pluginterfaces/vst/ivstparameterchanges.h"

namespace tidewell {

class AudioFileReader;
class AudioFileWriter;
class PluginInstance;
class ProgressBar;

// Told after each process call of a render, on the thread that processes.
class BlockListener {
public:
    virtual ~BlockListener() = default;
    // False with a message fails the render.
    virtual bool AfterProcess(PluginInstance& plugin, std::string& error) = 0;
};

struct RenderSettings {
    int blockSize = 512;
    bool use64Bit = false;
    // Silence processed after the input; when not given, until the output is silent, at most
    // the plug-in's reported tail (OutputTail.h).
    std::optional<double> tailSeconds;
    BlockListener* afterEachBlock = nullptr; // may be null
};

// Streams the reader's audio through an instance that is already processing (StartProcessing
// with the reader's channels and rate, the same block size and sample size) into the writer,
// followed by the tail: silence processed for tailSeconds, or, when not given, until the output
// has been silent for kSilenceToEndSeconds (at most for the plug-in's reported tail), written
// up to the output's last sound. The plug-in's latency is compensated: as many extra
// frames are processed and the first ones dropped, so the output lines up with the input.
// firstBlockChanges (may be null) goes with the first process call, as a host sends the
// starting values of automation. Returns the frames written, or -1 with a message.
std::int64_t RenderThrough(PluginInstance& plugin, AudioFileReader& reader, AudioFileWriter& writer,
                           const RenderSettings& settings,
                           Steinberg::Vst::IParameterChanges* firstBlockChanges,
                           ProgressBar& progress, std::string& error);

// One process call of no samples that only delivers parameter changes, as hosts flush them
// when no audio flows. False with a message when process fails.
bool FlushParameterChanges(PluginInstance& plugin, int channels, int blockSize, bool use64Bit,
                           Steinberg::Vst::IParameterChanges* changes, std::string& error);

} // namespace tidewell
