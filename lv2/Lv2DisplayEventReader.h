#pragma once

#include "lv2/Lv2PluginClass.h"

#include <lv2/urid/urid.h>

#include <cstdint>
#include <vector>

namespace tidewell {

// The UI's side of the display port: the values out of one event the host transfers
// (atom:eventTransfer, the event's atom without its time stamp). Every size is checked against
// the bytes the host gave, so a malformed or truncated atom is refused, not read past.
class Lv2DisplayEventReader {
public:
    // UI thread. Without a URID map nothing is ever read.
    Lv2DisplayEventReader(const Lv2DisplayValues& display, const LV2_URID_Map* map);

    // The format the host names for such events, 0 without a map.
    LV2_URID EventFormat() const { return mEventTransfer; }
    // UI thread. The event's values, or null (count 0) when it is not an object of the display's
    // type holding one vector of doubles under its key, at most as many as the effect gives.
    const double* Read(const void* atom, uint32_t size, int& count);

private:
    LV2_URID mEventTransfer = 0;
    LV2_URID mObject = 0;
    LV2_URID mVector = 0;
    LV2_URID mDouble = 0;
    LV2_URID mObjectType = 0;
    LV2_URID mValuesKey = 0;
    std::vector<double> mValues;
};

} // namespace tidewell
