#pragma once

#include "port/ParallelPortFunctions.h"

#include <array>
#include <cstdint>

// The levels an adapter's lines take at open, before any is made an output:
// chip enable and reset high, the clock and the rest low, as "Init Port"
// leaves them; nothing is selected or reset by opening.
inline constexpr uint8_t RestingLines = 1u << PinChipEnable | 1u << PinReset;

// The five outputs' levels in the data register's order: SCL, SI, RES, CE,
// D/C.
inline std::array<int, 5> LevelsOf(uint8_t Lines)
{
    std::array<int, 5> Levels{};
    for (size_t Bit = 0; Bit < Levels.size(); ++Bit)
        Levels[Bit] = (Lines >> Bit) & 1;
    return Levels;
}
