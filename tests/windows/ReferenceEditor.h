#pragma once

#include "plugin/IPlugBase.h"

#include <cstdint>
#include <vector>

namespace tidewell {

class TuningSource;

// The effect's eight parameters on a bare core, without the effect and the adapter.
class ReferencePlug : public IPlugBase {
public:
    ReferencePlug();
};

// What the effect's editor draws for the eight parameters at these normalized values and display
// scale, its tuning display showing what tuning gives (null: at rest): the same layout painted
// offscreen, as RGB (no alpha) rows from the top.
std::vector<uint32_t> ReferenceEditorPixels(const std::vector<double>& normalized,
                                            double scale = 1.0, TuningSource* tuning = nullptr);

} // namespace tidewell
