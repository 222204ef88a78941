#pragma once

#include <cstddef>
#include <cstdint>

// A stretch of decoded sound: interleaved 16-bit samples, valid until the
// decoder that made it is called again.
struct TSoundFrame {
    const int16_t* Samples;
    size_t Frames;
    unsigned Channels;
    unsigned SampleRate;
};
