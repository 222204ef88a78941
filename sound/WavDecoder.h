#pragma once

#include "SoundFrame.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// A RIFF WAVE stream as it arrives: 8- or 16-bit linear PCM, or IMA ADPCM
// (format 0x11), mono or stereo, as the VS10xx chips play them. Chunks
// before the sound are skipped as they stream past and of the format chunk
// only its first 16 bytes are kept, so the bytes held stay bounded whatever
// the chunks' sizes say.
class TWavDecoder {
public:
    void Restart();
    void Feed(const uint8_t* Bytes, size_t Count);
    std::optional<TSoundFrame> NextFrame();
    // Why the stream cannot be played ("24-bit PCM"), empty while it can.
    const std::string& Refusal() const { return Refused; }
    // Bytes per second of the stream, 0 before its format is known.
    uint32_t ByteRate() const { return Format.ByteRate; }
    // Stream bytes kept for a header or a frame not yet whole.
    size_t HeldBytes() const { return Held.size(); }

private:
    enum class TStage { Riff, ChunkHeader, FormatChunk, Skip, Data };
    struct TFormat {
        uint16_t Tag = 0;
        unsigned Channels = 0;
        uint32_t SampleRate = 0;
        uint32_t ByteRate = 0;
        uint16_t BlockAlign = 0;
        uint16_t Bits = 0;
    };
    // The bytes the stage reads whole before it goes on.
    size_t Needed() const;
    void StageRead();
    void ChunkHeaderRead();
    bool TakeFormat(const uint8_t* Chunk);

    TStage Stage = TStage::Riff;
    std::vector<uint8_t> Held;
    uint64_t SkipLeft = 0;
    uint64_t DataLeft = 0;
    TFormat Format;
    std::string Refused;
    std::vector<int16_t> Samples;
};
