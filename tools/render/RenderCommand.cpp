/*
 * Drives one run of the tool from checked options to finished files. Inputs are opened and
 * compared before the plug-in loads; then the instance is set up, preset, state and parameter
 * values are applied in that order, and the audio is rendered or, without audio, the values are
 * flushed. Output goes to pending files that are committed only after the plug-in's state has been
 * read, so a failure before that point puts neither in place. Each step reports through a shared
 * error string, which Fail prints.
 */
#include "tools/render/RenderCommand.h"

#include <memory>
#include <string>
#include <vector>

#include "tools/render/AudioFile.h"
#include "tools/render/ParameterTable.h"
#include "tools/render/PendingFile.h"
#include "tools/render/ProgressBar.h"
#include "tools/render/RenderLoop.h"
#include "tools/render/RenderOptions.h"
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
// The input's channels and rate replace these two when a file is rendered; a run that only saves
// state has no reader to ask.
constexpr double kIdleSampleRate = 48000.0;

// Gives back the exit status for failure, so that a caller can print the message and leave in one
// statement.
int Fail(std::FILE* err, const std::string& message) {
    std::fprintf(err, "tidewell-render: error: %s\n", message.c_str());
    return 1;
}

// The parameters with their normalized values, in command-line order, --bypass last.
struct ResolvedChange {
    // The parameter's own id, already looked up, so that later steps need neither the table nor
    // the name typed by the user.
    ParamID id;
    double normalized;
};

// Turns the names and plain values of the command line into ids and normalized values. It stops at
// the first name or value that cannot be resolved, with the message in error; changes may then
// hold the earlier entries, so a caller must not use it after false. A parameter given twice stays
// in the list twice, in the order given.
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
        // The bypass parameter is found by its flag, because its id and name differ between
        // plug-ins. Normalized 1.0 switches it on. The first flagged entry is taken, and coming
        // last in the list it overrides a --param value for the same parameter in the controller.
        for (const ParameterEntry& entry : table) {
            if (entry.flags & ParameterInfo::kIsBypass) {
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
    // The stream is handed over with the reference it was created with, so owned() adds none and
    // the IPtr frees it on return.
    IPtr<MemoryStream> own = owned(new MemoryStream());
    // When the plug-in cannot give its own state there is nothing to compare with, so no warning
    // is printed. The size alone never makes the command fail.
    if (controller.getState(own) != kResultOk || own->Bytes().size() == size) {
        return;
    }
    std::fprintf(err,
                 "tidewell-render: warning: '%s' holds %zu bytes; the plug-in's state is %zu "
                 "bytes long\n",
                 path.c_str(), size, own->Bytes().size());
}

} // namespace

