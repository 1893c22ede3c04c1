#pragma once

namespace tidewell {

// Host transport values offered to the core by the host adapter.
struct ITransportInfo {
    double tempo = 0.0;           // beats per minute
    double samplePosition = 0.0;  // samples
    double beatPosition = 0.0;    // quarter notes
    double lastBarPosition = 0.0; // quarter notes
    double cycleStart = 0.0;      // quarter notes
    double cycleEnd = 0.0;        // quarter notes
    int numerator = 0;
    int denominator = 0;
    bool transportRunning = false;
    bool cycleActive = false;
};

} // namespace tidewell
