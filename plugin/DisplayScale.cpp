/*
 * Picks the display scale by precedence: host factor, then a DPI other than kBaseDpi, then the
 * toolkit's whole number, else 1.
 */
#include "plugin/DisplayScale.h"

namespace tidewell {

namespace {

constexpr int kMaxToolkitScale = 4;

} // namespace

DisplayScaleChoice ChooseDisplayScale(double hostFactor, double xftDpi, int toolkitScale) {
    if (hostFactor > 0.0) {
        return {hostFactor, 1};
    }
    if (xftDpi > 0.0 && xftDpi != kBaseDpi) {
        return {xftDpi / kBaseDpi, 1};
    }
    if (toolkitScale >= 1) {
        return {static_cast<double>(toolkitScale), toolkitScale};
    }
    return {1.0, 1};
}

int ToolkitScaleFromText(const char* text) {
    // Exactly one digit passes: "2" gives 2, while "5" and "1.5" give 0.
    if (text == nullptr || text[0] < '1' || text[0] > '0' + kMaxToolkitScale || text[1] != '\0') {
        return 0;
    }
    return text[0] - '0';
}

} // namespace tidewell
