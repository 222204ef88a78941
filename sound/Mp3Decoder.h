#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

struct mpg123_handle_struct;

// libmpg123 fed a byte stream as it arrives and asked for one frame at a
// time, as a decoder chip sees it. Output is 16-bit signed, in the stream's
// own rate and channels; gapless trimming is off, as on a chip.
class TMp3Decoder {
public:
    struct TFrame {
        const int16_t* Samples; // interleaved, valid until the next call
        size_t Frames;
        unsigned Channels;
        unsigned SampleRate;
        unsigned BitRateKbps;
        bool Stereo;
        uint32_t Header; // the frame's 4 header bytes, first in the high byte (padding clear)
    };

    TMp3Decoder();
    ~TMp3Decoder();
    TMp3Decoder(const TMp3Decoder&) = delete;
    TMp3Decoder& operator=(const TMp3Decoder&) = delete;

    // Forgets every byte fed and starts as on a new stream.
    void Restart();
    void Feed(const uint8_t* Bytes, size_t Count);
    // The next whole frame, or nothing until more bytes are fed.
    std::optional<TFrame> NextFrame();

    // Settings shared with anything that must decode exactly as this does.
    static void Configure(mpg123_handle_struct* Handle);

private:
    mpg123_handle_struct* Handle = nullptr;
};
