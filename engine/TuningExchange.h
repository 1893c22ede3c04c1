#pragma once

#include <atomic>

#include "engine/TuningSnapshot.h"

namespace tidewell {

// Hands tuning snapshots from one writing thread to one reading thread without either waiting:
// three slots, one the writer fills, one the reader holds, one between them, swapped by atomic
// exchanges. The reader sees whole snapshots only, the newest one published.
class TuningExchange {
public:
    // Writer: the slot to fill; Publish() hands it over.
    TuningSnapshot& Back() { return slots[back]; }
    void Publish() { back = middle.exchange(back | kFresh, std::memory_order_acq_rel) & kSlotMask; }

    // Reader: copies the newest snapshot published since the last call into out; false (out
    // untouched) when none was.
    bool TakeNewest(TuningSnapshot& out) {
        if ((middle.load(std::memory_order_relaxed) & kFresh) == 0) {
            return false;
        }
        front = middle.exchange(front, std::memory_order_acq_rel) & kSlotMask;
        out = slots[front];
        return true;
    }

private:
    static constexpr int kSlotMask = 3;
    static constexpr int kFresh = 4;

    TuningSnapshot slots[3];
    int back = 0;
    int front = 1;
    std::atomic<int> middle{2};
};

} // namespace tidewell
