#include "ParallelPortFunctions.h"

#include "PortBackend.h"

namespace {

constexpr uint8_t BitMask(uint8_t Bit)
{
    return static_cast<uint8_t>(1u << (Bit & 7u));
}

} // namespace

uint8_t PortIn(uint16_t Port)
{
    return ActivePortBackend().In(Port);
}

void PortOut(uint16_t Port, uint8_t Value)
{
    ActivePortBackend().Out(Port, Value);
}

void SetPortBit(uint16_t Port, uint8_t Bit)
{
    PortOut(Port, PortIn(Port) | BitMask(Bit));
}

void ClearPortBit(uint16_t Port, uint8_t Bit)
{
    PortOut(Port, PortIn(Port) & static_cast<uint8_t>(0xFF - BitMask(Bit)));
}

void TogglePortBit(uint16_t Port, uint8_t Bit)
{
    const uint8_t Value = PortIn(Port);
    const uint8_t Mask = BitMask(Bit);
    PortOut(Port, (Value & Mask) ? static_cast<uint8_t>(Value & ~Mask) : static_cast<uint8_t>(Value | Mask));
}

bool GetPortBit(uint16_t Port, uint8_t Bit)
{
    return (PortIn(Port) & BitMask(Bit)) != 0;
}

bool OpenPortAccess()
{
    return ActivePortBackend().Open();
}

bool ClosePortAccess()
{
    return ActivePortBackend().Close();
}
