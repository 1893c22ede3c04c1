#pragma once

namespace tidewell {

// A legal pair of input and output channel counts.
struct ChannelConfig {
    int nIn = 0;
    int nOut = 0;
};

} // namespace tidewell
