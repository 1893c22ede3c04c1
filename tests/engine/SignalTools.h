#pragma once

#include <cmath>
#include <functional>

namespace tidewell {

constexpr double kTestPi = 3.14159265358979323846;

// Steady-state gain in dB of a per-sample process at an integer frequency: settles for one
// second, then correlates one second (a whole number of cycles) with sine and cosine.
inline double MeasureGainDb(const std::function<double(double)>& process, double frequency,
                            int sampleRate) {
    double sinSum = 0.0, cosSum = 0.0;
    for (int n = 0; n < 2 * sampleRate; ++n) {
        const double phase = 2.0 * kTestPi * frequency * n / sampleRate;
        const double y = process(std::sin(phase));
        if (n >= sampleRate) {
            sinSum += y * std::sin(phase);
            cosSum += y * std::cos(phase);
        }
    }
    const double amplitude = 2.0 * std::sqrt(sinSum * sinSum + cosSum * cosSum) / sampleRate;
    return 20.0 * std::log10(amplitude);
}

} // namespace tidewell
