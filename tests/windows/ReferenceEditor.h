#pragma once

#include <cstdint>
#include <vector>

namespace tidewell {

// What the effect's editor draws for the eight parameters at these normalized values and display
// scale: the same layout painted offscreen, as RGB (no alpha) rows from the top.
std::vector<uint32_t> ReferenceEditorPixels(const std::vector<double>& normalized,
                                            double scale = 1.0);

} // namespace tidewell
