#pragma once

#include <cstdint>

namespace tidewell {

// A plug-in's ports in index order: its audio inputs (one or two), stereo audio out, one
// control input per parameter in the parameter's index order (plain units), the "enabled"
// switch (0 = bypassed) and the latency output. The bundle's description and the adapter both
// number them from here.
class Lv2Ports {
public:
    static constexpr int kOutputs = 2;

    Lv2Ports(int inputs, int nParams) : mInputs(inputs), mParams(nParams) {}

    int Inputs() const { return mInputs; }
    uint32_t AudioIn(int channel) const { return static_cast<uint32_t>(channel); }
    uint32_t AudioOut(int channel) const { return static_cast<uint32_t>(mInputs + channel); }
    uint32_t Param(int paramIndex) const {
        return static_cast<uint32_t>(mInputs + kOutputs + paramIndex);
    }
    uint32_t Enabled() const { return Param(mParams); }
    uint32_t Latency() const { return Enabled() + 1; }
    uint32_t Count() const { return Latency() + 1; }
    // The parameter index of a control port, or -1 for any other port.
    int ParamAt(uint32_t port) const {
        return port >= Param(0) && port < Enabled() ? static_cast<int>(port - Param(0)) : -1;
    }

private:
    int mInputs;
    int mParams;
};

} // namespace tidewell
