#include "Mp3Decoder.h"

#include <mpg123.h>

#include <algorithm>
#include <stdexcept>
#include <string>

TMp3Decoder::TMp3Decoder()
{
    int Error = MPG123_OK;
    Handle = mpg123_new(nullptr, &Error);
    if (!Handle)
        throw std::runtime_error(std::string("Cannot start the MP3 decoder: ") + mpg123_plain_strerror(Error));
    Configure(Handle);
    Restart();
}

TMp3Decoder::~TMp3Decoder()
{
    mpg123_delete(Handle);
}

void TMp3Decoder::Configure(mpg123_handle* Handle)
{
    mpg123_param(Handle, MPG123_REMOVE_FLAGS, MPG123_GAPLESS, 0);
    mpg123_param(Handle, MPG123_ADD_FLAGS, MPG123_QUIET, 0);
    mpg123_format_none(Handle);
    const long* Rates = nullptr;
    size_t Count = 0;
    mpg123_rates(&Rates, &Count);
    for (size_t I = 0; I < Count; ++I)
        mpg123_format(Handle, Rates[I], MPG123_MONO | MPG123_STEREO, MPG123_ENC_SIGNED_16);
}

void TMp3Decoder::Restart()
{
    mpg123_close(Handle);
    if (mpg123_open_feed(Handle) != MPG123_OK)
        throw std::runtime_error(std::string("Cannot start the MP3 decoder: ") + mpg123_strerror(Handle));
}

void TMp3Decoder::Feed(const uint8_t* Bytes, size_t Count)
{
    if (mpg123_feed(Handle, Bytes, Count) != MPG123_OK)
        throw std::runtime_error(std::string("MP3 decoder: ") + mpg123_strerror(Handle));
}

namespace {
// The frame's header as its stream gives it, from what libmpg123 says of
// it; the padding bit, which it does not say, left clear.
uint32_t HeaderOf(const mpg123_frameinfo2& Info)
{
    static constexpr unsigned Rates[3][3] = {{44100, 48000, 32000}, {22050, 24000, 16000}, {11025, 12000, 8000}};
    static constexpr unsigned Layer3[2][16] = {{0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 0},
        {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0}};
    static constexpr unsigned VersionBits[3] = {3, 2, 0};
    const unsigned Version = std::min<unsigned>(Info.version, 2);
    unsigned RateIndex = 3;
    for (unsigned I = 0; I < 3; ++I)
        if (Rates[Version][I] == static_cast<unsigned>(Info.rate))
            RateIndex = I;
    unsigned BitRateIndex = 0;
    if (Info.layer == 3)
        for (unsigned I = 1; I < 15; ++I)
            if (Layer3[Version == 0 ? 0 : 1][I] == static_cast<unsigned>(Info.bitrate))
                BitRateIndex = I;
    return 0xFFE00000u | VersionBits[Version] << 19 | (4u - static_cast<unsigned>(Info.layer)) << 17
        | ((Info.flags & MPG123_CRC) ? 0u : 1u) << 16 | BitRateIndex << 12 | RateIndex << 10
        | ((Info.flags & MPG123_PRIVATE) ? 1u : 0u) << 8 | static_cast<unsigned>(Info.mode) << 6
        | static_cast<unsigned>(Info.mode_ext) << 4 | ((Info.flags & MPG123_COPYRIGHT) ? 1u : 0u) << 3
        | ((Info.flags & MPG123_ORIGINAL) ? 1u : 0u) << 2 | static_cast<unsigned>(Info.emphasis);
}
} // namespace

std::optional<TMp3Decoder::TFrame> TMp3Decoder::NextFrame()
{
    for (;;) {
        off_t Number = 0;
        unsigned char* Audio = nullptr;
        size_t Bytes = 0;
        const int Result = mpg123_decode_frame(Handle, &Number, &Audio, &Bytes);
        if (Result == MPG123_NEW_FORMAT)
            continue;
        if (Result == MPG123_NEED_MORE)
            return std::nullopt;
        if (Result != MPG123_OK) {
            // Damaged data: drop what the decoder holds and look for the next frame.
            Restart();
            return std::nullopt;
        }
        if (Bytes == 0)
            continue;
        long Rate = 0;
        int Channels = 0;
        int Encoding = 0;
        mpg123_getformat(Handle, &Rate, &Channels, &Encoding);
        mpg123_frameinfo2 Info{};
        mpg123_info2(Handle, &Info);
        const uint32_t Header = HeaderOf(Info);
        return TFrame{reinterpret_cast<const int16_t*>(Audio), Bytes / (2u * static_cast<unsigned>(Channels)),
            static_cast<unsigned>(Channels), static_cast<unsigned>(Rate), static_cast<unsigned>(Info.bitrate),
            Info.mode != MPG123_M_MONO, static_cast<uint32_t>(Header)};
    }
}
