#include "Mp3Decoder.h"

#include <mpg123.h>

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
        return TFrame{reinterpret_cast<const int16_t*>(Audio), Bytes / (2u * static_cast<unsigned>(Channels)),
            static_cast<unsigned>(Channels), static_cast<unsigned>(Rate), static_cast<unsigned>(Info.bitrate),
            Info.mode != MPG123_M_MONO};
    }
}
