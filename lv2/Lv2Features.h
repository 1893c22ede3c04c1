#pragma once

#include <lv2/core/lv2.h>

#include <cstring>

namespace tidewell {

// The data of the host feature named uri, or null when the host does not offer it.
inline void* FindLv2Feature(const LV2_Feature* const* features, const char* uri) {
    for (int i = 0; features != nullptr && features[i] != nullptr; ++i) {
        if (features[i]->URI != nullptr && std::strcmp(features[i]->URI, uri) == 0) {
            return features[i]->data;
        }
    }
    return nullptr;
}

} // namespace tidewell
