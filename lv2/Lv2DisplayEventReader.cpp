/*
 * Unpacks the display's doubles from one atom by checking from the outside in: the object against
 * the bytes given, each property against the object's body, the vector against its property. The
 * URIs are mapped once at construction, so Read compares integers only. Accepted values land in
 * one buffer sized at construction, so a returned pointer shows them only until a later Read
 * overwrites it.
 */
#include "lv2/Lv2DisplayEventReader.h"

#include <lv2/atom/atom.h>
#include <lv2/atom/util.h>

#include <algorithm>
#include <cstring>

namespace tidewell {

namespace {

// The doubles of a vector atom whose size fits the bytes it came in; 0 for any other atom.
uint32_t DoubleCount(const LV2_Atom* atom, LV2_URID vectorType, LV2_URID doubleType) {
    if (atom->type != vectorType || atom->size < sizeof(LV2_Atom_Vector_Body)) {
        return 0;
    }
    const auto* vector = reinterpret_cast<const LV2_Atom_Vector*>(atom);
    // The size test above keeps this from wrapping. A 24-byte body holds 8 bytes of vector header
    // and (24 - 8) / 8 = 2 doubles.
    const uint32_t bytes = atom->size - sizeof(LV2_Atom_Vector_Body);
    if (vector->body.child_type != doubleType || vector->body.child_size != sizeof(double) ||
        bytes % sizeof(double) != 0) {
        return 0;
    }
    return bytes / sizeof(double);
}

} // namespace

Lv2DisplayEventReader::Lv2DisplayEventReader(const Lv2DisplayValues& display,
                                             const LV2_URID_Map* map)
    : mValues(static_cast<size_t>(std::max(0, display.count))) {
    // Leaving early keeps mObjectType at 0, the value by which Read refuses every event.
    if (map == nullptr || map->map == nullptr || display.objectType == nullptr ||
        display.valuesKey == nullptr) {
        return;
    }
    mEventTransfer = map->map(map->handle, LV2_ATOM__eventTransfer);
    mObject = map->map(map->handle, LV2_ATOM__Object);
    mVector = map->map(map->handle, LV2_ATOM__Vector);
    mDouble = map->map(map->handle, LV2_ATOM__Double);
    mObjectType = map->map(map->handle, display.objectType);
    mValuesKey = map->map(map->handle, display.valuesKey);
}

const double* Lv2DisplayEventReader::Read(const void* atom, uint32_t size, int& count) {
    count = 0;
    if (mObjectType == 0 || atom == nullptr || size < sizeof(LV2_Atom_Object)) {
        return nullptr;
    }
    const auto* object = static_cast<const LV2_Atom_Object*>(atom);
    const uint32_t end = object->atom.size; // bytes of the body
    // end leaves out the 8-byte atom header, so 64 bytes given allow a body of at most 56.
    if (object->atom.type != mObject || end > size - sizeof(LV2_Atom) ||
        end < sizeof(LV2_Atom_Object_Body) || object->body.otype != mObjectType) {
        return nullptr;
    }
    const auto* body = reinterpret_cast<const uint8_t*>(&object->body);
    // Each property's header and value must lie inside the body before it is looked at.
    for (uint32_t offset = sizeof(LV2_Atom_Object_Body);
         offset <= end && end - offset >= sizeof(LV2_Atom_Property_Body);) {
        const auto* property = reinterpret_cast<const LV2_Atom_Property_Body*>(body + offset);
        const uint32_t valueBytes = property->value.size;
        if (valueBytes > end - offset - sizeof(LV2_Atom_Property_Body)) {
            return nullptr;
        }
        // The first property under the key decides: if its vector is refused, no later one is
        // tried.
        if (property->key == mValuesKey) {
            const uint32_t n = DoubleCount(&property->value, mVector, mDouble);
            if (n == 0 || n > mValues.size()) {
                return nullptr;
            }
            const auto* elements =
                reinterpret_cast<const uint8_t*>(&property->value) + sizeof(LV2_Atom_Vector);
            std::memcpy(mValues.data(), elements, n * sizeof(double));
            count = static_cast<int>(n);
            return mValues.data();
        }
        // Values are padded to 8 bytes: a 20-byte value moves offset on by 16 + 24 = 40. Padding
        // may carry offset past end, which the loop tests first so that end - offset cannot wrap.
        offset += sizeof(LV2_Atom_Property_Body) + lv2_atom_pad_size(valueBytes);
    }
    return nullptr;
}

} // namespace tidewell
