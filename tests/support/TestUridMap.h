#pragma once

#include <lv2/urid/urid.h>

#include <string>
#include <vector>

namespace tidewell {

// A host's URID map for tests that drive the LV2 plug-in without lilv: each URI's number is
// its place in a list, from 1. Not thread-safe: the tests map from one thread at a time.
class TestUridMap {
public:
    TestUridMap() = default;
    TestUridMap(const TestUridMap&) = delete;
    TestUridMap& operator=(const TestUridMap&) = delete;

    LV2_URID_Map* Map() { return &map; }
    LV2_URID Id(const char* uri) { return MapUri(this, uri); }

private:
    static LV2_URID MapUri(LV2_URID_Map_Handle handle, const char* uri) {
        std::vector<std::string>& uris = static_cast<TestUridMap*>(handle)->uris;
        for (size_t i = 0; i < uris.size(); ++i) {
            if (uris[i] == uri) {
                return static_cast<LV2_URID>(i + 1);
            }
        }
        uris.emplace_back(uri);
        return static_cast<LV2_URID>(uris.size());
    }

    std::vector<std::string> uris;
    LV2_URID_Map map{this, MapUri};
};

} // namespace tidewell
