#pragma once

#include "engine/TuningSnapshot.h"

namespace tidewell {

// A tuning snapshot as the effect's display values (IPlugBase::ReadDisplayValues): a fixed
// layout of doubles that adapters carry between instances and processes. The first value names
// the layout, so that values of another layout are refused, not misread.
constexpr int kTuningValueCount =
    5 + TuningSnapshot::kChannels * (12 + 2 + 4 * 6 * ChannelTuning::kLinesPerBank);
// The index of the snapshot's frames among them: the stream's time alone.
constexpr int kTuningFramesValue = 4;

// Writes the snapshot's values; returns kTuningValueCount, or 0 (nothing written) when
// capacity is smaller.
int EncodeTuning(const TuningSnapshot& snapshot, double* values, int capacity);
// Reads values written by EncodeTuning; false (out untouched) when they are not of its layout
// or hold a value out of its range.
bool DecodeTuning(const double* values, int count, TuningSnapshot& out);

} // namespace tidewell
