#include "ImaAdpcm.h"

#include <algorithm>
#include <array>
#include <utility>

namespace {
constexpr std::array<int, 89> Steps = {7, 8, 9, 10, 11, 12, 13, 14, 16, 17, 19, 21, 23, 25, 28, 31, 34, 37, 41, 45, 50,
    55, 60, 66, 73, 80, 88, 97, 107, 118, 130, 143, 157, 173, 190, 209, 230, 253, 279, 307, 337, 371, 408, 449, 494,
    544, 598, 658, 724, 796, 876, 963, 1060, 1166, 1282, 1411, 1552, 1707, 1878, 2066, 2272, 2499, 2749, 3024, 3327,
    3660, 4026, 4428, 4871, 5358, 5894, 6484, 7132, 7845, 8630, 9493, 10442, 11487, 12635, 13899, 15289, 16818, 18500,
    20350, 22385, 24623, 27086, 29794, 32767};
constexpr std::array<int, 16> IndexChanges = {-1, -1, -1, -1, 2, 4, 6, 8, -1, -1, -1, -1, 2, 4, 6, 8};

int16_t Expand(TImaChannel& State, uint8_t Nibble)
{
    const int Step = Steps[static_cast<size_t>(State.StepIndex)];
    int Difference = Step >> 3;
    if (Nibble & 4)
        Difference += Step;
    if (Nibble & 2)
        Difference += Step >> 1;
    if (Nibble & 1)
        Difference += Step >> 2;
    State.Predicted = std::clamp(State.Predicted + ((Nibble & 8) ? -Difference : Difference), -32768, 32767);
    State.StepIndex = std::clamp(State.StepIndex + IndexChanges[Nibble], 0, 88);
    return static_cast<int16_t>(State.Predicted);
}

uint8_t Compress(TImaChannel& State, int16_t Sample)
{
    const int Step = Steps[static_cast<size_t>(State.StepIndex)];
    int Difference = Sample - State.Predicted;
    uint8_t Nibble = 0;
    if (Difference < 0) {
        Nibble = 8;
        Difference = -Difference;
    }
    for (const auto& [Bit, Threshold] : {std::pair<uint8_t, int>{4, Step}, {2, Step >> 1}, {1, Step >> 2}}) {
        if (Difference >= Threshold) {
            Nibble |= Bit;
            Difference -= Threshold;
        }
    }
    // The decoder's own arithmetic keeps both sides in step.
    Expand(State, Nibble);
    return Nibble;
}
} // namespace

size_t ImaSamplesPerBlock(size_t BlockBytes, unsigned Channels)
{
    if (Channels == 0 || BlockBytes < 4 * Channels)
        return 0;
    return 1 + (BlockBytes - 4 * Channels) * 2 / Channels;
}

bool DecodeImaBlock(std::span<const uint8_t> Block, unsigned Channels, std::vector<int16_t>& Samples)
{
    const size_t PerChannel = ImaSamplesPerBlock(Block.size(), Channels);
    if (PerChannel == 0 || (Block.size() - 4 * Channels) % (4 * Channels) != 0)
        return false;
    std::vector<TImaChannel> States(Channels);
    Samples.assign(PerChannel * Channels, 0);
    for (unsigned C = 0; C < Channels; ++C) {
        const uint8_t* Header = &Block[4 * C];
        States[C].Predicted = static_cast<int16_t>(Header[0] | Header[1] << 8);
        States[C].StepIndex = Header[2];
        if (States[C].StepIndex > 88)
            return false;
        Samples[C] = static_cast<int16_t>(States[C].Predicted);
    }
    size_t At = 4 * Channels;
    for (size_t Group = 0; At < Block.size(); ++Group)
        for (unsigned C = 0; C < Channels; ++C, At += 4)
            for (size_t Byte = 0; Byte < 4; ++Byte)
                for (unsigned Half = 0; Half < 2; ++Half) {
                    const auto Nibble = static_cast<uint8_t>((Block[At + Byte] >> (4 * Half)) & 0x0F);
                    const size_t Index = 1 + Group * 8 + Byte * 2 + Half;
                    Samples[Index * Channels + C] = Expand(States[C], Nibble);
                }
    return true;
}

std::vector<uint8_t> EncodeImaBlock(std::span<const int16_t> Samples, TImaChannel& State)
{
    std::vector<uint8_t> Block;
    State.Predicted = Samples.empty() ? State.Predicted : Samples[0];
    Block.push_back(static_cast<uint8_t>(State.Predicted));
    Block.push_back(static_cast<uint8_t>(State.Predicted >> 8));
    Block.push_back(static_cast<uint8_t>(State.StepIndex));
    Block.push_back(0);
    for (size_t I = 1; I + 1 < Samples.size(); I += 2) {
        const uint8_t Low = Compress(State, Samples[I]);
        const uint8_t High = Compress(State, Samples[I + 1]);
        Block.push_back(static_cast<uint8_t>(Low | High << 4));
    }
    return Block;
}
