#pragma once

namespace tidewell {

// One short MIDI message at a sample offset in the block.
struct IMidiMessage {
    int offset = 0;
    unsigned char status = 0;
    unsigned char data1 = 0;
    unsigned char data2 = 0;
};

} // namespace tidewell
