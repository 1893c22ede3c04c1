#pragma once

namespace tidewell {

// How the wet path's base rate and the analysis decimation follow the host rate.
struct WetPathRate {
    int rateFactor;  // host samples per wet-path sample: 1, 2, 4 or 8
    double baseRate; // 44100 or 48000 Hz
};

// Looked up with the host rate truncated to an integer; unknown rates run undecimated at 48000.
WetPathRate LookUpWetPathRate(double hostRate);

// Truncates a rate to an integer without undefined behaviour for any double.
long long TruncateRate(double rate);

} // namespace tidewell
