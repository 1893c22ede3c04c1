#pragma once

namespace tidewell {

// A host's normalized value brought into 0..1. Hosts may send anything finite; a value outside
// the range would turn into a plain value outside the parameter's range below its minimum.
inline double HostNormalized(double value) {
    return value < 0.0 ? 0.0 : (value > 1.0 ? 1.0 : value);
}

} // namespace tidewell
