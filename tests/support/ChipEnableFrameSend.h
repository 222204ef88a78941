#pragma once

#include "port/ParallelPortFunctions.h"
#include "port/SPIFunctions.h"

#include <cstddef>
#include <cstdint>
#include <initializer_list>

// Whole bytes, MSB first, in one frame with chip enable low (resting high),
// D/C as given.
inline void SendFrame(TPortBackend& Port, const uint8_t* Bytes, size_t Count, bool Data)
{
    if (Data)
        SetPortBit(Port, DataPort, PinDC);
    else
        ClearPortBit(Port, DataPort, PinDC);
    ClearPortBit(Port, DataPort, PinChipEnable);
    for (size_t I = 0; I < Count; ++I)
        SPISend(Port, Bytes[I], 8, 1);
    SetPortBit(Port, DataPort, PinChipEnable);
}

inline void SendFrame(TPortBackend& Port, std::initializer_list<uint8_t> Bytes, bool Data = false)
{
    SendFrame(Port, Bytes.begin(), Bytes.size(), Data);
}
