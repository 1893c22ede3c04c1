#pragma once

namespace tidewell {

// The one channel that "Stereo Switch" off processes: the average of the two inputs.
inline double MonoAverage(double first, double second) {
    return (second + first) * 0.5;
}

} // namespace tidewell
