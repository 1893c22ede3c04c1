#pragma once

#include <string>

namespace tidewell {

class PluginInstance;

// ".vstpreset" files of an instance, written and read by the SDK's preset-file code as hosts
// do: the component state, then the controller state, under the instance's class id.
// Host's main thread; no lock.

// Writes the instance's current state to path. False with a readable message on failure.
bool SavePresetFile(PluginInstance& instance, const std::string& path, std::string& error);

// Loads path into the instance: component state, the same state given to the controller's
// setComponentState, then the controller state. A file that is not a preset, a damaged one
// and one for another class id are refused with a message saying which.
bool LoadPresetFile(PluginInstance& instance, const std::string& path, std::string& error);

} // namespace tidewell
