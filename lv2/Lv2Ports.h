#pragma once

#include <cstdint>

namespace tidewell {

// The plug-in's ports in index order: stereo audio in, stereo audio out, one control input per
// parameter in the parameter's index order (plain units), the "enabled" switch (0 = bypassed)
// and the latency output. The bundle's description and the adapter both number them from here.
class Lv2Ports {
public:
    static constexpr uint32_t kAudioInLeft = 0;
    static constexpr uint32_t kAudioInRight = 1;
    static constexpr uint32_t kAudioOutLeft = 2;
    static constexpr uint32_t kAudioOutRight = 3;
    static constexpr int kAudioChannels = 2;

    explicit Lv2Ports(int nParams) : mParams(nParams) {}

    uint32_t Param(int paramIndex) const { return kFirstParam + static_cast<uint32_t>(paramIndex); }
    uint32_t Enabled() const { return Param(mParams); }
    uint32_t Latency() const { return Enabled() + 1; }
    uint32_t Count() const { return Latency() + 1; }
    // The parameter index of a control port, or -1 for any other port.
    int ParamAt(uint32_t port) const {
        return port >= kFirstParam && port < Enabled() ? static_cast<int>(port - kFirstParam) : -1;
    }

private:
    static constexpr uint32_t kFirstParam = 4;
    int mParams;
};

} // namespace tidewell
