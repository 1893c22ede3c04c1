#pragma once

#include <string>

namespace tidewell {

// The bundle tidewell-render loads when no --plugin is given. A program installed in a
// prefix's bin folder (as the packages install it) loads the bundle installed beside it,
// <prefix>/lib/vst3/Tidewell.vst3; a program anywhere else belongs to a build and loads that
// build's bundle. Any thread.
std::string DefaultPluginPath(const std::string& programPath, const std::string& buildBundle);

// The running program's own path with links resolved, empty when the system does not tell it.
// Any thread.
std::string RunningProgramPath();

} // namespace tidewell
