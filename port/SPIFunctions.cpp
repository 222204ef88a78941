#include "SPIFunctions.h"

#include "ParallelPortFunctions.h"
#include "Session.h"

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

void PutDataBit(TPortBackend& Port, bool Bit)
{
    if (Bit)
        SetPortBit(Port, DataPort, PinData);
    else
        ClearPortBit(Port, DataPort, PinData);
}

void PulseClock(TPortBackend& Port)
{
    TogglePortBit(Port, DataPort, PinClock);
    TogglePortBit(Port, DataPort, PinClock);
}

// The only pacing of a read; volatile keeps an optimiser from dropping it.
void ReadCountdown()
{
    volatile int Counter = 2001;
    while (Counter > 0)
        Counter = Counter - 1;
}

} // namespace

void SPISend(TPortBackend& Port, uint16_t Value, uint8_t Bits, uint8_t Order)
{
    for (unsigned I = 0; I < Bits; ++I) {
        PutDataBit(Port, BitToSend(Value, Bits, Order, I));
        PulseClock(Port);
    }
}

uint16_t SPIRead(TPortBackend& Port, uint8_t Bits, uint8_t Order)
{
    uint16_t Result = 0;
    for (unsigned I = 0; I < Bits; ++I) {
        ReadCountdown();
        const unsigned Sample = GetPortBit(Port, StatusPort, PinDataIn) ? 1u : 0u;
        const unsigned Position = BitPosition(Bits, Order, I);
        if (Position < 16)
            Result = static_cast<uint16_t>(Result + (Sample << Position));
        PulseClock(Port);
    }
    return Result;
}

void SPISendSync(TPortBackend& Port, uint16_t Value, uint8_t Bits, uint8_t Order)
{
    for (unsigned I = 0; I < Bits; ++I) {
        if (I == 0)
            TogglePortBit(Port, DataPort, PinDC);
        PutDataBit(Port, BitToSend(Value, Bits, Order, I));
        PulseClock(Port);
        if (I == 0)
            TogglePortBit(Port, DataPort, PinDC);
    }
}

void Delay(TSession& Session, int32_t Milliseconds, bool ProcessMessages)
{
    TMillisecondClock& Clock = Session.Clock();
    const uint32_t Start = Clock.Milliseconds();
    int64_t Elapsed = 0;
    do {
        if (ProcessMessages)
            Session.ProcessMessages();
        const int32_t Signed = static_cast<int32_t>(Clock.Milliseconds() - Start);
        Elapsed = Signed < 0 ? -static_cast<int64_t>(Signed) : Signed;
    } while (Elapsed < Milliseconds);
}
