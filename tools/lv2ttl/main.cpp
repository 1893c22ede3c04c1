// Writes the LV2 bundle's manifest.ttl, Tidewell.ttl and presets.ttl into a folder, from the
// parameter records and presets of a freshly made Tidewell.
#include "lv2/Lv2PluginClass.h"
#include "plugin/IPlugBase.h"
#include "tools/cli/CommandLine.h"
#include "tools/lv2ttl/Lv2Turtle.h"

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

// Writes text as the whole content of path, replacing an existing file. Binary mode keeps the line
// ends as they are on every platform.
bool WriteFile(const std::string& path, const std::string& text) {
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) {
        std::fprintf(stderr, "tidewell-lv2-ttl: cannot write %s\n", path.c_str());
        return false;
    }
    const bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
    // Buffered data may reach the disk only in fclose, so its result counts too. It stands first
    // in the condition so that the file is closed even after a short write.
    return std::fclose(file) == 0 && written;
}

} // namespace

int main(int argc, char** argv) {
    using namespace tidewell;
    const CommandLine line = ParseCommandLine(argc, argv, 1, 1);
    if (line.outcome != CommandLine::Outcome::kRun) {
        return ReportCommandLine(line, "tidewell-lv2-ttl", "BUNDLE_FOLDER");
    }
    const Lv2PluginClass& plugin = ProductLv2Class();
    std::unique_ptr<IPlugBase> plug(plugin.create());
    if (!plug) {
        std::fprintf(stderr, "tidewell-lv2-ttl: the effect could not be made\n");
        return 1;
    }
    std::string description;
    std::string error;
    // Runs before any file is opened, so a parameter that cannot be described leaves the folder
    // untouched.
    if (!WritePluginTurtle(*plug, plugin, description, error)) {
        std::fprintf(stderr, "tidewell-lv2-ttl: %s\n", error.c_str());
        return 1;
    }
    std::vector<std::string> presetUris;
    // Fills presetUris, which the manifest needs below.
    const std::string presets = PresetsTurtle(*plug, plugin, presetUris);
    const std::string folder = line.operands[0];
    // The manifest links to both files by these names, so the same constants serve for writing and
    // linking.
    const char* descriptionFile = "Tidewell.ttl";
    const char* presetsFile = "presets.ttl";
    // Stops at the first failure. The manifest comes last, so it is written only once the
    // description and presets it links to are in place.
    const bool written =
        WriteFile(folder + "/" + descriptionFile, description) &&
        WriteFile(folder + "/" + presetsFile, presets) &&
        WriteFile(folder + "/manifest.ttl",
                  ManifestTurtle(plugin, descriptionFile, presetUris, presetsFile));
    return written ? 0 : 1;
}
