#include "WavDecoder.h"

#include "ImaAdpcm.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <span>

namespace {
constexpr uint16_t TagPcm = 1;
constexpr uint16_t TagIma = 0x11;
// PCM goes out in pieces of about this many bytes.
constexpr size_t PcmPiece = 4096;

uint32_t Little32(const uint8_t* Bytes)
{
    return Bytes[0] | Bytes[1] << 8 | Bytes[2] << 16 | static_cast<uint32_t>(Bytes[3]) << 24;
}
uint16_t Little16(const uint8_t* Bytes)
{
    return static_cast<uint16_t>(Bytes[0] | Bytes[1] << 8);
}
std::string FormatName(uint16_t Tag)
{
    char Text[24];
    std::snprintf(Text, sizeof Text, "WAV format 0x%04X", Tag);
    return Text;
}
} // namespace

void TWavDecoder::Restart()
{
    *this = TWavDecoder();
}

void TWavDecoder::Feed(const uint8_t* Bytes, size_t Count)
{
    // Past the data chunk, bytes (a player's end fill) are no sound.
    if (Refused.empty() && !(InData && DataLeft == 0))
        Held.insert(Held.end(), Bytes, Bytes + Count);
}

bool TWavDecoder::TakeFormat(const uint8_t* Chunk, uint32_t Size)
{
    if (Size < 16) {
        Refused = "a format chunk of " + std::to_string(Size) + " bytes";
        return false;
    }
    Format = {Little16(Chunk), Little16(Chunk + 2), Little32(Chunk + 4), Little32(Chunk + 8), Little16(Chunk + 12),
        Little16(Chunk + 14)};
    const bool Pcm = Format.Tag == TagPcm && (Format.Bits == 8 || Format.Bits == 16);
    const bool Ima
        = Format.Tag == TagIma && Format.Bits == 4 && ImaSamplesPerBlock(Format.BlockAlign, Format.Channels) > 1;
    if (Format.Channels < 1 || Format.Channels > 2 || Format.SampleRate == 0)
        Refused = std::to_string(Format.Channels) + " channels at " + std::to_string(Format.SampleRate) + " Hz";
    else if (!Pcm && !Ima)
        Refused = Format.Tag == TagPcm ? std::to_string(Format.Bits) + "-bit PCM" : FormatName(Format.Tag);
    return Refused.empty();
}

// RIFF, WAVE, then chunks until "data"; the format must come first.
bool TWavDecoder::ReadHeaders()
{
    if (Held.size() < 12)
        return false;
    if (std::memcmp(Held.data(), "RIFF", 4) != 0 || std::memcmp(Held.data() + 8, "WAVE", 4) != 0) {
        Refused = "no RIFF WAVE header";
        return false;
    }
    At = std::max<size_t>(At, 12);
    while (Held.size() >= At + 8) {
        const uint8_t* Header = Held.data() + At;
        const uint32_t Size = Little32(Header + 4);
        if (std::memcmp(Header, "data", 4) == 0) {
            if (Format.Tag == 0) {
                Refused = "data before its format";
                return false;
            }
            InData = true;
            DataLeft = Size == 0 || Size == UINT32_MAX ? UINT64_MAX : Size;
            Held.erase(Held.begin(), Held.begin() + static_cast<std::ptrdiff_t>(At + 8));
            At = 0;
            return true;
        }
        const uint64_t Padded = Size + (Size & 1u);
        if (std::memcmp(Header, "fmt ", 4) == 0) {
            if (Held.size() < At + 8 + Size)
                return false;
            if (!TakeFormat(Header + 8, Size))
                return false;
        } else if (Padded > (1u << 20)) {
            Refused = "a chunk of " + std::to_string(Size) + " bytes before the sound";
            return false;
        } else if (Held.size() < At + 8 + Padded) {
            return false;
        }
        At += static_cast<size_t>(8 + Padded);
    }
    return false;
}

std::optional<TSoundFrame> TWavDecoder::NextFrame()
{
    if (!Refused.empty() || (!InData && !ReadHeaders()))
        return std::nullopt;
    const size_t Usable = static_cast<size_t>(std::min<uint64_t>(Held.size(), DataLeft));
    size_t Taken = 0;
    if (Format.Tag == TagIma) {
        if (Usable < Format.BlockAlign)
            return std::nullopt;
        Taken = Format.BlockAlign;
        if (!DecodeImaBlock(std::span(Held.data(), Taken), Format.Channels, Samples)) {
            Refused = "a damaged IMA ADPCM block";
            return std::nullopt;
        }
    } else {
        const size_t FrameBytes = Format.Channels * Format.Bits / 8u;
        Taken = std::min(Usable, PcmPiece) / FrameBytes * FrameBytes;
        if (Taken == 0)
            return std::nullopt;
        Samples.resize(Taken * 8 / Format.Bits);
        for (size_t I = 0; I < Samples.size(); ++I)
            Samples[I] = Format.Bits == 8 ? static_cast<int16_t>((Held[I] - 128) * 256)
                                          : static_cast<int16_t>(Little16(&Held[2 * I]));
    }
    Held.erase(Held.begin(), Held.begin() + static_cast<std::ptrdiff_t>(Taken));
    if (DataLeft != UINT64_MAX)
        DataLeft -= Taken;
    return TSoundFrame{Samples.data(), Samples.size() / Format.Channels, Format.Channels, Format.SampleRate};
}
