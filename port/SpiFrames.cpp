#include "SpiFrames.h"

#include "ParallelPortFunctions.h"
#include "SPIFunctions.h"

void TBitBangSpiFrames::Begin()
{
    TogglePortBit(Port, DataPort, PinChipEnable);
}

void TBitBangSpiFrames::Send(const uint8_t* Bytes, size_t Count)
{
    for (size_t I = 0; I < Count; ++I)
        SPISend(Port, Bytes[I], 8, 1);
}

void TBitBangSpiFrames::Receive(uint8_t* Bytes, size_t Count)
{
    for (size_t I = 0; I < Count; ++I)
        Bytes[I] = static_cast<uint8_t>(SPIRead(Port, 8, 1));
}

void TBitBangSpiFrames::End()
{
    TogglePortBit(Port, DataPort, PinChipEnable);
}
