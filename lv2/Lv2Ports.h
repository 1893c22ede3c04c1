#pragma once

#include <cstdint>

namespace tidewell {

// A plug-in's ports in index order: its audio inputs (one or two), stereo audio out, one
// control input per parameter in the parameter's index order (plain units), the "enabled"
// switch (0 = bypassed), the latency output and the display output (an atom sequence carrying
// the effect's display values). The bundle's description and the adapter both number them from
// here.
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
    uint32_t Display() const { return Latency() + 1; }
    uint32_t Count() const { return Display() + 1; }
    // The parameter index of a control port, or -1 for any other port.
    int ParamAt(uint32_t port) const {
        return port >= Param(0) && port < Enabled() ? static_cast<int>(port - Param(0)) : -1;
    }

    // The bytes the display port needs for one event of valueCount values: the sequence's header
    // (16), the event's time and atom header (16), the object's body (8), its one property's key
    // and value header (16), the vector's body (8), then the doubles.
    static constexpr uint32_t DisplayBytes(int valueCount) {
        return 64u + 8u * static_cast<uint32_t>(valueCount);
    }

private:
    int mInputs;
    int mParams;
};

} // namespace tidewell
