#pragma once

namespace tidewell {

// The resolution an editor's own pixels are drawn for; an Xft.dpi above it scales the editor.
constexpr double kBaseDpi = 96.0;

struct DisplayScaleChoice {
    double scale;
    // What the host's sizes are measured in, in the editor's window pixels: the toolkit's scale
    // when it decided (a GTK host multiplies every size it is told by GDK_SCALE), else 1.
    int hostPixel;
};

// The scale an editor draws at, from what its surroundings say, first that speaks: the host's
// factor (above 0), the display's Xft.dpi when it says other than 96 (above 0), the desktop
// toolkit's whole-number scale (GDK_SCALE, 1 and up), else 1. The editor limits the scale to
// the scales it draws at.
DisplayScaleChoice ChooseDisplayScale(double hostFactor, double xftDpi, int toolkitScale);

// The GDK_SCALE environment value as a toolkit scale: a whole number from 1 to 4, else 0 (none:
// unset, empty, not a whole number, or outside that range).
int ToolkitScaleFromText(const char* text);

} // namespace tidewell
