#pragma once

#include <array>
#include <cstdint>

// The seven lines of the bus as one word: the five outputs on the bits they
// have on the data register, then the two inputs.
namespace Line {
inline constexpr unsigned SCL = 0;
inline constexpr unsigned SI = 1;
inline constexpr unsigned RES = 2;
inline constexpr unsigned CE = 3;
inline constexpr unsigned DC = 4;
inline constexpr unsigned SO = 5;
inline constexpr unsigned DREQ = 6;
inline constexpr unsigned Count = 7;
inline constexpr uint8_t OutputMask = 0x1F;
// Not a line: set in a trace while no chip drives SO, which then reads as
// its pull-up does. The analyser draws it apart; VCD files never hold it.
inline constexpr unsigned SerialOutOpen = 7;
inline constexpr uint8_t LevelsMask = 0x7F;

inline constexpr std::array<const char*, Count> Names = {"SCL", "SI", "RES", "CE", "DC", "SO", "DREQ"};

constexpr bool Level(uint8_t Lines, unsigned Which)
{
    return ((Lines >> Which) & 1u) != 0;
}
} // namespace Line
