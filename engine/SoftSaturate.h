#pragma once

namespace tidewell {

// Odd rational approximation of tanh, mapping every input into (-1, 1).
double SoftSaturate(double x);

} // namespace tidewell
