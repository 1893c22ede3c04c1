#pragma once

namespace tidewell {

// The twiddles of a 256-point DFT, W^m = e^(-2 pi i m / 256), from a table of the quarter wave
// (correctly rounded cosines), so that they are the same doubles on every platform and with
// every maths library.
struct DftTwiddle {
    double real, imaginary;
};

DftTwiddle DftTwiddle256(int m);

} // namespace tidewell
