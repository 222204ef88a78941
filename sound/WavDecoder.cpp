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
// A format chunk is at most 18 bytes and cbSize's 65535 more; of it, the
// fields up to the bits per sample are what the chip needs.
constexpr uint32_t MostFormatBytes = 18 + 0xFFFF;
constexpr size_t FormatBytesKept = 16;
constexpr uint64_t MostChunkBeforeSound = 1u << 20;

uint32_t Little32(const uint8_t* Bytes)
{
    return Bytes[0] | Bytes[1] << 8 | Bytes[2] << 16 | static_cast<uint32_t>(Bytes[3]) << 24;
}
uint16_t Little16(const uint8_t* Bytes)
{
    return static_cast<uint16_t>(Bytes[0] | Bytes[1] << 8);
}
// The sheets list PCM and IMA ADPCM alone for WAV (VS1053b data sheet 1.22,
// the features on page 1; VS1003 data sheet 1.08, 9.7), not the wrapping
// of either in WAVE_FORMAT_EXTENSIBLE.
constexpr uint16_t TagExtensible = 0xFFFE;

std::string FormatName(uint16_t Tag)
{
    char Text[24];
    std::snprintf(Text, sizeof Text, "WAV format 0x%04X", Tag);
    return Tag == TagExtensible ? std::string(Text) + " (WAVE_FORMAT_EXTENSIBLE)" : Text;
}
} // namespace

void TWavDecoder::Restart()
{
    *this = TWavDecoder();
}

void TWavDecoder::Feed(const uint8_t* Bytes, size_t Count)
{
    while (Count > 0 && Refused.empty()) {
        size_t Taken = 0;
        if (Stage == TStage::Skip) {
            Taken = static_cast<size_t>(std::min<uint64_t>(SkipLeft, Count));
            SkipLeft -= Taken;
            if (SkipLeft == 0)
                Stage = TStage::ChunkHeader;
        } else if (Stage == TStage::Data) {
            // Past the data chunk, bytes (a player's end fill) are no sound.
            Taken = Count;
            const uint64_t Room = DataLeft - std::min<uint64_t>(DataLeft, Held.size());
            Held.insert(Held.end(), Bytes, Bytes + std::min<uint64_t>(Room, Count));
        } else {
            Taken = std::min(Needed() - Held.size(), Count);
            Held.insert(Held.end(), Bytes, Bytes + Taken);
            if (Held.size() == Needed())
                StageRead();
        }
        Bytes += Taken;
        Count -= Taken;
    }
}

size_t TWavDecoder::Needed() const
{
    switch (Stage) {
    case TStage::Riff:
        return 12;
    case TStage::ChunkHeader:
        return 8;
    case TStage::FormatChunk:
        return FormatBytesKept;
    case TStage::Skip:
    case TStage::Data:
        break;
    }
    return 0;
}

// RIFF, WAVE, then chunks until "data"; the format must come first.
void TWavDecoder::StageRead()
{
    switch (Stage) {
    case TStage::Riff:
        if (std::memcmp(Held.data(), "RIFF", 4) != 0 || std::memcmp(Held.data() + 8, "WAVE", 4) != 0)
            Refused = "no RIFF WAVE header";
        Stage = TStage::ChunkHeader;
        break;
    case TStage::ChunkHeader:
        ChunkHeaderRead();
        break;
    case TStage::FormatChunk:
        TakeFormat(Held.data());
        Stage = SkipLeft == 0 ? TStage::ChunkHeader : TStage::Skip;
        break;
    case TStage::Skip:
    case TStage::Data:
        return;
    }
    Held.clear();
}

void TWavDecoder::ChunkHeaderRead()
{
    const uint32_t Size = Little32(Held.data() + 4);
    const uint64_t Padded = Size + (Size & 1u);
    if (std::memcmp(Held.data(), "data", 4) == 0) {
        if (Format.Tag == 0) {
            Refused = "data before its format";
            return;
        }
        Stage = TStage::Data;
        DataLeft = Size == 0 || Size == UINT32_MAX ? UINT64_MAX : Size;
    } else if (std::memcmp(Held.data(), "fmt ", 4) == 0) {
        if (Size < FormatBytesKept || Size > MostFormatBytes) {
            Refused = "a format chunk of " + std::to_string(Size) + " bytes";
            return;
        }
        Stage = TStage::FormatChunk;
        SkipLeft = Padded - FormatBytesKept;
    } else if (Padded > MostChunkBeforeSound) {
        Refused = "a chunk of " + std::to_string(Size) + " bytes before the sound";
    } else {
        Stage = Padded == 0 ? TStage::ChunkHeader : TStage::Skip;
        SkipLeft = Padded;
    }
}

bool TWavDecoder::TakeFormat(const uint8_t* Chunk)
{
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

std::optional<TSoundFrame> TWavDecoder::NextFrame()
{
    if (!Refused.empty() || Stage != TStage::Data)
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
