/*
 * Carries out one run of the program, from checked options to finished files. RunRenderCommand
 * opens the input, loads the plug-in, resolves the parameter values, starts processing and applies
 * the settings, then hands over to RenderFile or, without input and output, to SaveSettings.
 * Parameter values go both to the controller and into a queue for the processor. Helpers return
 * false with a message, which their callers print through Fail; output files stay temporary until
 * committed, so an early return leaves the uncommitted ones out of sight.
 */
#include "tools/render/RenderCommand.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "tools/render/AudioFile.h"
#include "tools/render/ParameterTable.h"
#include "tools/render/PendingFile.h"
#include "tools/render/ProgressBar.h"
#include "tools/render/RenderLoop.h"
#include "tools/render/RenderOptions.h"
#include "tools/render/TuningLog.h"
#include "tools/vst3host/HostApplication.h"
#include "tools/vst3host/MemoryStream.h"
#include "tools/vst3host/ParameterChanges.h"
#include "tools/vst3host/PluginInstance.h"
#include "tools/vst3host/PresetFiles.h"
#include "tools/vst3host/ProcessBuffers.h"
#include "tools/vst3host/Vst3Module.h"

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace tidewell {

namespace {

// Channels and rate used when nothing is rendered but parameters still have to be applied.
constexpr int kIdleChannels = 2;
constexpr double kIdleSampleRate = 48000.0;

// Returns the failing exit status, so that a caller can report and leave in one statement.
int Fail(std::FILE* err, const std::string& message) {
    std::fprintf(err, "tidewell-render: error: %s\n", message.c_str());
    return 1;
}

// The parameters with their normalized values, in command-line order, --bypass last.
struct ResolvedChange {
    ParamID id;
    double normalized;
};

// Works on the table alone and sets nothing in the plug-in. On failure the list may be partly
// filled; the caller then gives up the run. A parameter named twice is kept twice, in order, so
// the controller ends with the later value.
bool ResolveChanges(const RenderOptions& options, IEditController& controller,
                    const std::vector<ParameterEntry>& table, std::vector<ResolvedChange>& changes,
                    std::string& error) {
    for (const ParamAssignment& assignment : options.params) {
        const ParameterEntry* entry = FindParameter(table, assignment.key, error);
        if (entry == nullptr) {
            return false;
        }
        double normalized = 0.0;
        if (!PlainToNormalized(controller, *entry, assignment.plainValue, normalized, error)) {
            return false;
        }
        changes.push_back({entry->id, normalized});
    }
    if (options.bypass) {
        for (const ParameterEntry& entry : table) {
            if (entry.flags & ParameterInfo::kIsBypass) {
                // 1.0 is the normalized "on". Only the first parameter flagged as bypass is used,
                // and since it is appended last it overrides a value given for the same parameter
                // by name.
                changes.push_back({entry.id, 1.0});
                return true;
            }
        }
        error = "the plug-in has no bypass parameter";
        return false;
    }
    return true;
}

// A state file of another length than the plug-in's own state is likely from another
// plug-in or damaged; the plug-in decides whether it takes it.
void WarnOfUnexpectedStateSize(IEditController& controller, size_t size, const std::string& path,
                               std::FILE* err) {
    IPtr<MemoryStream> own = owned(new MemoryStream());
    // Without a state from the plug-in there is no length to compare with, so no warning is given.
    if (controller.getState(own) != kResultOk || own->Bytes().size() == size) {
        return;
    }
    std::fprintf(err,
                 "tidewell-render: warning: '%s' holds %zu bytes; the plug-in's state is %zu "
                 "bytes long\n",
                 path.c_str(), size, own->Bytes().size());
}

// The cheap checks of a render, so that a mistyped command fails before the plug-in loads.
bool OpenInput(const RenderOptions& options, AudioFileReader& reader, std::string& error) {
    // The writer makes this check too, but not before the plug-in has been loaded and set up.
    if (OutputKindForPath(options.outputPath) == OutputKind::kUnsupported) {
        error = "the output '" + options.outputPath + "' must end in .wav or .flac";
        return false;
    }
    if (!reader.Open(options.inputPath, error)) {
        return false;
    }
    // The finished file is renamed onto its path, which would replace the recording.
    if (IsSameFile(options.inputPath, options.outputPath)) {
        error = "the output '" + options.outputPath +
                "' is the input file itself; the render would replace it";
        return false;
    }
    // The state and tuning files are also renamed onto their paths when committed, so they could
    // replace the recording in the same way. IsSameFile also catches a symbolic or hard link to
    // it.
    if (!options.saveStatePath.empty() && IsSameFile(options.inputPath, options.saveStatePath)) {
        error = "the state file '" + options.saveStatePath +
                "' is the input file itself; saving would replace it";
        return false;
    }
    if (!options.tuningPath.empty() && IsSameFile(options.inputPath, options.tuningPath)) {
        error = "the tuning file '" + options.tuningPath +
                "' is the input file itself; writing it would replace it";
        return false;
    }
    return true;
}

// Process calls short enough that the tuning file misses no analysis.
int ProcessBlockSize(const RenderOptions& options) {
    // Both the plug-in's process setup and the render loop take their block size from here, so the
    // loop's blocks match what the plug-in was told. Without a tuning file the user's size stands;
    // with one it is lowered to kTuningBlockFrames when larger and kept when smaller.
    return options.tuningPath.empty() ? options.blockSize
                                      : std::min(options.blockSize, kTuningBlockFrames);
}

std::vector<std::uint8_t> BytesOf(const std::string& text) {
    return std::vector<std::uint8_t>(text.begin(), text.end());
}

// The preset and the state first, then the command line's values on top of them: into the
// controller's copy for getState, and into the queue the first block takes.
bool ApplySettings(PluginInstance& plugin, const RenderOptions& options,
                   const std::vector<std::uint8_t>& loadedState,
                   const std::vector<ResolvedChange>& resolved, ParameterChanges& changes,
                   std::FILE* err, std::string& error) {
    IEditController& controller = *plugin.Controller();
    // The order decides which setting wins: a loaded state is applied over the preset, and the
    // parameters below over both. Setting the parameters earlier would let the preset or the state
    // overwrite them.
    if (!options.presetPath.empty() && !LoadPresetFile(plugin, options.presetPath, error)) {
        return false;
    }
    if (!options.loadStatePath.empty()) {
        WarnOfUnexpectedStateSize(controller, loadedState.size(), options.loadStatePath, err);
        IPtr<MemoryStream> stream = owned(new MemoryStream(loadedState));
        // A file stream cannot read past its end: a cut-off state file is refused rather than
        // half applied.
        stream->FailReadsAfter(static_cast<std::int64_t>(loadedState.size()));
        if (controller.setState(stream) != kResultOk) {
            error = "the plug-in refused the state in '" + options.loadStatePath + "'";
            return false;
        }
    }
    for (const ResolvedChange& change : resolved) {
        // Setting the controller's value does not by itself reach the processor, which in VST 3
        // receives parameter changes with a process call; the same value is therefore queued as
        // well.
        controller.setParamNormalized(change.id, change.normalized);
        changes.AddPoint(change.id, 0, change.normalized);
    }
    return true;
}

bool SavedState(IEditController& controller, std::vector<std::uint8_t>& bytes, std::string& error) {
    IPtr<MemoryStream> stream = owned(new MemoryStream());
    // The state comes from the controller, which is why ApplySettings keeps the controller's copy
    // up to date along with the queue.
    if (controller.getState(stream) != kResultOk) {
        error = "the plug-in could not save its state";
        return false;
    }
    bytes = stream->Bytes();
    return true;
}

bool CommitState(PendingFile& stateFile, const RenderOptions& options,
                 const std::vector<std::uint8_t>& bytes, std::FILE* out, std::string& error) {
    // Nothing was created without --save-state, so this counts as success and callers need no test
    // of their own.
    if (options.saveStatePath.empty()) {
        return true;
    }
    if (!stateFile.Commit(bytes, error)) {
        return false;
    }
    std::fprintf(out, "Saved state to %s\n", options.saveStatePath.c_str());
    return true;
}

// Without input and output: the settings applied and, with --save-state, saved.
int SaveSettings(PluginInstance& plugin, const RenderOptions& options,
                 IPtr<ParameterChanges> changes, std::FILE* out, std::FILE* err) {
    std::string error;
    PendingFile stateFile;
    // Created before the plug-in does any work, so that an unwritable folder is reported first.
    if (!options.saveStatePath.empty() && !stateFile.Create(options.saveStatePath, error)) {
        return Fail(err, error);
    }
    // No audio block will carry the queued changes here, so they are flushed through the plug-in
    // before its state is read.
    if (!FlushParameterChanges(plugin, kIdleChannels, options.blockSize, options.use64Bit, changes,
                               error)) {
        return Fail(err, error);
    }
    plugin.StopProcessing();
    std::vector<std::uint8_t> state;
    if (!options.saveStatePath.empty() && !SavedState(*plugin.Controller(), state, error)) {
        return Fail(err, error);
    }
    return CommitState(stateFile, options, state, out, error) ? 0 : Fail(err, error);
}

// The input through the plug-in into the output, and the state saved after it.
int RenderFile(PluginInstance& plugin, const RenderOptions& options, AudioFileReader& reader,
               IPtr<ParameterChanges> changes, std::FILE* out, std::FILE* err) {
    std::string error;
    // Every file is created now, so that an unwritable folder fails before the render.
    PendingFile stateFile;
    if (!options.saveStatePath.empty() && !stateFile.Create(options.saveStatePath, error)) {
        return Fail(err, error);
    }
    PendingFile tuningFile;
    if (!options.tuningPath.empty() && !tuningFile.Create(options.tuningPath, error)) {
        return Fail(err, error);
    }
    TuningLog tuning(reader.SampleRate());
    AudioFileWriter writer;
    // The output takes the input's channel count and rate. The input's sample format is only a
    // wish, which OutputFormat adapts to the container.
    if (!writer.Open(options.outputPath, reader.Channels(), reader.SampleRate(), reader.Format(),
                     error)) {
        return Fail(err, error);
    }
    // The bar is drawn only on a terminal, so redirected error output holds just the messages.
    ProgressBar progress(err, ProgressBar::IsTerminal(err));
    RenderSettings settings;
    settings.blockSize = ProcessBlockSize(options);
    settings.use64Bit = options.use64Bit;
    settings.tailSeconds = options.tailSeconds;
    // The log is a local that outlives the RenderThrough call, so passing its address is enough.
    // Null means that nothing is recorded between blocks.
    settings.afterEachBlock = options.tuningPath.empty() ? nullptr : &tuning;
    // A negative result is a failure. Returning here destroys the writer and the pending files,
    // which removes their temporary files.
    if (RenderThrough(plugin, reader, writer, settings, changes, progress, error) < 0) {
        return Fail(err, error);
    }
    // Compared only after the render, when the count of frames read is final. If the header
    // promises 48000 frames and 30000 were read, the user is warned, but the output is still
    // written and the exit status stays 0.
    if (reader.FramesRead() < reader.PromisedFrames()) {
        std::fprintf(err,
                     "tidewell-render: warning: '%s' is cut short: its header promises %lld "
                     "frames, it holds %lld (those were rendered)\n",
                     options.inputPath.c_str(), static_cast<long long>(reader.PromisedFrames()),
                     static_cast<long long>(reader.FramesRead()));
    }
    plugin.StopProcessing();
    std::vector<std::uint8_t> state;
    // Fetched before the audio is committed, so that a plug-in that cannot save its state fails
    // the run while no output has been put in place.
    if (!options.saveStatePath.empty() && !SavedState(*plugin.Controller(), state, error)) {
        return Fail(err, error);
    }
    // The files are moved into place one after another: audio, tuning, state. A failure in a later
    // one returns 1 but leaves the earlier ones where they are.
    if (!writer.Commit(error)) {
        return Fail(err, error);
    }
    // Stays 0 for floating-point output, which is written without limiting.
    if (writer.ClippedSamples() > 0) {
        std::fprintf(err, "tidewell-render: warning: %lld samples were clipped\n",
                     static_cast<long long>(writer.ClippedSamples()));
    }
    if (!options.tuningPath.empty()) {
        if (!tuningFile.Commit(BytesOf(tuning.Text()), error)) {
            return Fail(err, error);
        }
        std::fprintf(out, "Wrote %s\n", options.tuningPath.c_str());
    }
    if (!CommitState(stateFile, options, state, out, error)) {
        return Fail(err, error);
    }
    std::fprintf(out, "Wrote %s\n", options.outputPath.c_str());
    return 0;
}

} // namespace

// Returns 0 on success and 1 after any error, which has been printed to err by then. The steps run
// from cheap to costly, so a bad path is reported before the plug-in is loaded.
int RunRenderCommand(const RenderOptions& options, std::FILE* out, std::FILE* err) {
    std::string error;
    AudioFileReader reader;
    if (options.Renders() && !OpenInput(options, reader, error)) {
        return Fail(err, error);
    }
    std::vector<std::uint8_t> loadedState;
    // Read whole before the plug-in loads, so an unreadable state file fails early; ApplySettings
    // uses the bytes later.
    if (!options.loadStatePath.empty() &&
        !ReadWholeFile(options.loadStatePath, loadedState, error)) {
        return Fail(err, error);
    }

    // Declared ahead of the host, the instance and the changes because locals are destroyed in
    // reverse order: the module has to go last, while its code can still run their release.
    std::unique_ptr<Vst3Module> module = Vst3Module::Load(options.pluginPath, error);
    if (!module) {
        return Fail(err, error);
    }
    // Everything handed to the plug-in is released before the module unloads.
    IPtr<HostApplication> host = owned(new HostApplication("tidewell-render"));
    std::unique_ptr<PluginInstance> plugin = PluginInstance::Create(*module, host, error);
    if (!plugin) {
        return Fail(err, error);
    }
    const std::vector<ParameterEntry> table = ReadParameterTable(*plugin->Controller());
    // Listing ends the run before any parameter is resolved or processing starts, so assignments
    // given along with it are not even checked.
    if (options.listParams) {
        std::fputs(FormatParameterTable(table).c_str(), out);
        return 0;
    }
    std::vector<ResolvedChange> resolved;
    // All values are resolved before processing starts, so one unknown name or value out of range
    // stops the run with no setting applied.
    if (!ResolveChanges(options, *plugin->Controller(), table, resolved, error)) {
        return Fail(err, error);
    }

    if (!options.tuningPath.empty() && !plugin->OffersDisplayValues()) {
        return Fail(err, "--tuning: the plug-in shows no tuning (it is not Tidewell)");
    }

    const int channels = options.Renders() ? reader.Channels() : kIdleChannels;
    // Without a render the reader was never opened and its rate is still 0, so the idle values
    // stand in.
    const double rate = options.Renders() ? reader.SampleRate() : kIdleSampleRate;
    const ProcessSetup setup =
        MakeProcessSetup(rate, ProcessBlockSize(options), options.use64Bit ? kSample64 : kSample32);
    if (!plugin->StartProcessing(channels, setup, error)) {
        return Fail(err, error);
    }
    IPtr<ParameterChanges> changes =
        owned(new ParameterChanges(static_cast<int32>(resolved.size()) + 1, 1));
    if (!ApplySettings(*plugin, options, loadedState, resolved, *changes, err, error)) {
        return Fail(err, error);
    }
    return options.Renders() ? RenderFile(*plugin, options, reader, changes, out, err)
                             : SaveSettings(*plugin, options, changes, out, err);
}

} // namespace tidewell
