#pragma once

#include <cstdio>

namespace tidewell {

// A one-line progress bar, redrawn in place, for a terminal. Disabled, it prints nothing.
class ProgressBar {
public:
    ProgressBar(std::FILE* stream, bool enabled) : out(stream), enabled(enabled && stream) {}
    ~ProgressBar() { Finish(); }

    ProgressBar(const ProgressBar&) = delete;
    ProgressBar& operator=(const ProgressBar&) = delete;

    // True when the stream is a terminal.
    static bool IsTerminal(std::FILE* stream);

    // fraction in 0..1; redraws only when the shown percentage changes.
    void Update(double fraction);
    // Ends the line (once) when something was drawn.
    void Finish();

private:
    std::FILE* out;
    bool enabled;
    int shownPercent = -1;
    bool drawn = false;
};

} // namespace tidewell
