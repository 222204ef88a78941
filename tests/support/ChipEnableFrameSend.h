#pragma once

#include "port/ParallelPortFunctions.h"
#include "port/SPIFunctions.h"

#include <cstdint>
#include <initializer_list>

// Whole bytes, MSB first, in one frame with chip enable low (resting high),
// D/C as given.
inline void SendFrame(TPortBackend& Port, std::initializer_list<uint8_t> Bytes, bool Data = false)
{
    if (Data)
        SetPortBit(Port, DataPort, PinDC);
    else
        ClearPortBit(Port, DataPort, PinDC);
    ClearPortBit(Port, DataPort, PinChipEnable);
    for (uint8_t Byte : Bytes)
        SPISend(Port, Byte, 8, 1);
    SetPortBit(Port, DataPort, PinChipEnable);
}
