/*
 * Draws the bar by returning to the line's start with a carriage return, and skips calls that
 * would show the same percentage, so a render loop may call Update after every block.
 */
#include "tools/render/ProgressBar.h"

#include <unistd.h>

#include <cmath>

namespace tidewell {

namespace {
constexpr int kWidth = 40;
}

bool ProgressBar::IsTerminal(std::FILE* stream) {
    return stream != nullptr && ::isatty(::fileno(stream)) == 1;
}

void ProgressBar::Update(double fraction) {
    if (!enabled) {
        return;
    }
    // A NaN or infinite fraction is drawn as 0%. A fraction of 0.5 gives 50% and 20 of the 40
    // cells.
    const double clamped = std::isfinite(fraction) ? std::fmin(1.0, std::fmax(0.0, fraction)) : 0.0;
    const int percent = static_cast<int>(clamped * 100.0);
    if (percent == shownPercent) {
        return;
    }
    shownPercent = percent;
    const int filled = static_cast<int>(clamped * kWidth);
    char bar[kWidth + 1];
    for (int i = 0; i < kWidth; ++i) {
        bar[i] = i < filled ? '#' : '-';
    }
    bar[kWidth] = '\0';
    std::fprintf(out, "\rRendering [%s] %3d%%", bar, percent);
    std::fflush(out);
    drawn = true;
}

void ProgressBar::Finish() {
    if (drawn) {
        std::fprintf(out, "\n");
        std::fflush(out);
        // With the flag cleared, the destructor's call of Finish adds no second newline.
        drawn = false;
    }
}

} // namespace tidewell
