#pragma once

#include <lilv/lilv.h>
#include <lv2/urid/urid.h>

#include <cstdint>
#include <string>
#include <vector>

namespace tidewell {

// A small LV2 host over lilv: one world with one bundle loaded, the URID map it offers, and
// instances whose ports it owns (audio in and out of a block size, one float per control
// port, all at their defaults).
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
    // Null instance() when the plug-in refused the rate.
    Lv2TestInstance(Lv2TestWorld& world, double sampleRate, int maxFrames);
    ~Lv2TestInstance();

    Lv2TestInstance(const Lv2TestInstance&) = delete;
    Lv2TestInstance& operator=(const Lv2TestInstance&) = delete;

    LilvInstance* Instance() const { return instance; }
    float* Audio(int port) { return audio[static_cast<size_t>(port)].data(); }
    float& Control(int port) { return controls[static_cast<size_t>(port)]; }
    void Run(int frames) { lilv_instance_run(instance, static_cast<uint32_t>(frames)); }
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
    LV2_URID floatType = 0;
};

} // namespace tidewell
