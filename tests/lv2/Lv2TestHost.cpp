/*
 * Loads one bundle through lilv, looks up one plug-in in it and runs instances of that plug-in on
 * buffers the host owns. The world must outlive its instances, which keep a reference to it and
 * take the plug-in, the URID map and the port descriptions from it. Constructing an instance
 * connects its ports and activates it; after that each run offers the atom buffers afresh, and the
 * plug-in's output is read from those same buffers. Control values live in one array that the
 * plug-in and the state callbacks share.
 */
#include "tests/lv2/Lv2TestHost.h"

#include <lv2/atom/atom.h>
#include <lv2/resize-port/resize-port.h>
#include <lv2/state/state.h>

#include <cmath>
#include <cstring>

namespace tidewell {

Lv2TestWorld::Lv2TestWorld(const char* bundlePath, const char* pluginUri) {
    world = lilv_world_new();
    // A bundle URI names a directory and has to end in a slash, so one is added to the path.
    LilvNode* bundle = lilv_new_file_uri(world, nullptr, (std::string(bundlePath) + "/").c_str());
    lilv_world_load_bundle(world, bundle);
    lilv_node_free(bundle);
    LilvNode* uri = lilv_new_uri(world, pluginUri);
    // Null when the bundle holds no plug-in of this URI. The plug-in belongs to the world, so it
    // is not freed here.
    plugin = lilv_plugins_get_by_uri(lilv_world_get_all_plugins(world), uri);
    lilv_node_free(uri);
    // The map's handle is this object and the feature points at the map member, so the world has
    // to stay at one address while a plug-in may use them. The second entry of features stays null
    // and ends the list.
    map = {this, MapUri};
    mapFeature = {LV2_URID__map, &map};
    features[0] = &mapFeature;
}

Lv2TestWorld::~Lv2TestWorld() {
    lilv_world_free(world);
}

LV2_URID Lv2TestWorld::Urid(const char* uri) {
    return MapUri(this, uri);
}

// A URID is the string's index plus 1, because LV2 keeps 0 for no URID. The first URI asked for
// gets 1, the next new one 2, and asking for the first again gives 1.
LV2_URID Lv2TestWorld::MapUri(LV2_URID_Map_Handle handle, const char* uri) {
    auto* self = static_cast<Lv2TestWorld*>(handle);
    for (size_t i = 0; i < self->uris.size(); ++i) {
        if (self->uris[i] == uri) {
            return static_cast<LV2_URID>(i + 1);
        }
    }
    self->uris.emplace_back(uri);
    // The size after appending is the new string's index plus 1, the same number the search above
    // returns for it later.
    return static_cast<LV2_URID>(self->uris.size());
}

int Lv2TestWorld::PortNamed(const char* name) const {
    for (uint32_t i = 0; i < lilv_plugin_get_num_ports(plugin); ++i) {
        LilvNode* portName = lilv_port_get_name(plugin, lilv_plugin_get_port_by_index(plugin, i));
        const bool same = std::strcmp(lilv_node_as_string(portName), name) == 0;
        // The name is a node the caller owns, so it is freed on each pass, after the comparison
        // has been made.
        lilv_node_free(portName);
        if (same) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

Lv2TestInstance::Lv2TestInstance(Lv2TestWorld& world, double sampleRate, int maxFrames,
                                 bool mapUris)
    : world(world) {
    const LilvPlugin* plugin = world.Plugin();
    const uint32_t ports = lilv_plugin_get_num_ports(plugin);
    std::vector<float> defaults(ports);
    lilv_plugin_get_port_ranges_float(plugin, nullptr, nullptr, defaults.data());
    // All four arrays are indexed by the plug-in's port index, and a port leaves the entries of
    // the other kinds unused. controls must not be resized later, since the plug-in holds pointers
    // into it.
    controls.resize(ports);
    audio.resize(ports);
    atoms.resize(ports);
    atomCapacity.assign(ports, 0);
    floatType = world.Urid(LV2_ATOM__Float);
    chunkType = world.Urid(LV2_ATOM__Chunk);
    // A feature list with only its terminator, for a host that offers nothing.
    const LV2_Feature* const none[] = {nullptr};
    instance = lilv_plugin_instantiate(plugin, sampleRate, mapUris ? world.Features() : none);
    if (instance == nullptr) {
        // Leaves the instance null with no port connected; the destructor allows for that.
        return;
    }
    LilvNode* audioClass = lilv_new_uri(world.World(), LV2_CORE__AudioPort);
    LilvNode* atomClass = lilv_new_uri(world.World(), LV2_ATOM__AtomPort);
    LilvNode* minimumSize = lilv_new_uri(world.World(), LV2_RESIZE_PORT__minimumSize);
    for (uint32_t i = 0; i < ports; ++i) {
        const LilvPort* port = lilv_plugin_get_port_by_index(plugin, i);
        if (lilv_port_is_a(plugin, port, audioClass)) {
            audio[i].assign(static_cast<size_t>(maxFrames), 0.0f);
            lilv_instance_connect_port(instance, i, audio[i].data());
        } else if (lilv_port_is_a(plugin, port, atomClass)) {
            // A port that declares no minimum size gives null here and gets 8192 bytes.
            LilvNodes* sizes = lilv_port_get_value(plugin, port, minimumSize);
            const uint32_t bytes =
                sizes != nullptr
                    ? static_cast<uint32_t>(lilv_node_as_int(lilv_nodes_get_first(sizes)))
                    : 8192u;
            lilv_nodes_free(sizes);
            SetAtomCapacity(static_cast<int>(i), bytes);
        } else {
            // lilv gives NaN for a port without a default, and such a port starts at 0.
            controls[i] = std::isnan(defaults[i]) ? 0.0f : defaults[i];
            lilv_instance_connect_port(instance, i, &controls[i]);
        }
    }
    lilv_node_free(minimumSize);
    lilv_node_free(atomClass);
    lilv_node_free(audioClass);
    // Only after every port has its buffer, as the first run may follow at once.
    lilv_instance_activate(instance);
}

void Lv2TestInstance::SetAtomCapacity(int port, uint32_t bytes) {
    const size_t p = static_cast<size_t>(port);
    atomCapacity[p] = bytes;
    // Room for the sequence header even when a test offers less, so that a plug-in writing past
    // the capacity is seen, not a crash.
    atoms[p].assign((bytes + sizeof(LV2_Atom_Sequence)) / sizeof(uint64_t) + 1, 0);
    // The assignment above may have moved the buffer, so the port is connected again. For 15 bytes
    // it holds (15 + 16) / 8 + 1 = 4 words, 32 bytes in all.
    lilv_instance_connect_port(instance, static_cast<uint32_t>(port), atoms[p].data());
}

void Lv2TestInstance::Run(int frames) {
    for (size_t p = 0; p < atoms.size(); ++p) {
        // Only atom ports have a buffer here. Their header is rewritten before every run because
        // the plug-in's last output replaced the capacity and the chunk type.
        if (!atoms[p].empty()) {
            auto* atom = reinterpret_cast<LV2_Atom*>(atoms[p].data());
            *atom = {atomCapacity[p], chunkType};
        }
    }
    lilv_instance_run(instance, static_cast<uint32_t>(frames));
}

const LV2_Atom_Sequence& Lv2TestInstance::AtomOutput(int port) const {
    // Refers into the port's own buffer: the next run overwrites it, and a new capacity may move
    // it.
    return *reinterpret_cast<const LV2_Atom_Sequence*>(atoms[static_cast<size_t>(port)].data());
}

Lv2TestInstance::~Lv2TestInstance() {
    if (instance != nullptr) {
        lilv_instance_deactivate(instance);
        lilv_instance_free(instance);
    }
}

namespace {

// The handle is the vector SavedBytes passes in. The value is copied because it need not outlive
// the call, and a second stored value would replace the first.
LV2_State_Status StoreBytes(LV2_State_Handle handle, uint32_t /*key*/, const void* value,
                            size_t size, uint32_t /*type*/, uint32_t /*flags*/) {
    const auto* bytes = static_cast<const unsigned char*>(value);
    static_cast<std::vector<unsigned char>*>(handle)->assign(bytes, bytes + size);
    return LV2_STATE_SUCCESS;
}

} // namespace

std::vector<unsigned char> Lv2TestInstance::SavedBytes(Lv2TestWorld& /*world*/) {
    std::vector<unsigned char> bytes;
    const auto* state = static_cast<const LV2_State_Interface*>(
        lilv_instance_get_extension_data(instance, LV2_STATE__interface));
    if (state != nullptr) {
        // The save runs to its end inside this call, so a local vector can serve as the handle.
        state->save(lilv_instance_get_handle(instance), StoreBytes, &bytes, 0, nullptr);
    }
    return bytes;
}

int Lv2TestInstance::PortOfSymbol(const char* symbol) const {
    LilvNode* node = lilv_new_string(world.World(), symbol);
    const LilvPort* port = lilv_plugin_get_port_by_symbol(world.Plugin(), node);
    lilv_node_free(node);
    return port != nullptr ? static_cast<int>(lilv_port_get_index(world.Plugin(), port)) : -1;
}

const void* Lv2TestInstance::GetPortValue(const char* symbol, void* self, uint32_t* size,
                                          uint32_t* type) {
    auto* instance = static_cast<Lv2TestInstance*>(self);
    const int port = instance->PortOfSymbol(symbol);
    // An unknown symbol gives null and leaves size and type unwritten.
    if (port < 0) {
        return nullptr;
    }
    *size = sizeof(float);
    *type = instance->floatType;
    // The very float the plug-in is connected to, so the caller sees the current value without a
    // copy.
    return &instance->controls[static_cast<size_t>(port)];
}

void Lv2TestInstance::SetPortValue(const char* symbol, void* self, const void* value, uint32_t size,
                                   uint32_t type) {
    auto* instance = static_cast<Lv2TestInstance*>(self);
    const int port = instance->PortOfSymbol(symbol);
    // A value is taken only as one float of the mapped type; any other, or an unknown symbol, is
    // dropped. What is taken reaches the plug-in on its next run.
    if (port >= 0 && size == sizeof(float) && type == instance->floatType) {
        std::memcpy(&instance->controls[static_cast<size_t>(port)], value, sizeof(float));
    }
}

} // namespace tidewell
