#pragma once

#include <complex>
#include <memory>

namespace tidewell {

// The analysis FFT's real transform with the FFT library's own code compiled a second time, for
// AVX2: the same operations in the same order, so the same doubles as the plain plan. Run only
// where CpuRunsWideVectors() holds; in builds without the wide loops it is the plain code.
class WideRealFft {
public:
    // Makes the plan of a real transform of 2 * complexLength samples (the only allocation),
    // where the wide code runs; elsewhere there is no plan and nothing may be transformed.
    explicit WideRealFft(int complexLength);
    ~WideRealFft();
    WideRealFft(const WideRealFft&) = delete;
    WideRealFft& operator=(const WideRealFft&) = delete;

    // Writes complexLength bins, packed as the plain plan's transform_real packs them.
    void TransformReal(const double* input, std::complex<double>* output) const;

private:
    struct Plan;
    std::unique_ptr<Plan> plan;
};

} // namespace tidewell
