#include "SPIFunctions.h"

#include "EngineHost.h"
#include "ParallelPortFunctions.h"

namespace {

unsigned BitPosition(uint8_t Bits, uint8_t Order, unsigned I)
{
    return Order == 1 ? Bits - 1u - I : I;
}

// Positions above 15 lie outside the 16-bit word and count as 0.
bool BitToSend(uint16_t Value, uint8_t Bits, uint8_t Order, unsigned I)
{
    const unsigned Position = BitPosition(Bits, Order, I);
    return Position < 16 && ((Value >> Position) & 1u) != 0;
}

void PutDataBit(bool Bit)
{
    if (Bit)
        SetPortBit(DataPort, PinData);
    else
        ClearPortBit(DataPort, PinData);
}

void PulseClock()
{
    TogglePortBit(DataPort, PinClock);
    TogglePortBit(DataPort, PinClock);
}

// The only pacing of a read; volatile keeps an optimiser from dropping it.
void ReadCountdown()
{
    volatile int Counter = 2001;
    while (Counter > 0)
        Counter = Counter - 1;
}

} // namespace

void SPISend(uint16_t Value, uint8_t Bits, uint8_t Order)
{
    for (unsigned I = 0; I < Bits; ++I) {
        PutDataBit(BitToSend(Value, Bits, Order, I));
        PulseClock();
    }
}

uint16_t SPIRead(uint8_t Bits, uint8_t Order)
{
    uint16_t Result = 0;
    for (unsigned I = 0; I < Bits; ++I) {
        ReadCountdown();
        const unsigned Sample = GetPortBit(StatusPort, PinDataIn) ? 1u : 0u;
        const unsigned Position = BitPosition(Bits, Order, I);
        if (Position < 16)
            Result = static_cast<uint16_t>(Result + (Sample << Position));
        PulseClock();
    }
    return Result;
}

void SPISendSync(uint16_t Value, uint8_t Bits, uint8_t Order)
{
    for (unsigned I = 0; I < Bits; ++I) {
        if (I == 0)
            TogglePortBit(DataPort, PinDC);
        PutDataBit(BitToSend(Value, Bits, Order, I));
        PulseClock();
        if (I == 0)
            TogglePortBit(DataPort, PinDC);
    }
}

void Delay(int32_t Milliseconds, bool ProcessMessages)
{
    TMillisecondClock& Clock = ActiveMillisecondClock();
    const uint32_t Start = Clock.Milliseconds();
    int64_t Elapsed = 0;
    do {
        if (ProcessMessages)
            ProcessPendingMessages();
        const int32_t Signed = static_cast<int32_t>(Clock.Milliseconds() - Start);
        Elapsed = Signed < 0 ? -static_cast<int64_t>(Signed) : Signed;
    } while (Elapsed < Milliseconds);
}
