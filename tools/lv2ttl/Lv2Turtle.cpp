/*
 * Builds the Turtle texts of an LV2 bundle as strings: the plug-in description, the presets and
 * the manifest. The description appends each layout's ports in turn, with indices taken from
 * Lv2Ports, and then the one editor they share. Presets address ports by symbol, so both texts
 * derive a parameter's symbol from its name through the same helper. PresetsTurtle has to run
 * before ManifestTurtle, which lists the URIs the former collects, and it leaves the instance on
 * the last preset it selected. When the description fails, its output string holds a partial text
 * that the caller must discard.
 */
#include "tools/lv2ttl/Lv2Turtle.h"

#include "lv2/Lv2PluginClass.h"
#include "lv2/Lv2Ports.h"
#include "plugin/IPlugBase.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <set>

namespace tidewell {

namespace {

// Every prefix used in the description must be declared here, or a Turtle parser rejects the file.
// The presets and the manifest are separate files and so declare their own.
constexpr char kPrefixes[] = "@prefix atom: <http://lv2plug.in/ns/ext/atom#> .\n"
                             "@prefix doap: <http://usefulinc.com/ns/doap#> .\n"
                             "@prefix foaf: <http://xmlns.com/foaf/0.1/> .\n"
                             "@prefix lv2: <http://lv2plug.in/ns/lv2core#> .\n"
                             "@prefix opts: <http://lv2plug.in/ns/ext/options#> .\n"
                             "@prefix rdf: <http://www.w3.org/1999/02/22-rdf-syntax-ns#> .\n"
                             "@prefix rdfs: <http://www.w3.org/2000/01/rdf-schema#> .\n"
                             "@prefix rsz: <http://lv2plug.in/ns/ext/resize-port#> .\n"
                             "@prefix state: <http://lv2plug.in/ns/ext/state#> .\n"
                             "@prefix ui: <http://lv2plug.in/ns/extensions/ui#> .\n"
                             "@prefix units: <http://lv2plug.in/ns/extensions/units#> .\n"
                             "@prefix urid: <http://lv2plug.in/ns/ext/urid#> .\n\n";

// A decimal literal (never an integer or exponent form, so every value reads as one type).
std::string Decimal(double value) {
    char text[64];
    std::snprintf(text, sizeof text, "%.9g", value);
    std::string literal(text);
    // "%.9g" prints 48 as "48", which Turtle reads as an integer, so it becomes "48.0"; 0.5
    // already has its point and stays "0.5".
    if (literal.find_first_of(".e") == std::string::npos) {
        literal += ".0";
    }
    return literal;
}

std::string Quoted(const char* text) {
    std::string quoted = "\"";
    for (const char* c = text; *c != '\0'; ++c) {
        // An unescaped quote would end the Turtle string early and a lone backslash would start an
        // escape, so each gets a backslash in front.
        if (*c == '"' || *c == '\\') {
            quoted += '\\';
        }
        quoted += *c;
    }
    return quoted + "\"";
}

// "Master Volume" -> "master_volume": lower-case letters and digits, every other character
// replaced.
std::string Lowered(const char* name, char replacement) {
    std::string lowered;
    for (const char* c = name; *c != '\0'; ++c) {
        // std::isalnum is undefined for negative values, which bytes above 127 have where char is
        // signed. In the default C locale such bytes are not letters, so each one is replaced: a
        // two-byte UTF-8 letter gives two replacements.
        const unsigned char u = static_cast<unsigned char>(*c);
        lowered += std::isalnum(u) ? static_cast<char>(std::tolower(u)) : replacement;
    }
    return lowered;
}

// A port symbol: letters, digits and underscores, not starting with a digit.
std::string Symbol(const char* name) {
    std::string symbol = Lowered(name, '_');
    // "3rd Band" becomes "_3rd_band", and an empty name becomes "_".
    if (symbol.empty() || std::isdigit(static_cast<unsigned char>(symbol[0]))) {
        symbol.insert(0, "_");
    }
    return symbol;
}

// The block ends in a comma, as ParamPort's does, so another port must follow it. DisplayPort ends
// the list with a full stop and therefore has to come last.
void AudioPort(std::string& out, uint32_t index, bool input, const char* symbol, const char* name) {
    out += "    [\n        a lv2:" + std::string(input ? "InputPort" : "OutputPort") +
           " , lv2:AudioPort ;\n        lv2:index " + std::to_string(index) +
           " ;\n        lv2:symbol " + Quoted(symbol) + " ;\n        lv2:name " + Quoted(name) +
           " ;\n    ] ,\n";
}

// Appends one parameter as a control input. On false, error is set and out already holds the start
// of the port, without its closing bracket.
bool ParamPort(std::string& out, uint32_t index, const IParamRecord& record,
               const std::string& symbol, std::string& error) {
    out += "    [\n        a lv2:InputPort , lv2:ControlPort ;\n        lv2:index " +
           std::to_string(index) + " ;\n        lv2:symbol " + Quoted(symbol.c_str()) +
           " ;\n        lv2:name " + Quoted(record.Name()) + " ;\n        lv2:default " +
           Decimal(record.DefaultValue()) + " ;\n        lv2:minimum " + Decimal(record.Min()) +
           " ;\n        lv2:maximum " + Decimal(record.Max()) + " ;\n";
    // The percent sign is the one label with a unit here. An empty label writes no unit, and any
    // other, such as "dB", stops the description instead of dropping the unit silently.
    if (std::strcmp(record.Label(), "%") == 0) {
        out += "        units:unit units:pc ;\n";
    } else if (record.Label()[0] != '\0') {
        error =
            std::string("no LV2 unit for the label '") + record.Label() + "' of " + record.Name();
        return false;
    }
    // Every type except kParamDouble counts as stepped and is declared an integer; a switch is
    // declared toggled as well.
    if (record.Type() != kParamDouble) {
        out += "        lv2:portProperty lv2:integer ;\n";
        if (record.Type() == kParamBool) {
            out += "        lv2:portProperty lv2:toggled ;\n";
        }
        // One point per whole value, named as the plug-in shows it.
        out += "        lv2:scalePoint";
        // A range of 0 to 2 in steps of 1 gives three points, 0.0, 1.0 and 2.0, with a comma
        // before the second and third. The step must be above zero for the loop to end.
        for (double v = record.Min(); v <= record.Max(); v += record.Step()) {
            char text[kParamTextSize];
            record.FormatValue(v, text);
            out += std::string(v > record.Min() ? " ," : "") + " [\n            rdfs:label " +
                   Quoted(text) + " ;\n            rdf:value " + Decimal(v) + "\n        ]";
        }
        out += " ;\n";
    }
    out += "    ] ,\n";
    return true;
}

// The effect's display values for its UI, as atom:Object events; a host that cannot connect an
// atom port may leave it unconnected.
void DisplayPort(std::string& out, uint32_t index, const Lv2DisplayValues& display) {
    // The minimum size tells the host how large an event buffer to provide; it comes from the
    // display value count through Lv2Ports.
    out += "    [\n        a lv2:OutputPort , atom:AtomPort ;\n        lv2:index " +
           std::to_string(index) + " ;\n        lv2:symbol " + Quoted(display.portSymbol) +
           " ;\n        lv2:name " + Quoted(display.portName) +
           " ;\n        atom:bufferType atom:Sequence ;\n        atom:supports atom:Object ;\n"
           "        rsz:minimumSize " +
           std::to_string(Lv2Ports::DisplayBytes(display.count)) +
           " ;\n        lv2:portProperty lv2:connectionOptional ;\n    ] .\n\n";
}

// Each layout's display port, whose events the editor shows.
std::string DisplayNotifications(const Lv2PluginClass& plugin) {
    std::string list;
    for (const Lv2Layout& layout : plugin.layouts) {
        // The comma goes before each entry but the first. Every entry starts with a space because
        // the caller appends the list straight after "ui:portNotification".
        list += std::string(list.empty() ? "" : " ,") + " [\n        ui:plugin <" + layout.uri +
                "> ;\n        lv2:symbol " + Quoted(plugin.display.portSymbol) +
                " ;\n        ui:protocol atom:eventTransfer\n    ]";
    }
    return list;
}

// The plug-in core's packed version as hosts and packages show it: "major.minor.micro". LV2 has
// no major number; its minor and micro versions are the product's.
std::string VersionText(int version) {
    // Each part takes one byte, the major number in bits 16 to 23: 0x010203 gives "1.2.3".
    return std::to_string((version >> 16) & 0xff) + "." + std::to_string((version >> 8) & 0xff) +
           "." + std::to_string(version & 0xff);
}

// The layouts' URIs as a Turtle object list.
std::string EveryLayout(const Lv2PluginClass& plugin) {
    std::string list;
    for (const Lv2Layout& layout : plugin.layouts) {
        list += std::string(list.empty() ? "<" : " , <") + layout.uri + ">";
    }
    return list;
}

// One layout's plug-in: identity, features, and its ports in Lv2Ports order.
bool LayoutTurtle(const IPlugBase& plug, const Lv2PluginClass& plugin, const Lv2Layout& layout,
                  std::string& out, std::string& error) {
    // The indices depend on the layout's input count and the number of parameters, so the same
    // parameter can have different indices in different layouts, while its symbol stays the same.
    const Lv2Ports ports(layout.inputs, plug.NParams());
    const int version = plug.GetVersion();
    out += "<" + std::string(layout.uri) +
           ">\n    a lv2:Plugin , lv2:ReverbPlugin , doap:Project ;\n" + "    doap:name " +
           Quoted((std::string(plug.GetEffectName()) + layout.nameSuffix).c_str()) + " ;\n" +
           "    doap:maintainer [\n        foaf:name " + Quoted(plug.GetMakerName()) +
           " ;\n    ] ;\n" + "    doap:release [\n        doap:revision " +
           Quoted(VersionText(version).c_str()) + " ;\n    ] ;\n" + "    lv2:minorVersion " +
           std::to_string((version >> 8) & 0xff) + " ;\n    lv2:microVersion " +
           std::to_string(version & 0xff) + " ;\n" +
           "    lv2:optionalFeature lv2:hardRTCapable , urid:map ;\n" +
           "    lv2:extensionData state:interface ;\n" + "    ui:ui <" + plugin.uiUri +
           "> ;\n    lv2:port\n";
    // Any input count other than 1 is described as a left and right pair.
    if (layout.inputs == 1) {
        AudioPort(out, ports.AudioIn(0), true, "in", "Input");
    } else {
        AudioPort(out, ports.AudioIn(0), true, "in_l", "Input Left");
        AudioPort(out, ports.AudioIn(1), true, "in_r", "Input Right");
    }
    AudioPort(out, ports.AudioOut(0), false, "out_l", "Output Left");
    AudioPort(out, ports.AudioOut(1), false, "out_r", "Output Right");
    // Symbols taken by the fixed ports, including the input names of both the mono and the stereo
    // form. A parameter called "In" is thus refused in either layout. The set is made anew for
    // each layout, as a symbol has to be unique only within one plug-in.
    std::set<std::string> symbols = {"in",    "in_l",    "in_r",    "out_l",
                                     "out_r", "enabled", "latency", plugin.display.portSymbol};
    for (int i = 0; i < plug.NParams(); ++i) {
        const IParamRecord& record = *plug.GetParam(i);
        const std::string symbol = Symbol(record.Name());
        // Different names can meet in one symbol: "Room Size" and "Room-Size" both give
        // "room_size", and the second is refused because a host could not tell the ports apart.
        if (!symbols.insert(symbol).second) {
            error = "the port symbol '" + symbol + "' of " + record.Name() + " is taken";
            return false;
        }
        if (!ParamPort(out, ports.Param(i), record, symbol, error)) {
            return false;
        }
    }
    // The designation lets a host use this port as its own bypass switch. It starts at 1, so the
    // effect runs unless the host turns it off.
    out += "    [\n        a lv2:InputPort , lv2:ControlPort ;\n        lv2:index " +
           std::to_string(ports.Enabled()) +
           " ;\n        lv2:symbol \"enabled\" ;\n        lv2:name \"Enabled\" ;\n"
           "        lv2:designation lv2:enabled ;\n"
           "        lv2:portProperty lv2:integer , lv2:toggled ;\n"
           "        lv2:default 1 ;\n        lv2:minimum 0 ;\n        lv2:maximum 1 ;\n    ] ,\n";
    // Reports the delay in frames, so that a host can compensate for it.
    out += "    [\n        a lv2:OutputPort , lv2:ControlPort ;\n        lv2:index " +
           std::to_string(ports.Latency()) +
           " ;\n        lv2:symbol \"latency\" ;\n        lv2:name \"Latency\" ;\n"
           "        lv2:designation lv2:latency ;\n"
           "        lv2:portProperty lv2:integer ;\n"
           "        units:unit units:frame ;\n    ] ,\n";
    DisplayPort(out, ports.Display(), plugin.display);
    return true;
}

} // namespace

bool WritePluginTurtle(const IPlugBase& plug, const Lv2PluginClass& plugin, std::string& out,
                       std::string& error) {
    // Assigns, so earlier contents of out are lost; everything after this appends.
    out = kPrefixes;
    for (const Lv2Layout& layout : plugin.layouts) {
        if (!LayoutTurtle(plug, plugin, layout, out, error)) {
            return false;
        }
    }
    // The editor is described once, after the layouts, since all of them point to the same UI URI.
    out += "<" + std::string(plugin.uiUri) + ">\n    a ui:X11UI ;\n" +
           "    lv2:requiredFeature ui:parent , ui:idleInterface ;\n" +
           "    lv2:optionalFeature ui:resize , ui:noUserResize , ui:touch , urid:map , "
           "opts:options ;\n" +
           "    opts:supportedOption ui:scaleFactor ;\n" + "    ui:portNotification" +
           DisplayNotifications(plugin) + " ;\n" +
           "    lv2:extensionData ui:idleInterface , opts:interface .\n";
    return true;
}

std::string PresetsTurtle(IPlugBase& plug, const Lv2PluginClass& plugin,
                          std::vector<std::string>& presets) {
    std::string out = "@prefix lv2: <http://lv2plug.in/ns/lv2core#> .\n"
                      "@prefix pset: <http://lv2plug.in/ns/ext/presets#> .\n"
                      "@prefix rdfs: <http://www.w3.org/2000/01/rdf-schema#> .\n";
    // Selecting a preset loads its values into the parameter records, from which they are read
    // below; this is why the instance is not const.
    for (int p = 1; p < plug.NPresets(); ++p) {
        // A refused preset is left out of both the text and the URI list, so the manifest does not
        // name it either.
        if (!plug.SelectPreset(p)) {
            continue;
        }
        const char* name = plug.GetPresetName(p);
        // The URI builds on the first layout's, so there must be at least one layout. "Deep Hall"
        // ends in "#preset-deep-hall"; preset names must stay distinct after lowering, or two
        // presets would share a URI.
        presets.push_back(std::string(plugin.layouts[0].uri) + "#preset-" + Lowered(name, '-'));
        out += "\n<" + presets.back() + ">\n    a pset:Preset ;\n    lv2:appliesTo " +
               EveryLayout(plugin) + " ;\n    rdfs:label " + Quoted(name) + " ;\n    lv2:port";
        // Only parameters are stored; the enabled port is not part of a preset.
        for (int i = 0; i < plug.NParams(); ++i) {
            const IParamRecord& record = *plug.GetParam(i);
            out += std::string(i > 0 ? " ," : "") + " [\n        lv2:symbol " +
                   Quoted(Symbol(record.Name()).c_str()) + " ;\n        pset:value " +
                   Decimal(record.Value()) + "\n    ]";
        }
        out += " .\n";
    }
    return out;
}

std::string ManifestTurtle(const Lv2PluginClass& plugin, const char* descriptionFile,
                           const std::vector<std::string>& presets, const char* presetsFile) {
    // Hosts read the manifest first to find out what the bundle offers, then follow rdfs:seeAlso
    // for the details, so it holds just types, binaries and links.
    std::string out = "@prefix lv2: <http://lv2plug.in/ns/lv2core#> .\n"
                      "@prefix pset: <http://lv2plug.in/ns/ext/presets#> .\n"
                      "@prefix rdfs: <http://www.w3.org/2000/01/rdf-schema#> .\n"
                      "@prefix ui: <http://lv2plug.in/ns/extensions/ui#> .\n";
    for (const Lv2Layout& layout : plugin.layouts) {
        out += "\n<" + std::string(layout.uri) + ">\n    a lv2:Plugin ;\n    lv2:binary <" +
               plugin.binary + "> ;\n    rdfs:seeAlso <" + descriptionFile + "> .\n";
    }
    out += "\n<" + std::string(plugin.uiUri) + ">\n    a ui:X11UI ;\n    ui:binary <" +
           plugin.binary + "> ;\n    rdfs:seeAlso <" + descriptionFile + "> .\n";
    // These are the URIs PresetsTurtle collected. They must match the subjects in the presets file
    // exactly, or a host would find no values behind the link.
    for (const std::string& preset : presets) {
        out += "\n<" + preset + ">\n    a pset:Preset ;\n    lv2:appliesTo " + EveryLayout(plugin) +
               " ;\n    rdfs:seeAlso <" + presetsFile + "> .\n";
    }
    return out;
}

} // namespace tidewell
