#pragma once

namespace tidewell {

class IEditorClock;
class IGraphics;
class IPlugBase;
class TuningSource;

// Editor size and redraw rate of the effect.
constexpr int kTidewellEditorWidth = 665;
constexpr int kTidewellEditorHeight = 260;
constexpr int kTidewellEditorFramesPerSecond = 25;

// Where the tuning display sits, in layout pixels.
constexpr int kTidewellTuningDisplayX = 20;
constexpr int kTidewellTuningDisplayY = 128;

// Constructing thread, before AttachEditor. Loads the image strips and adds the background,
// the five knobs and the three switches of the effect's editor to graphics, bound to plug's
// parameters, the tuning display under them showing what tuning gives (borrowed; null: it stays
// at rest), and the value readout above them, its delays timed by clock (borrowed; null: the
// steady clock).
void BuildTidewellEditor(IGraphics& graphics, IPlugBase& plug, TuningSource* tuning,
                         const IEditorClock* clock = nullptr);

} // namespace tidewell
