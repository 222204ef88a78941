#pragma once

#include <cstdint>

// The command set of 25-series serial NOR flash, as the chips and the
// programmer speak it: one opcode byte, then a 24-bit address MSB first where
// the command takes one.
namespace SpiNor {
inline constexpr uint8_t OpPageProgram = 0x02;
inline constexpr uint8_t OpRead = 0x03;
inline constexpr uint8_t OpWriteDisable = 0x04;
inline constexpr uint8_t OpReadStatus = 0x05;
inline constexpr uint8_t OpWriteEnable = 0x06;
inline constexpr uint8_t OpSectorErase = 0x20;
inline constexpr uint8_t OpChipErase = 0xC7;
inline constexpr uint8_t OpChipEraseAlt = 0x60;
inline constexpr uint8_t OpJedecId = 0x9F;

inline constexpr uint8_t StatusBusy = 0x01; // WIP
inline constexpr uint8_t StatusWriteEnabled = 0x02; // WEL

inline constexpr uint32_t PageSize = 256;
inline constexpr uint32_t SectorSize = 4096;
} // namespace SpiNor
