#pragma once

#include "NokiaGraphicFunctions.h"

#include <array>
#include <cstdint>

class TSession;

// The PCD8544's command bytes and how the program frames them on the port:
// chip enable toggled around each frame (it rests high once initialised),
// D/C low for commands and high for display data, bytes MSB first.
namespace LcdCommand {
inline constexpr uint8_t ExtendedSet = 0x21;
inline constexpr uint8_t BasicSet = 0x20;
inline constexpr uint8_t Vop = 0x80;
inline constexpr uint8_t TemperatureCoefficient = 0x04;
inline constexpr uint8_t Bias = 0x10;
inline constexpr uint8_t ColumnZero = 0x80;
inline constexpr uint8_t BankZero = 0x40;
inline constexpr std::array<uint8_t, 4> DisplayModes = {0x08, 0x0C, 0x09, 0x0D};
} // namespace LcdCommand

// Reset pulse, then extended set, Vop 49, temperature 2, bias 6, basic set,
// normal display, address 0,0 in one frame.
void LcdInitialise(TSession& Session);
// 504 zero data bytes wherever the address stands, then the address to 0,0.
void LcdClearDisplay(TSession& Session);
// One extended-set setting: 21, the value byte, 20.
void LcdSendSetting(TSession& Session, uint8_t ValueByte);
// Display mode item 0..3; any other item sends nothing inside the frame.
void LcdSendMode(TSession& Session, int Item);
// A full screen: the address to 0,0, then 504 data bytes in buffer order.
void LcdSendScreen(TSession& Session, const std::array<uint8_t, 504>& Bytes);
// Data bytes alone, at whatever address the controller holds.
void LcdSendData(TSession& Session, const uint8_t* Bytes, int Count);
// A frame buffer to the panel, as a full screen.
void LcdTransferBuffer(TSession& Session, const TLcdBuffer& Buffer);
