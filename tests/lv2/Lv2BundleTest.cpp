// The built LV2 bundle hosted through lilv: the same output as the VST3 module for the same
// input and values, its state through lilv's state functions, and the rates it refuses.
#include <gtest/gtest.h>

#include "pluginterfaces/vst/ivstunits.h"
#include "tests/lv2/Lv2TestHost.h"
#include "tools/vst3host/HostApplication.h"
#include "tools/vst3host/MemoryStream.h"
#include "tools/vst3host/ParameterChanges.h"
#include "tools/vst3host/PluginInstance.h"
#include "tools/vst3host/ProcessBuffers.h"
#include "tools/vst3host/Vst3Module.h"
#include "vst3/Vst3Ids.h"

#include <lv2/presets/presets.h>
#include <lv2/state/state.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <vector>

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace tidewell {

namespace {

// A plain value for a parameter (by its VST3 title), sent before a block.
struct Change {
    // Counted from 0; a number not below RenderCase::blocks matches no block, so the change is not
    // sent.
    int block;
    const char* name;
    // Written to the LV2 port as it stands, but normalized by the controller before it goes to the
    // VST3 module.
    float plain;
};

// A bypass switch before a block: true turns bypass on.
struct BypassChange {
    int block;
    bool bypassed;
};

// One input signal and its timed changes, rendered by both formats. Tests that only need a running
// VST3 instance set blocks to 0 and use just the rate, block size and input count.
struct RenderCase {
    double sampleRate;
    int blockSize;
    int blocks;
    std::vector<Change> changes;
    std::vector<BypassChange> bypass;
    int inputs = 2; // 1: the mono-in plug-in, beside the VST3 module's mono-in layout
};

// Chords of sines with a little noise, different on each channel.
float InputSample(int channel, long frame, double sampleRate) {
    // The signal depends on nothing but channel, frame and rate, so both plug-ins can be fed from
    // one call and a failing frame can be reproduced. The three sines sum to at most 2.0, which
    // the scaling below brings to 0.4, and the noise adds at most 0.01.
    const double t = static_cast<double>(frame) / sampleRate;
    const double chord = std::sin(2.0 * M_PI * 220.0 * t) +
                         0.6 * std::sin(2.0 * M_PI * 277.18 * t) +
                         0.4 * std::sin(2.0 * M_PI * (channel == 0 ? 329.63 : 415.3) * t);
    // Multiplying by a large odd constant and keeping the low 32 bits scatters neighbouring
    // frames. Dropping 8 bits leaves 24, so the division by 2^24 gives a value in [0, 1), which is
    // then centred on zero. Frame 0 of channel 0 hashes to 0 and so gets noise of -0.01.
    const std::uint32_t hash = static_cast<std::uint32_t>(frame * 2654435761u + channel * 97u);
    return static_cast<float>(0.2 * chord + 0.02 * ((hash >> 8) / 16777216.0 - 0.5));
}

// A VST3 text of ASCII characters as 8-bit text.
std::string Narrow(const TChar* text) {
    std::string narrow;
    for (int k = 0; text[k] != 0; ++k) {
        narrow += static_cast<char>(text[k]);
    }
    return narrow;
}

// GoogleTest builds a new fixture for each test, so no test sees values another one set. The
// plug-in instances are locals of the tests and go away before the module and the worlds they came
// from. Among the members, host is declared ahead of vst3 and is therefore destroyed after it.
class Lv2Bundle : public ::testing::Test {
protected:
    Lv2Bundle() : lv2(TIDEWELL_TEST_LV2_BUNDLE, TIDEWELL_TEST_LV2_URI) {}

    // A fatal failure here keeps the test body from running, so the tests can use vst3 and the
    // stereo plug-in without checking again. The mono world is not checked here; whoever uses it
    // does that.
    void SetUp() override {
        ASSERT_NE(lv2.Plugin(), nullptr) << "the bundle does not describe " TIDEWELL_TEST_LV2_URI;
        std::string error;
        vst3 = Vst3Module::Load(TIDEWELL_TEST_BUNDLE, error);
        ASSERT_TRUE(vst3) << error;
    }

    // Returns null after recording a failure, so callers must stop on a null result. ASSERT macros
    // need a function returning void, hence the EXPECT and ADD_FAILURE here.
    std::unique_ptr<PluginInstance> Vst3Instance(const RenderCase& c) {
        std::string error;
        std::unique_ptr<PluginInstance> plugin = PluginInstance::Create(*vst3, &host, error);
        EXPECT_TRUE(plugin) << error;
        if (plugin &&
            !plugin->StartProcessing(
                c.inputs, 2, MakeProcessSetup(c.sampleRate, c.blockSize, kSample32), error)) {
            ADD_FAILURE() << error;
            return nullptr;
        }
        return plugin;
    }

    // The VST3 id of the parameter with this title.
    ParamID Vst3Id(PluginInstance& plugin, const char* name) {
        IEditController* controller = plugin.Controller();
        for (int32 i = 0; i < controller->getParameterCount(); ++i) {
            ParameterInfo info{};
            controller->getParameterInfo(i, info);
            if (Narrow(info.title) == name) {
                return info.id;
            }
        }
        ADD_FAILURE() << "no VST3 parameter " << name;
        return kNoParamId;
    }

    // Both formats render the case; each output frame is compared bit for bit.
    void ExpectSameRender(const RenderCase& c) {
        std::unique_ptr<PluginInstance> vst = Vst3Instance(c);
        ASSERT_TRUE(vst);
        // LV2 has a separate plug-in for mono input, while the VST3 module is the same one started
        // with a different input count.
        Lv2TestWorld& world = c.inputs == 1 ? lv2Mono : lv2;
        ASSERT_NE(world.Plugin(), nullptr);
        Lv2TestInstance lv(world, c.sampleRate, c.blockSize);
        ASSERT_NE(lv.Instance(), nullptr);
        ProcessBuffers buffers(c.inputs, 2, c.blockSize, kSample32);
        ParameterChanges changes;
        const int enabled = world.PortNamed("Enabled");
        // The right input is looked up for the mono plug-in too, but its index is not used there,
        // since the channel loop below stops at c.inputs.
        const int in[2] = {world.PortNamed(c.inputs == 1 ? "Input" : "Input Left"),
                           world.PortNamed("Input Right")};
        const int out[2] = {world.PortNamed("Output Left"), world.PortNamed("Output Right")};
        ASSERT_GE(enabled, 0);
        ASSERT_GE(in[0], 0);
        ASSERT_TRUE(out[0] >= 0 && out[1] >= 0);
        // Runs on across blocks, so the sines continue without a break at block borders.
        long frame = 0;
        for (int b = 0; b < c.blocks; ++b) {
            // VST3 changes are events for one block, so the list is emptied each time. An LV2
            // control port holds its value until it is written again and needs no such step.
            changes.Clear();
            for (const Change& change : c.changes) {
                if (change.block != b) {
                    continue;
                }
                const int port = world.PortNamed(change.name);
                ASSERT_GE(port, 0) << change.name;
                lv.Control(port) = change.plain;
                const ParamID id = Vst3Id(*vst, change.name);
                // Offset 0 puts the change on the block's first frame. An LV2 control port has one
                // value for the whole run, so a later offset would make the two renders differ
                // within the block.
                changes.AddPoint(id, 0,
                                 vst->Controller()->plainParamToNormalized(id, change.plain));
            }
            for (const BypassChange& change : c.bypass) {
                if (change.block == b) {
                    // The two switches have opposite senses: bypassed is 0 on the LV2 Enabled port
                    // and 1 on the VST3 bypass parameter.
                    lv.Control(enabled) = change.bypassed ? 0.0f : 1.0f;
                    changes.AddPoint(kBypassParamId, 0, change.bypassed ? 1.0 : 0.0);
                }
            }
            for (int i = 0; i < c.blockSize; ++i, ++frame) {
                for (int ch = 0; ch < c.inputs; ++ch) {
                    const float x = InputSample(ch, frame, c.sampleRate);
                    buffers.Input32(ch)[i] = x;
                    lv.Audio(in[ch])[i] = x;
                }
            }
            // The VST3 input and output live in buffers, the LV2 ones in the instance's own ports,
            // so neither call can overwrite what the other is compared by.
            ASSERT_EQ(vst->Processor()->process(buffers.Prepare(c.blockSize, &changes)), kResultOk);
            lv.Run(c.blockSize);
            for (int ch = 0; ch < 2; ++ch) {
                const float* fromLv2 = lv.Audio(out[ch]);
                const float* fromVst3 = buffers.Output32(ch);
                for (int i = 0; i < c.blockSize; ++i) {
                    // The first mismatch ends the case. The first case alone compares 300 blocks
                    // of 512 frames on two channels, 307200 values, and an early divergence could
                    // otherwise report nearly all of them.
                    ASSERT_EQ(fromLv2[i], fromVst3[i])
                        << "block " << b << ", frame " << i << ", channel " << ch;
                }
            }
        }
    }

    HostApplication host;
    std::unique_ptr<Vst3Module> vst3;
    Lv2TestWorld lv2;
    Lv2TestWorld lv2Mono{TIDEWELL_TEST_LV2_BUNDLE, TIDEWELL_TEST_LV2_MONO_URI};
};

TEST_F(Lv2Bundle, RendersTheSameFloatsAsTheVst3ModuleForTheSameInputAndValues) {
    // Changes are placed by block, so their time depends on the case. In the first one, block 40
    // starts at frame 20480, about 0.43 s in, and the bypass from block 260 to 270 lasts 5120
    // frames, about 107 ms. The gaps let the output run on after a change before the next one
    // arrives.
    const RenderCase cases[] = {
        // The defaults, then every parameter moved (stepped ones to whole values), then
        // bypassed and back: the decimated and the plain wet path.
        {48000.0,
         512,
         300,
         {{40, "Mix", 60.0f},
          {40, "Reverb Pitch", 3.0f},
          {80, "Master Volume", 77.5f},
          {80, "Reverb Depth", 91.0f},
          {120, "Reverb Time", 2.0f},
          {120, "Stereo Width", 12.5f},
          {160, "Reverb Volume", 180.25f},
          {200, "Stereo Switch", 0.0f},
          {240, "Stereo Switch", 1.0f}},
         {{260, true}, {270, false}}},
        {96000.0,
         256,
         400,
         {{100, "Reverb Pitch", 0.0f}, {100, "Reverb Time", 4.0f}, {200, "Mix", 100.0f}},
         {}},
        // Values between the steps and outside the range, limited and stepped alike.
        {44100.0,
         300,
         200,
         {{20, "Reverb Pitch", 2.6f}, {20, "Mix", 140.0f}, {60, "Reverb Depth", 3.0f}},
         {}},
        // Mono in: both channels process the one input; bypassed, it reaches both outputs.
        {48000.0,
         512,
         200,
         {{30, "Stereo Width", 45.0f}, {60, "Reverb Time", 1.0f}, {90, "Stereo Switch", 0.0f}},
         {{120, true}, {130, false}},
         1},
    };
    // The trace names the case in any failure inside the helper, whose own messages give only
    // block, frame and channel.
    for (const RenderCase& c : cases) {
        SCOPED_TRACE("rate " + std::to_string(c.sampleRate) + ", inputs " +
                     std::to_string(c.inputs));
        ExpectSameRender(c);
    }
}

// The bundle's description comes from the parameter records: every VST3 parameter of the
// effect is a control port of the same name, range, default, steps and texts.
TEST_F(Lv2Bundle, DescribesEveryParameterAsTheVst3ModuleShowsIt) {
    // With no blocks to render, this only opens an instance whose controller can be asked.
    const RenderCase setup = {48000.0, 64, 0, {}, {}};
    std::unique_ptr<PluginInstance> vst = Vst3Instance(setup);
    ASSERT_TRUE(vst);
    IEditController* controller = vst->Controller();
    const LilvPlugin* plugin = lv2.Plugin();
    LilvNode* integer = lilv_new_uri(lv2.World(), LV2_CORE__integer);
    LilvNode* toggled = lilv_new_uri(lv2.World(), LV2_CORE__toggled);
    int described = 0;
    for (int32 i = 0; i < controller->getParameterCount(); ++i) {
        ParameterInfo info{};
        controller->getParameterInfo(i, info);
        // These two have no control port of the same name to compare. Bypass appears in LV2 as the
        // Enabled port with the opposite sense, and the programs appear as presets, which the next
        // test covers.
        if (info.id == kBypassParamId || info.id == kPresetParamId) {
            continue;
        }
        const std::string name = Narrow(info.title);
        SCOPED_TRACE(name);
        const int index = lv2.PortNamed(name.c_str());
        ASSERT_GE(index, 0);
        const LilvPort* port = lilv_plugin_get_port_by_index(plugin, static_cast<uint32_t>(index));
        LilvNode* def = nullptr;
        LilvNode* min = nullptr;
        LilvNode* max = nullptr;
        lilv_port_get_range(plugin, port, &def, &min, &max);
        ASSERT_TRUE(def != nullptr && min != nullptr && max != nullptr);
        // Normalized 0 and 1 are the ends of the plain range. The port's float is widened to
        // double for these comparisons, so a limit or default must be exactly representable as a
        // float: 12.5 would pass, 0.1 would not.
        EXPECT_EQ(lilv_node_as_float(min), controller->normalizedParamToPlain(info.id, 0.0));
        EXPECT_EQ(lilv_node_as_float(max), controller->normalizedParamToPlain(info.id, 1.0));
        EXPECT_EQ(lilv_node_as_float(def),
                  controller->normalizedParamToPlain(info.id, info.defaultNormalizedValue));
        lilv_node_free(def);
        lilv_node_free(min);
        lilv_node_free(max);
        // A stepCount of 0 means continuous and 1 means an on/off switch, so a switch must carry
        // both the integer and the toggled property.
        EXPECT_EQ(lilv_port_has_property(plugin, port, integer), info.stepCount > 0);
        EXPECT_EQ(lilv_port_has_property(plugin, port, toggled), info.stepCount == 1);
        // A scale point for each step, named as the VST3 module names that value.
        LilvScalePoints* points = lilv_port_get_scale_points(plugin, port);
        // A parameter with n steps has n + 1 values: a switch needs two scale points, one with
        // four steps needs five. A continuous parameter must have none, and a null collection
        // counts as none.
        EXPECT_EQ(points != nullptr ? static_cast<int32>(lilv_scale_points_size(points)) : 0,
                  info.stepCount > 0 ? info.stepCount + 1 : 0);
        // Each point is looked up by its own value, so the order in which lilv returns them does
        // not matter.
        LILV_FOREACH(scale_points, p, points) {
            const LilvScalePoint* point = lilv_scale_points_get(points, p);
            const double plain = lilv_node_as_float(lilv_scale_point_get_value(point));
            String128 text = {};
            // The controller formats normalized values only, so the point's plain value is
            // converted first.
            controller->getParamStringByValue(
                info.id, controller->plainParamToNormalized(info.id, plain), text);
            EXPECT_EQ(Narrow(text), lilv_node_as_string(lilv_scale_point_get_label(point)))
                << plain;
        }
        lilv_scale_points_free(points);
        ++described;
    }
    lilv_node_free(integer);
    lilv_node_free(toggled);
    // Guards against the loop passing because it found too few parameters to check. A parameter
    // added to the effect needs this number raised, and also the id loop in the preset test below.
    EXPECT_EQ(described, 8);
}

// Every VST3 program after the defaults is an LV2 preset of the same name, whose port values are
// the values selecting the program gives.
TEST_F(Lv2Bundle, FactoryPresetsAreTheVst3ModulesPrograms) {
    const RenderCase setup = {48000.0, 64, 0, {}, {}};
    std::unique_ptr<PluginInstance> vst = Vst3Instance(setup);
    ASSERT_TRUE(vst);
    // Asks the controller for its program list interface; the pointer is null if the controller
    // does not implement it.
    FUnknownPtr<IUnitInfo> units(vst->Controller());
    ASSERT_TRUE(units);
    ProgramListInfo list{};
    ASSERT_EQ(units->getProgramListInfo(0, list), kResultOk);

    LilvNode* presetClass = lilv_new_uri(lv2.World(), LV2_PRESETS__Preset);
    LilvNodes* presets = lilv_plugin_get_related(lv2.Plugin(), presetClass);
    lilv_node_free(presetClass);
    ASSERT_NE(presets, nullptr);
    // Program 0 holds the defaults and has no preset, which is also why the search below starts at
    // 1.
    EXPECT_EQ(static_cast<int32>(lilv_nodes_size(presets)), list.programCount - 1);
    int matched = 0;
    LILV_FOREACH(nodes, i, presets) {
        const LilvNode* preset = lilv_nodes_get(presets, i);
        // The related nodes are only the presets' URIs. Their labels and port values must be
        // loaded into the world before a state can be built from them.
        lilv_world_load_resource(lv2.World(), preset);
        LilvState* state = lilv_state_new_from_world(lv2.World(), lv2.Map(), preset);
        ASSERT_NE(state, nullptr);
        // Copied into a string because the state that owns the label is freed before the label is
        // compared.
        const std::string label = lilv_state_get_label(state);
        SCOPED_TRACE(label);
        // A new instance for each preset, so a port that a preset leaves out cannot pass with a
        // value left by the one before.
        Lv2TestInstance ports(lv2, 48000.0, 64);
        // lilv hands each stored port value to SetPortValue, with ports as its user data.
        lilv_state_restore(state, ports.Instance(), Lv2TestInstance::SetPortValue, &ports, 0,
                           nullptr);
        lilv_state_free(state);
        // Presets come in no promised order, so each is paired with its program by name. One
        // without a partner leaves matched too low for the final check.
        for (int32 program = 1; program < list.programCount; ++program) {
            String128 name = {};
            units->getProgramName(list.id, program, name);
            if (Narrow(name) != label) {
                continue;
            }
            ParameterChanges changes;
            changes.AddPoint(kPresetParamId, 0,
                             static_cast<double>(program) / (list.programCount - 1));
            ProcessBuffers buffers(2, 2, 64, kSample32);
            // The selection reaches the plug-in through this block, so it must run before the
            // controller is asked for the resulting values.
            ASSERT_EQ(vst->Processor()->process(buffers.Prepare(64, &changes)), kResultOk);
            for (ParamID id = 0; id < 8; ++id) {
                ParameterInfo info{};
                // The ids 0 to 7 are expected at indexes 2 to 9, so id 3 is read from index 5. The
                // assertion below stops the test if that order changes, before a title could be
                // paired with another parameter's value.
                vst->Controller()->getParameterInfo(static_cast<int32>(id) + 2, info);
                ASSERT_EQ(info.id, id);
                const double plain = vst->Controller()->normalizedParamToPlain(
                    id, vst->Controller()->getParamNormalized(id));
                EXPECT_EQ(ports.Control(lv2.PortNamed(Narrow(info.title).c_str())),
                          static_cast<float>(plain))
                    << Narrow(info.title);
            }
            ++matched;
        }
    }
    lilv_nodes_free(presets);
    EXPECT_EQ(matched, list.programCount - 1);
}

// Both plug-ins carry the version the VST3 factory reports: as the release's revision, and as
// LV2's minor and micro versions (LV2 has no major number).
TEST_F(Lv2Bundle, BothPluginsCarryTheVersionTheVst3FactoryReports) {
    FUnknownPtr<IPluginFactory2> factory(vst3->Factory());
    ASSERT_TRUE(factory);
    PClassInfo2 info{};
    ASSERT_EQ(factory->getClassInfo2(0, &info), kResultOk);
    const std::string version = info.version;
    // "1.4.2" gives "4.2". Without a dot, find returns npos, which wraps to 0 when 1 is added, so
    // the whole text is kept.
    const std::string minorMicro = version.substr(version.find('.') + 1);

    // Nodes belong to the world that made them, so each pass creates its own set.
    for (Lv2TestWorld* world : {&lv2, &lv2Mono}) {
        ASSERT_NE(world->Plugin(), nullptr);
        LilvWorld* w = world->World();
        const LilvNode* uri = lilv_plugin_get_uri(world->Plugin());
        SCOPED_TRACE(lilv_node_as_uri(uri));
        LilvNode* release = lilv_new_uri(w, "http://usefulinc.com/ns/doap#release");
        LilvNode* revision = lilv_new_uri(w, "http://usefulinc.com/ns/doap#revision");
        LilvNode* minor = lilv_new_uri(w, LV2_CORE__minorVersion);
        LilvNode* micro = lilv_new_uri(w, LV2_CORE__microVersion);
        // Asking the plug-in (not the world) loads its data file.
        LilvNodes* releases = lilv_plugin_get_value(world->Plugin(), release);
        ASSERT_NE(releases, nullptr);
        // The first node is owned by the collection, which is freed on the next line, so a copy is
        // kept for the revision lookup.
        LilvNode* releaseNode = lilv_node_duplicate(lilv_nodes_get_first(releases));
        lilv_nodes_free(releases);
        // The null argument is the open place in the statement: lilv returns the object that
        // matches the given subject and predicate.
        LilvNode* revisionNode = lilv_world_get(w, releaseNode, revision, nullptr);
        ASSERT_NE(revisionNode, nullptr);
        EXPECT_EQ(lilv_node_as_string(revisionNode), version);
        LilvNode* minorNode = lilv_world_get(w, uri, minor, nullptr);
        LilvNode* microNode = lilv_world_get(w, uri, micro, nullptr);
        ASSERT_TRUE(minorNode != nullptr && microNode != nullptr);
        EXPECT_EQ(std::to_string(lilv_node_as_int(minorNode)) + "." +
                      std::to_string(lilv_node_as_int(microNode)),
                  minorMicro);
        // Frees what this pass created or was handed to own. uri is left out because it belongs to
        // the plug-in.
        for (LilvNode* node :
             {release, revision, minor, micro, releaseNode, revisionNode, minorNode, microNode}) {
            lilv_node_free(node);
        }
    }
}

// Carries values from one instance to a second through a lilv state, then sets a VST3 instance to
// the same values. All three must give identical bytes, which is what lets a state be compared
// across the formats.
TEST_F(Lv2Bundle, StateRoundTripsThroughLilvWithTheVst3StateBytes) {
    Lv2TestInstance saved(lv2, 48000.0, 64);
    ASSERT_NE(saved.Instance(), nullptr);
    saved.Control(lv2.PortNamed("Mix")) = 45.0f;
    saved.Control(lv2.PortNamed("Reverb Time")) = 3.0f;
    saved.Control(lv2.PortNamed("Stereo Width")) = 7.25f;
    saved.Control(lv2.PortNamed("Enabled")) = 0.0f;
    // Writing a control only changes the port's memory. The plug-in reads its ports during a run,
    // so without this one its state would not hold the values just set.
    saved.Run(64);

    // Gathers both halves of a state: the port values through GetPortValue, and what the plug-in
    // stores through its own save function. The null arguments are directories for files, which
    // this test does not use.
    LilvState* state = lilv_state_new_from_instance(
        lv2.Plugin(), saved.Instance(), lv2.Map(), nullptr, nullptr, nullptr, nullptr,
        Lv2TestInstance::GetPortValue, &saved, LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE, nullptr);
    ASSERT_NE(state, nullptr);
    // Starts from a fresh instance, so the values set above can reach it only through the state.
    Lv2TestInstance restored(lv2, 48000.0, 64);
    ASSERT_NE(restored.Instance(), nullptr);
    lilv_state_restore(state, restored.Instance(), Lv2TestInstance::SetPortValue, &restored, 0,
                       nullptr);
    lilv_state_free(state);

    const std::vector<unsigned char> bytes = saved.SavedBytes(lv2);
    // Pins the size of the saved state, so a change to its layout shows up here even when all the
    // instances still agree with each other.
    ASSERT_EQ(bytes.size(), 68u);
    // Checked before the restored instance has run, so the match comes from restoring the state
    // and not from reading the ports.
    EXPECT_EQ(restored.SavedBytes(lv2), bytes);
    // The restored ports hold the saved values, so the next run changes nothing.
    EXPECT_EQ(restored.Control(lv2.PortNamed("Mix")), 45.0f);
    restored.Run(64);
    EXPECT_EQ(restored.SavedBytes(lv2), bytes);

    // The VST3 module at the same values and bypassed writes the same bytes.
    const RenderCase setup = {48000.0, 64, 0, {}, {}};
    std::unique_ptr<PluginInstance> vst = Vst3Instance(setup);
    ASSERT_TRUE(vst);
    ParameterChanges changes;
    // The same three values as on the LV2 side. Each is exact in float as well as double, so
    // neither format starts from a rounded number. Naming the pair type once is enough to fix the
    // type of the whole list.
    for (const auto& [name, plain] : {std::pair<const char*, double>{"Mix", 45.0},
                                      {"Reverb Time", 3.0},
                                      {"Stereo Width", 7.25}}) {
        const ParamID id = Vst3Id(*vst, name);
        changes.AddPoint(id, 0, vst->Controller()->plainParamToNormalized(id, plain));
    }
    // The counterpart of setting Enabled to 0 above.
    changes.AddPoint(kBypassParamId, 0, 1.0);
    ProcessBuffers buffers(2, 2, 64, kSample32);
    // One block delivers all four changes, and the state is read only after it.
    ASSERT_EQ(vst->Processor()->process(buffers.Prepare(64, &changes)), kResultOk);
    MemoryStream stream;
    ASSERT_EQ(vst->Controller()->getState(&stream), kResultOk);
    EXPECT_EQ(std::vector<unsigned char>(stream.Bytes().begin(), stream.Bytes().end()), bytes);
}

TEST_F(Lv2Bundle, InstantiatesAtEveryRateTheEffectRunsAtAndRefusesOthers) {
    // Zero and negative rates fail a plain check for a positive value, but infinity passes it, and
    // NaN compares false with everything, so a check written as rate <= 0 would let it through.
    // Both therefore have rows of their own.
    const struct {
        double rate;
        bool accepted;
    } cases[] = {
        {44100.0, true},
        {192000.0, true},
        {32000.0, true}, // outside the rate table: runs undecimated
        {0.0, false},
        {-48000.0, false},
        {std::numeric_limits<double>::quiet_NaN(), false},
        {std::numeric_limits<double>::infinity(), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("rate " + std::to_string(c.rate));
        // Instantiates directly instead of through Lv2TestInstance, because a null result is the
        // expected answer for half of these cases and more, and only an accepted rate leaves an
        // instance to free.
        LilvInstance* instance = lilv_plugin_instantiate(lv2.Plugin(), c.rate, lv2.Features());
        EXPECT_EQ(instance != nullptr, c.accepted);
        if (instance != nullptr) {
            lilv_instance_free(instance);
        }
    }
}

} // namespace

} // namespace tidewell
