/*
 * Works out which plug-in bundle to load from the place the program runs from.
 */
#include "tools/render/DefaultPlugin.h"

#include <climits>
#include <cstdlib>
#include <memory>

namespace tidewell {

std::string DefaultPluginPath(const std::string& programPath, const std::string& buildBundle) {
    const std::string::size_type slash = programPath.rfind('/');
    if (slash == std::string::npos) {
        return buildBundle;
    }
    const std::string folder = programPath.substr(0, slash);
    const std::string binFolder = "/bin";
    // The slash belongs to the comparison, so a folder ending in "/sbin" does not match.
    // "/usr/bin/tidewell-render" gives the prefix "/usr".
    if (folder.size() < binFolder.size() ||
        folder.compare(folder.size() - binFolder.size(), binFolder.size(), binFolder) != 0) {
        return buildBundle;
    }
    const std::string prefix = folder.substr(0, folder.size() - binFolder.size());
    return prefix + "/lib/vst3/Tidewell.vst3";
}

std::string RunningProgramPath() {
    // Given a null buffer, realpath allocates the result with malloc, hence std::free as the
    // deleter.
    std::unique_ptr<char, decltype(&std::free)> resolved(realpath("/proc/self/exe", nullptr),
                                                         &std::free);
    return resolved ? std::string(resolved.get()) : std::string();
}

} // namespace tidewell
