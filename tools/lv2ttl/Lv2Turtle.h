#pragma once

#include <string>
#include <vector>

namespace tidewell {

class IPlugBase;
struct Lv2PluginClass;

// The bundle's description of the plug-in in each input layout, its ports and its editor, read
// from an instance's parameter records: names, ranges, defaults, units, integer and toggle properties and a scale
// point for every whole value of a stepped parameter. False with a message in error when a
// record cannot be described (a unit label without an LV2 unit, two names with one symbol).
bool WritePluginTurtle(const IPlugBase& plug, const Lv2PluginClass& plugin, std::string& out,
                       std::string& error);

// The factory presets (every preset after the first, which holds the defaults), each as the
// port values selecting it gives; presets receives their URIs, in order.
std::string PresetsTurtle(IPlugBase& plug, const Lv2PluginClass& plugin,
                          std::vector<std::string>& presets);

// The bundle's manifest: the plug-in and its editor, their binary and their description file,
// and each preset with the file that holds it.
std::string ManifestTurtle(const Lv2PluginClass& plugin, const char* descriptionFile,
                           const std::vector<std::string>& presets, const char* presetsFile);

} // namespace tidewell
