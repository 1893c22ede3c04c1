/*
 * Reads a VST 3 controller's parameters into a table, then serves lookups, value conversion and a
 * text listing from it. ReadParameterTable asks the controller for the plain values at both ends,
 * at the default and, for small step counts, at each step. FindParameter turns a key into an entry
 * of that table, and PlainToNormalized checks a plain value against the entry before the
 * controller converts it. FormatParameterTable works from the table alone, so it shows what was
 * read then, not the controller's present state.
 */
#include "tools/render/ParameterTable.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "tools/vst3host/Utf16Text.h"

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace tidewell {

namespace {

// Grows with the range once that is wider than 1: PlainToNormalized multiplies the two, so a range
// of 0 to 20000 allows an error of 0.00002.
constexpr double kStepTolerance = 1e-9;

std::string Lowered(const std::string& text) {
    std::string out = text;
    for (char& c : out) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return out;
}

bool ParseId(const std::string& key, ParamID& id) {
    if (key.empty()) {
        return false;
    }
    const bool hex = key.size() > 2 && key[0] == '0' && (key[1] == 'x' || key[1] == 'X');
    const size_t first = hex ? 2 : 0;
    for (size_t i = first; i < key.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(key[i]);
        if (hex ? !std::isxdigit(c) : !std::isdigit(c)) {
            return false;
        }
    }
    // Ten decimal digits cannot overflow the 64-bit value, so the range test below sees the true
    // number: 4294967296 passes here and fails there. Leading zeros count towards the limit.
    if (key.size() - first > (hex ? 8u : 10u)) {
        return false;
    }
    const unsigned long long value = std::strtoull(key.c_str() + first, nullptr, hex ? 16 : 10);
    if (value > 0xFFFFFFFFull) {
        return false;
    }
    id = static_cast<ParamID>(value);
    return true;
}

std::string DisplayText(IEditController& controller, ParamID id, double normalized) {
    String128 text{};
    if (controller.getParamStringByValue(id, normalized, text) != kResultOk) {
        return std::string();
    }
    return Utf16ToUtf8(text);
}

// Both forms can be given back as a key that ParseId accepts: 65535 prints as 65535, and 65536 as
// 0x00010000.
std::string FormatId(ParamID id) {
    char text[32];
    // Four-character codes read better in hex; small ids in decimal.
    if (id >= 0x10000) {
        std::snprintf(text, sizeof(text), "0x%08x", static_cast<unsigned>(id));
    } else {
        std::snprintf(text, sizeof(text), "%u", static_cast<unsigned>(id));
    }
    return text;
}

std::string FlagTexts(int32 flags) {
    std::string out;
    auto add = [&out](const char* text) { out += out.empty() ? text : std::string(", ") + text; };
    if (flags & ParameterInfo::kCanAutomate) {
        add("automatable");
    }
    if (flags & ParameterInfo::kIsReadOnly) {
        add("read-only");
    }
    if (flags & ParameterInfo::kIsList) {
        add("list");
    }
    if (flags & ParameterInfo::kIsProgramChange) {
        add("program change");
    }
    if (flags & ParameterInfo::kIsBypass) {
        add("bypass");
    }
    if (flags & ParameterInfo::kIsHidden) {
        add("hidden");
    }
    return out;
}

} // namespace

// Below 1e15 a double holds whole numbers exactly, so %.0f prints true digits. Otherwise six
// significant digits apply: 1234.5678 gives 1234.57. Infinities and NaN take that branch too.
std::string FormatPlainValue(double value) {
    char text[64];
    if (std::isfinite(value) && value == std::trunc(value) && std::fabs(value) < 1e15) {
        std::snprintf(text, sizeof(text), "%.0f", value);
    } else {
        std::snprintf(text, sizeof(text), "%.6g", value);
    }
    return text;
}

std::vector<ParameterEntry> ReadParameterTable(IEditController& controller) {
    std::vector<ParameterEntry> table;
    const int32 count = controller.getParameterCount();
    for (int32 i = 0; i < count; ++i) {
        ParameterInfo info{};
        if (controller.getParameterInfo(i, info) != kResultOk) {
            // A parameter the controller fails to describe is left out, so a position in the table
            // need not equal the controller's index.
            continue;
        }
        ParameterEntry entry;
        entry.id = info.id;
        entry.title = Utf16ToUtf8(info.title);
        entry.units = Utf16ToUtf8(info.units);
        entry.stepCount = info.stepCount;
        entry.flags = info.flags;
        entry.defaultNormalized = info.defaultNormalizedValue;
        entry.minPlain = controller.normalizedParamToPlain(info.id, 0.0);
        entry.maxPlain = controller.normalizedParamToPlain(info.id, 1.0);
        entry.defaultPlain =
            controller.normalizedParamToPlain(info.id, info.defaultNormalizedValue);
        entry.defaultText = DisplayText(controller, info.id, info.defaultNormalizedValue);
        // A stepCount of 3 means four values, at 0, 1/3, 2/3 and 1. Above 128 steps the list stays
        // empty, and PlainToNormalized then checks the range alone.
        if (info.stepCount > 0 && info.stepCount <= 128) {
            for (int32 step = 0; step <= info.stepCount; ++step) {
                const double normalized = static_cast<double>(step) / info.stepCount;
                entry.stepTexts.emplace_back(controller.normalizedParamToPlain(info.id, normalized),
                                             DisplayText(controller, info.id, normalized));
            }
        }
        table.push_back(entry);
    }
    return table;
}

// Titles come before ids, so a parameter titled "7" wins over one with the id 7. Where titles
// repeat, the first in the table is found and the others can be named by id. The result points
// into table and holds only while that vector is not changed.
const ParameterEntry* FindParameter(const std::vector<ParameterEntry>& table,
                                    const std::string& key, std::string& error) {
    for (const ParameterEntry& entry : table) {
        if (entry.title == key) {
            return &entry;
        }
    }
    const std::string lowered = Lowered(key);
    for (const ParameterEntry& entry : table) {
        if (Lowered(entry.title) == lowered) {
            return &entry;
        }
    }
    ParamID id = 0;
    if (ParseId(key, id)) {
        for (const ParameterEntry& entry : table) {
            if (entry.id == id) {
                return &entry;
            }
        }
    }
    error = "unknown parameter '" + key + "' (--list-params shows the names and ids)";
    return nullptr;
}

bool PlainToNormalized(IEditController& controller, const ParameterEntry& entry, double plainValue,
                       double& normalized, std::string& error) {
    // A plug-in may map 0 to the larger plain value, so the ends are put in order before
    // comparing.
    const double low = std::fmin(entry.minPlain, entry.maxPlain);
    const double high = std::fmax(entry.minPlain, entry.maxPlain);
    const std::string range = FormatPlainValue(low) + " to " + FormatPlainValue(high);
    if (entry.flags & ParameterInfo::kIsReadOnly) {
        error = "parameter '" + entry.title + "' is read-only";
        return false;
    }
    const double slack = kStepTolerance * std::fmax(1.0, high - low);
    // Written as a negated test so that NaN, which fails both comparisons, is refused as out of
    // range.
    if (!(plainValue >= low - slack && plainValue <= high + slack)) {
        error = "the value " + FormatPlainValue(plainValue) + " is out of range for '" +
                entry.title + "' (" + range + (entry.units.empty() ? "" : " " + entry.units) + ")";
        return false;
    }
    // With steps at 0, 1, 2 and 3, a value of 2 passes and 1.5 is refused rather than rounded.
    if (!entry.stepTexts.empty()) {
        bool onStep = false;
        for (const auto& step : entry.stepTexts) {
            onStep = onStep || std::fabs(step.first - plainValue) <= slack;
        }
        if (!onStep) {
            error = "'" + entry.title + "' takes only its steps (" + range + " in " +
                    std::to_string(entry.stepCount) + " steps), not " +
                    FormatPlainValue(plainValue);
            return false;
        }
    }
    const double value = controller.plainParamToNormalized(entry.id, plainValue);
    // Has to come before the clamp: fmax(0.0, NaN) gives 0.0, which would pass a failed conversion
    // off as the minimum.
    if (!std::isfinite(value)) {
        error = "the plug-in gave no normalized value for " + FormatPlainValue(plainValue) +
                " of '" + entry.title + "'";
        return false;
    }
    // A value accepted through the slack can convert to slightly below 0 or above 1.
    normalized = std::fmin(1.0, std::fmax(0.0, value));
    return true;
}

std::string FormatParameterTable(const std::vector<ParameterEntry>& table) {
    std::string out;
    for (const ParameterEntry& entry : table) {
        out += "\"" + entry.title + "\"  id " + FormatId(entry.id) + "\n";
        out += "    range " + FormatPlainValue(entry.minPlain) + " to " +
               FormatPlainValue(entry.maxPlain);
        if (!entry.units.empty()) {
            out += " " + entry.units;
        }
        if (entry.stepCount > 0) {
            out += ", " + std::to_string(entry.stepCount) + " steps";
        }
        out += "\n    default " + FormatPlainValue(entry.defaultPlain);
        if (!entry.defaultText.empty()) {
            out += " (shown as \"" + entry.defaultText + "\")";
        }
        out += "\n";
        if (!entry.stepTexts.empty()) {
            out += "    values";
            for (const auto& step : entry.stepTexts) {
                out += " " + FormatPlainValue(step.first);
                if (!step.second.empty()) {
                    out += "=\"" + step.second + "\"";
                }
            }
            out += "\n";
        }
        const std::string flags = FlagTexts(entry.flags);
        if (!flags.empty()) {
            out += "    " + flags + "\n";
        }
    }
    return out;
}

} // namespace tidewell
