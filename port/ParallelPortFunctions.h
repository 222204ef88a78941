#pragma once

#include "PortBackend.h"

#include <cstdint>

class TSession;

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
// register on the port given; a backend with its data cached answers the
// data-register read from the last write. They are the engine's inner loop,
// hence inline.
inline uint8_t PortIn(TPortBackend& Backend, uint16_t Port)
{
    return Backend.In(Port);
}

inline void PortOut(TPortBackend& Backend, uint16_t Port, uint8_t Value)
{
    Backend.Out(Port, Value);
}

// Lines at rest, as "Init Port" leaves them: chip enable and reset high,
// clock low.
inline void PutLinesAtRest(TPortBackend& Backend)
{
    Backend.Out(DataPort, uint8_t(1u << PinChipEnable | 1u << PinReset));
}

inline uint8_t PortBitMask(uint8_t Bit)
{
    return static_cast<uint8_t>(1u << (Bit & 7u));
}

inline void SetPortBit(TPortBackend& Backend, uint16_t Port, uint8_t Bit)
{
    Backend.Out(Port, Backend.In(Port) | PortBitMask(Bit));
}

inline void ClearPortBit(TPortBackend& Backend, uint16_t Port, uint8_t Bit)
{
    Backend.Out(Port, Backend.In(Port) & static_cast<uint8_t>(0xFF - PortBitMask(Bit)));
}

inline void TogglePortBit(TPortBackend& Backend, uint16_t Port, uint8_t Bit)
{
    const uint8_t Value = Backend.In(Port);
    const uint8_t Mask = PortBitMask(Bit);
    Backend.Out(Port, (Value & Mask) ? static_cast<uint8_t>(Value & ~Mask) : static_cast<uint8_t>(Value | Mask));
}

inline bool GetPortBit(TPortBackend& Backend, uint16_t Port, uint8_t Bit)
{
    return (Backend.In(Port) & PortBitMask(Bit)) != 0;
}

bool OpenPortAccess(TSession& Session);
bool ClosePortAccess(TSession& Session);