// Each failure returns at once and leaves the clean-up to destructors. Inside the inner block
// these run in reverse order of declaration: pending files and parameter queue first, then the
// plug-in, then its host, and the module after the block. Moving a declaration changes that order.
int RunRenderCommand(const RenderOptions& options, std::FILE* out, std::FILE* err) {
    std::string error;

    // Cheap checks first, so that a mistyped command fails before the plug-in loads.
    AudioFileReader reader;
    if (options.Renders()) {
        if (OutputKindForPath(options.outputPath) == OutputKind::kUnsupported) {
            return Fail(err, "the output '" + options.outputPath + "' must end in .wav or .flac");
        }
        if (!reader.Open(options.inputPath, error)) {
            return Fail(err, error);
        }
        // The finished file is renamed onto its path, which would replace the recording.
        if (IsSameFile(options.inputPath, options.outputPath)) {
            return Fail(err, "the output '" + options.outputPath +
                                 "' is the input file itself; the render would replace it");
        }
        // Saving state also ends with a rename onto its path, so it needs the same check as the
        // audio output.
        if (!options.saveStatePath.empty() &&
            IsSameFile(options.inputPath, options.saveStatePath)) {
            return Fail(err, "the state file '" + options.saveStatePath +
                                 "' is the input file itself; saving would replace it");
        }
    }
    // The whole file is read into memory up front: a missing file fails before the plug-in loads,
    // and --save-state may name the same file, as that one is replaced only at the end.
    std::vector<std::uint8_t> loadedState;
    if (!options.loadStatePath.empty() &&
        !ReadWholeFile(options.loadStatePath, loadedState, error)) {
        return Fail(err, error);
    }

    std::unique_ptr<Vst3Module> module = Vst3Module::Load(options.pluginPath, error);
    if (!module) {
        return Fail(err, error);
    }
    {
        // Everything handed to the plug-in is released before the module unloads.
        IPtr<HostApplication> host = owned(new HostApplication("tidewell-render"));
        std::unique_ptr<PluginInstance> plugin = PluginInstance::Create(*module, host, error);
        if (!plugin) {
            return Fail(err, error);
        }
        // This reference is valid only as long as plugin lives, so nothing that uses it may
        // outlast the inner block.
        IEditController& controller = *plugin->Controller();
        const std::vector<ParameterEntry> table = ReadParameterTable(controller);
        // Listing ends here, before any preset, state or --param value is applied and before
        // processing starts.
        if (options.listParams) {
            std::fputs(FormatParameterTable(table).c_str(), out);
            return 0;
        }

        std::vector<ResolvedChange> resolved;
        // Names and values are resolved before processing starts, so a misspelled parameter fails
        // without a render.
        if (!ResolveChanges(options, controller, table, resolved, error)) {
            return Fail(err, error);
        }

        const int channels = options.Renders() ? reader.Channels() : kIdleChannels;
        const double rate = options.Renders() ? reader.SampleRate() : kIdleSampleRate;
        // Block size and sample size must be the ones given to RenderThrough or
        // FlushParameterChanges below, since the instance is prepared for exactly this setup.
        const ProcessSetup setup =
            MakeProcessSetup(rate, options.blockSize, options.use64Bit ? kSample64 : kSample32);
        if (!plugin->StartProcessing(channels, setup, error)) {
            return Fail(err, error);
        }

        // The preset and the state first, then the command line's values on top of them.
        if (!options.presetPath.empty() && !LoadPresetFile(*plugin, options.presetPath, error)) {
            return Fail(err, error);
        }
        if (!options.loadStatePath.empty()) {
            // The comparison has to come before setState, while the controller still reports the
            // state it had without this file.
            WarnOfUnexpectedStateSize(controller, loadedState.size(), options.loadStatePath, err);
            IPtr<MemoryStream> stream = owned(new MemoryStream(loadedState));
            // A file stream cannot read past its end: a cut-off state file is refused rather
            // than half applied.
            stream->FailReadsAfter(static_cast<std::int64_t>(loadedState.size()));
            if (controller.setState(stream) != kResultOk) {
                return Fail(err,
                            "the plug-in refused the state in '" + options.loadStatePath + "'");
            }
        }
        // The extra one keeps the first argument above zero when no parameter is set.
        IPtr<ParameterChanges> changes =
            owned(new ParameterChanges(static_cast<int32>(resolved.size()) + 1, 1));
        for (const ResolvedChange& change : resolved) {
            // The controller's copy for getState; the queue for the processing.
            controller.setParamNormalized(change.id, change.normalized);
            changes->AddPoint(change.id, 0, change.normalized);
        }

        // Both files are created now, so that an unwritable folder fails before the render.
        PendingFile stateFile;
        // Create makes just an empty temporary file; the path the user named stays untouched until
        // Commit.
        if (!options.saveStatePath.empty() && !stateFile.Create(options.saveStatePath, error)) {
            return Fail(err, error);
        }
        // Declared outside the branch because Commit comes much later, after the state has been
        // read.
        AudioFileWriter writer;
        if (options.Renders()) {
            if (!writer.Open(options.outputPath, channels, reader.SampleRate(), reader.Format(),
                             error)) {
                return Fail(err, error);
            }
            // When err is redirected to a file or a pipe the bar is disabled, so logs hold
            // messages only.
            ProgressBar progress(err, ProgressBar::IsTerminal(err));
            RenderSettings settings;
            settings.blockSize = options.blockSize;
            settings.use64Bit = options.use64Bit;
            settings.tailSeconds = options.tailSeconds;
            // Only a negative result is a failure; 0 frames is a valid count for an empty input.
            if (RenderThrough(*plugin, reader, writer, settings, changes, progress, error) < 0) {
                return Fail(err, error);
            }
            // A truncated recording still counts as success: with 48000 frames promised and 30000
            // read, those 30000 are rendered, the warning is printed and the exit status stays 0.
            if (reader.FramesRead() < reader.PromisedFrames()) {
                std::fprintf(err,
                             "tidewell-render: warning: '%s' is cut short: its header promises "
                             "%lld frames, it holds %lld (those were rendered)\n",
                             options.inputPath.c_str(),
                             static_cast<long long>(reader.PromisedFrames()),
                             static_cast<long long>(reader.FramesRead()));
            }
        } else if (!FlushParameterChanges(*plugin, channels, options.blockSize, options.use64Bit,
                                          changes, error)) {
            return Fail(err, error);
        }
        // The state is read only after processing has stopped. In a run without audio, the flush
        // above has already delivered the queued values by now.
        plugin->StopProcessing();

        std::vector<std::uint8_t> savedState;
        if (!options.saveStatePath.empty()) {
            IPtr<MemoryStream> stream = owned(new MemoryStream());
            // Collected in memory before either Commit, so that a plug-in that fails here leaves
            // an existing state file as it was.
            if (controller.getState(stream) != kResultOk) {
                return Fail(err, "the plug-in could not save its state");
            }
            savedState = stream->Bytes();
        }
        if (options.Renders()) {
            // The audio is committed first; when that fails, the state file is not committed
            // either.
            if (!writer.Commit(error)) {
                return Fail(err, error);
            }
            if (writer.ClippedSamples() > 0) {
                std::fprintf(err, "tidewell-render: warning: %lld samples were clipped\n",
                             static_cast<long long>(writer.ClippedSamples()));
            }
        }
        if (!options.saveStatePath.empty()) {
            if (!stateFile.Commit(savedState, error)) {
                return Fail(err, error);
            }
            // Printed after the commits, so that out names only files that are in place.
            std::fprintf(out, "Saved state to %s\n", options.saveStatePath.c_str());
        }
        if (options.Renders()) {
            std::fprintf(out, "Wrote %s\n", options.outputPath.c_str());
        }
    }
    return 0;
}

} // namespace tidewell
