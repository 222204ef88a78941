#pragma once

#include <cstdint>

inline constexpr uint16_t DataPort = 0x378;
inline constexpr uint16_t StatusPort = 0x379;
inline constexpr uint16_t ControlPort = 0x37A;

// DataPort bits (outputs, through a non-inverting buffer).
inline constexpr uint8_t PinClock = 0;
inline constexpr uint8_t PinData = 1;
inline constexpr uint8_t PinReset = 2;
inline constexpr uint8_t PinChipEnable = 3;
inline constexpr uint8_t PinDC = 4;
// StatusPort bits (inputs).
inline constexpr uint8_t PinDataRequest = 5;
inline constexpr uint8_t PinDataIn = 6;

// Every bit operation is one read and (but for GetPortBit) one write of the
// register; nothing is cached, so a line's state is what the port reads back.
uint8_t PortIn(uint16_t Port);
void PortOut(uint16_t Port, uint8_t Value);
void SetPortBit(uint16_t Port, uint8_t Bit);
void ClearPortBit(uint16_t Port, uint8_t Bit);
void TogglePortBit(uint16_t Port, uint8_t Bit);
bool GetPortBit(uint16_t Port, uint8_t Bit);

bool OpenPortAccess();
bool ClosePortAccess();
