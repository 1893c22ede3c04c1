#pragma once

namespace tidewell {

class IEditorClock;
class IGraphics;
class IPlugBase;

// Editor size and redraw rate of the effect.
constexpr int kTidewellEditorWidth = 665;
constexpr int kTidewellEditorHeight = 140;
constexpr int kTidewellEditorFramesPerSecond = 25;

// Constructing thread, before AttachEditor. Loads the image strips and adds the background,
// the five knobs and the three switches of the effect's editor to graphics, bound to plug's
// parameters, and the value readout above them, its delays timed by clock (borrowed; null: the
// steady clock).
void BuildTidewellEditor(IGraphics& graphics, IPlugBase& plug, const IEditorClock* clock = nullptr);

} // namespace tidewell
