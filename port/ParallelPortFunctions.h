#pragma once

#include "PortBackend.h"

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
// They are the engine's inner loop, hence inline.
inline uint8_t PortIn(uint16_t Port)
{
    return ActivePortBackend().In(Port);
}

inline void PortOut(uint16_t Port, uint8_t Value)
{
    ActivePortBackend().Out(Port, Value);
}

inline uint8_t PortBitMask(uint8_t Bit)
{
    return static_cast<uint8_t>(1u << (Bit & 7u));
}

inline void SetPortBit(uint16_t Port, uint8_t Bit)
{
    PortOut(Port, PortIn(Port) | PortBitMask(Bit));
}

inline void ClearPortBit(uint16_t Port, uint8_t Bit)
{
    PortOut(Port, PortIn(Port) & static_cast<uint8_t>(0xFF - PortBitMask(Bit)));
}

inline void TogglePortBit(uint16_t Port, uint8_t Bit)
{
    const uint8_t Value = PortIn(Port);
    const uint8_t Mask = PortBitMask(Bit);
    PortOut(Port, (Value & Mask) ? static_cast<uint8_t>(Value & ~Mask) : static_cast<uint8_t>(Value | Mask));
}

inline bool GetPortBit(uint16_t Port, uint8_t Bit)
{
    return (PortIn(Port) & PortBitMask(Bit)) != 0;
}

bool OpenPortAccess();
bool ClosePortAccess();
