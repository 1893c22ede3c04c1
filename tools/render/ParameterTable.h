#pragma once

#include <string>
#include <vector>

#include "pluginterfaces/vst/ivsteditcontroller.h"

namespace tidewell {

// What the host learns about one parameter from the plug-in's controller.
struct ParameterEntry {
    Steinberg::Vst::ParamID id = 0;
    std::string title;
    std::string units;
    Steinberg::int32 stepCount = 0;
    Steinberg::int32 flags = 0;
    double defaultNormalized = 0.0;
    double minPlain = 0.0; // normalizedParamToPlain of 0
    double maxPlain = 1.0; // normalizedParamToPlain of 1
    double defaultPlain = 0.0;
    std::string defaultText; // the plug-in's display text of the default, may be empty
    // For stepped parameters: every step's plain value with its display text.
    std::vector<std::pair<double, std::string>> stepTexts;
};

// The parameters of a controller, in the controller's order. Main thread.
std::vector<ParameterEntry> ReadParameterTable(Steinberg::Vst::IEditController& controller);

// The entry named key (its exact title, else its title ignoring case), or with the id key
// (decimal or 0x hex). Null and a message when there is none.
const ParameterEntry* FindParameter(const std::vector<ParameterEntry>& table,
                                    const std::string& key, std::string& error);

// Converts a plain value to the normalized value the host sends, through the plug-in, after
// checking it against the range (and, for stepped parameters, the steps). False with a
// message when the value does not fit. Main thread.
bool PlainToNormalized(Steinberg::Vst::IEditController& controller, const ParameterEntry& entry,
                       double plainValue, double& normalized, std::string& error);

// The --list-params text: one block per parameter.
std::string FormatParameterTable(const std::vector<ParameterEntry>& table);

// A plain value as the listing prints it: integers without decimals, others with up to 6.
std::string FormatPlainValue(double value);

} // namespace tidewell
