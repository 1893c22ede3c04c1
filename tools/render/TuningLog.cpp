/*
 * Gathers tuning rows by watching each channel's count of analyses. AfterProcess reads the display
 * values into a member buffer, and Take decodes them into a snapshot and compares the counts with
 * those it saw last. A channel whose count is unchanged adds nothing, so the text grows by at most
 * one row per channel on each call.
 */
#include "tools/render/TuningLog.h"

#include "tools/render/TuningCsv.h"
#include "tools/vst3host/PluginInstance.h"

namespace tidewell {

TuningLog::TuningLog(double sampleRate) : sampleRate(sampleRate), text(TuningCsvHeader()) {}

bool TuningLog::Take(const double* shown, int count, std::string& error) {
    if (!DecodeTuning(shown, count, snapshot)) {
        error = "the plug-in shows no tuning this tool can read";
        return false;
    }
    for (int ch = 0; ch < TuningSnapshot::kChannels; ++ch) {
        const ChannelTuning& channel = snapshot.channels[ch];
        if (channel.analyses == analysesSeen[ch]) {
            continue;
        }
        // A count that goes from 3 to 5 stops here, since 5 is not 3 + 1. Rows added before the
        // failure stay in the text.
        if (channel.analyses != analysesSeen[ch] + 1) {
            error = "channel " + std::to_string(ch) + " was analysed " +
                    std::to_string(channel.analyses - analysesSeen[ch]) +
                    " times in one process call; only the newest analysis can be written";
            return false;
        }
        analysesSeen[ch] = channel.analyses;
        text += TuningCsvRow(channel, ch, snapshot.secondBankRuns, sampleRate);
    }
    return true;
}

bool TuningLog::AfterProcess(PluginInstance& plugin, std::string& error) {
    return Take(values, plugin.ReadDisplayValues(values, kTuningValueCount), error);
}

} // namespace tidewell
