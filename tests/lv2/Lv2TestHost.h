#pragma once

#include <lilv/lilv.h>
#include <lv2/atom/atom.h>
#include <lv2/urid/urid.h>

#include <cstdint>
#include <string>
#include <vector>

namespace tidewell {

// A small LV2 host over lilv: one world with one bundle loaded, the URID map it offers, and
// instances whose ports it owns (audio in and out of a block size, one float per control
// port, all at their defaults, and a buffer per atom port, of its minimum size unless a test
// sets another).
class Lv2TestWorld {
public:
    Lv2TestWorld(const char* bundlePath, const char* pluginUri);
    ~Lv2TestWorld();

    Lv2TestWorld(const Lv2TestWorld&) = delete;
    Lv2TestWorld& operator=(const Lv2TestWorld&) = delete;

    const LilvPlugin* Plugin() const { return plugin; }
    LilvWorld* World() const { return world; }
    LV2_URID_Map* Map() { return &map; }
    // The features given to every instance: the URID map.
    const LV2_Feature* const* Features() const { return features; }
    LV2_URID Urid(const char* uri);
    // The index of the port with this name, or -1.
    int PortNamed(const char* name) const;

private:
    static LV2_URID MapUri(LV2_URID_Map_Handle handle, const char* uri);

    LilvWorld* world = nullptr;
    const LilvPlugin* plugin = nullptr;
    std::vector<std::string> uris;
    LV2_URID_Map map{};
    LV2_Feature mapFeature{};
    const LV2_Feature* features[2] = {};
};

class Lv2TestInstance {
public:
    // Null instance() when the plug-in refused the rate. Without mapUris the plug-in is offered
    // no feature.
    Lv2TestInstance(Lv2TestWorld& world, double sampleRate, int maxFrames, bool mapUris = true);
    ~Lv2TestInstance();

    Lv2TestInstance(const Lv2TestInstance&) = delete;
    Lv2TestInstance& operator=(const Lv2TestInstance&) = delete;

    LilvInstance* Instance() const { return instance; }
    float* Audio(int port) { return audio[static_cast<size_t>(port)].data(); }
    float& Control(int port) { return controls[static_cast<size_t>(port)]; }
    // Each atom output is offered as an atom:Chunk of its capacity first, as hosts do.
    void Run(int frames);
    // An atom port's bytes, header included, offered from the next run on.
    void SetAtomCapacity(int port, uint32_t bytes);
    uint32_t AtomCapacity(int port) const { return atomCapacity[static_cast<size_t>(port)]; }
    // What the plug-in wrote to an atom output port in the last run.
    const LV2_Atom_Sequence& AtomOutput(int port) const;
    // The plug-in's saved state value, through its state interface; empty when it saved none.
    std::vector<unsigned char> SavedBytes(Lv2TestWorld& world);
    // Port values by symbol, as lilv's state functions read and write them.
    static const void* GetPortValue(const char* symbol, void* self, uint32_t* size, uint32_t* type);
    static void SetPortValue(const char* symbol, void* self, const void* value, uint32_t size,
                             uint32_t type);

private:
    int PortOfSymbol(const char* symbol) const;

    Lv2TestWorld& world;
    LilvInstance* instance = nullptr;
    std::vector<std::vector<float>> audio;
    std::vector<float> controls;
    // Atom port buffers, 64-bit aligned as atoms are, and the capacity each offers.
    std::vector<std::vector<uint64_t>> atoms;
    std::vector<uint32_t> atomCapacity;
    LV2_URID floatType = 0;
    LV2_URID chunkType = 0;
};

} // namespace tidewell
