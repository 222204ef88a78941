#pragma once

#include <cstdint>

// The VS1001's serial command interface: opcodes, the registers the program
// and the bench's model use, and their values that matter.
namespace Vs1001 {
inline constexpr uint8_t OpWrite = 0x02;
inline constexpr uint8_t OpRead = 0x03;
inline constexpr uint8_t Mode = 0x00;
inline constexpr uint8_t Status = 0x01;
inline constexpr uint8_t ClockF = 0x03;
inline constexpr uint8_t DecodeTime = 0x04;
inline constexpr uint8_t AuData = 0x05;
inline constexpr uint8_t Volume = 0x0B;
inline constexpr uint16_t ModeReset = 0x0004;
inline constexpr uint16_t ClockF12288kHz = 0x9800;
inline constexpr uint16_t ClockF24576kHz = 0x3000;
} // namespace Vs1001
