/*
 * Turns changed display values into at most one event per interval. Write counts frames up to the
 * interval, then reads the values, compares them with the last set sent and forges the event; only
 * a written event updates that set. The port's header comes in holding the buffer's size and goes
 * out describing the atom, so the size has to be read before anything is written.
 */
#include "lv2/Lv2DisplayOutput.h"

#include "lv2/Lv2Ports.h"

#include <algorithm>
#include <cmath>

namespace tidewell {

// WriteEvent relies on DisplayBytes for the room an event takes; the headers alone come to 64
// bytes.
static_assert(Lv2Ports::DisplayBytes(0) == sizeof(LV2_Atom_Sequence) + sizeof(LV2_Atom_Event) +
                                               sizeof(LV2_Atom_Object_Body) +
                                               sizeof(LV2_Atom_Property_Body) +
                                               sizeof(LV2_Atom_Vector_Body),
              "the display port's size is one event of one vector in a sequence");

// Starts with a full interval counted, so the first run reads at once. At 48000 Hz an interval is
// 0.04 * 48000 = 1920 frames.
Lv2DisplayOutput::Lv2DisplayOutput(const Lv2DisplayValues& display, LV2_URID_Map* map,
                                   double sampleRate)
    : mTimeValue(display.timeValue),
      mIntervalFrames(std::max<int64_t>(1, std::llround(kInterval * sampleRate))),
      mFramesSinceRead(mIntervalFrames), mValues(static_cast<size_t>(std::max(0, display.count))),
      mSent(mValues.size()) {
    if (map != nullptr && map->map != nullptr && display.objectType != nullptr &&
        display.valuesKey != nullptr) {
        lv2_atom_forge_init(&mForge, map);
        mObjectType = map->map(map->handle, display.objectType);
        mValuesKey = map->map(map->handle, display.valuesKey);
        mMapped = mObjectType != 0 && mValuesKey != 0 && mForge.Sequence != 0;
    }
}

void Lv2DisplayOutput::Restart() {
    mFramesSinceRead = mIntervalFrames;
    mSentAny = false;
}

void Lv2DisplayOutput::Write(IPlugBase& plug, uint32_t frames) {
    if (mPort == nullptr) {
        return;
    }
    // The cap drops any overshoot: with an interval of 1920 frames and runs of 512, the fourth run
    // reads, and counting restarts from 0, not from 128.
    mFramesSinceRead = std::min(mFramesSinceRead + frames, mIntervalFrames);
    if (!mMapped || mFramesSinceRead < mIntervalFrames) {
        WriteEmpty();
        return;
    }
    // The values are looked at once per interval, sent or not: a steady tuning costs one read.
    const int count = plug.ReadDisplayValues(mValues.data(), static_cast<int>(mValues.size()));
    if (count <= 0 || !Changed(count)) {
        mFramesSinceRead = 0;
        WriteEmpty();
        return;
    }
    // What does not fit goes out at the next run that has the room.
    if (!WriteEvent(count, frames)) {
        // The count stays at the full interval and mSent keeps the old values, so the very next
        // run reads afresh and tries again.
        WriteEmpty();
        return;
    }
    std::copy(mValues.begin(), mValues.begin() + count, mSent.begin());
    mSentCount = count;
    mSentAny = true;
    mFramesSinceRead = 0;
}

bool Lv2DisplayOutput::Changed(int count) const {
    if (!mSentAny || count != mSentCount) {
        return true;
    }
    // A NaN never equals itself, so outside the time value it counts as a change at every read.
    for (int i = 0; i < count; ++i) {
        if (i != mTimeValue && mValues[static_cast<size_t>(i)] != mSent[static_cast<size_t>(i)]) {
            return true;
        }
    }
    return false;
}

// The host's atom:Chunk says how many bytes the port's buffer holds, header included.
bool Lv2DisplayOutput::WriteEvent(int count, uint32_t frames) {
    const uint32_t capacity = mPort->atom.size;
    if (capacity < Lv2Ports::DisplayBytes(count)) {
        return false;
    }
    // This also clears the forge's stack of open containers, so a failed attempt that returned
    // before the pops leaves nothing behind.
    lv2_atom_forge_set_buffer(&mForge, reinterpret_cast<uint8_t*>(mPort), capacity);
    LV2_Atom_Forge_Frame sequence;
    LV2_Atom_Forge_Frame object;
    // The values hold from the run's last frame on.
    const bool written = lv2_atom_forge_sequence_head(&mForge, &sequence, 0) != 0 &&
                         lv2_atom_forge_frame_time(&mForge, frames > 0 ? frames - 1 : 0) != 0 &&
                         lv2_atom_forge_object(&mForge, &object, 0, mObjectType) != 0 &&
                         lv2_atom_forge_key(&mForge, mValuesKey) != 0 &&
                         lv2_atom_forge_vector(&mForge, sizeof(double), mForge.Double,
                                               static_cast<uint32_t>(count), mValues.data()) != 0;
    if (!written) {
        return false;
    }
    // Innermost first, as the forge keeps its open containers on a stack.
    lv2_atom_forge_pop(&mForge, &object);
    lv2_atom_forge_pop(&mForge, &sequence);
    return true;
}

void Lv2DisplayOutput::WriteEmpty() {
    if (!mMapped || mPort->atom.size < sizeof(LV2_Atom_Sequence)) {
        mPort->atom = {0, 0};
        return;
    }
    // The size leaves out the atom header: an empty sequence claims just the 8 bytes of its unit
    // and pad, and unit 0 means times in frames.
    mPort->atom = {sizeof(LV2_Atom_Sequence_Body), mForge.Sequence};
    mPort->body = {0, 0};
}

} // namespace tidewell
