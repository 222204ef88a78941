#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

// IMA ADPCM in the blocks WAV files (format 0x11) hold: per channel a
// 4-byte header (first sample, step index), then nibbles, low one first,
// in groups of 4 bytes per channel.
struct TImaChannel {
    int Predicted = 0;
    int StepIndex = 0;
};

// One block into interleaved samples; false for a block too short or with a
// step index past the table.
bool DecodeImaBlock(std::span<const uint8_t> Block, unsigned Channels, std::vector<int16_t>& Samples);
// Samples per block of this size.
size_t ImaSamplesPerBlock(size_t BlockBytes, unsigned Channels);
// One mono block of 1 + 2 * (Bytes - 4) samples, the state carried on.
std::vector<uint8_t> EncodeImaBlock(std::span<const int16_t> Samples, TImaChannel& State);
