#include "Mpsse.h"

#include <algorithm>

using namespace Mpsse;

namespace {

void AppendLength(std::vector<uint8_t>& Commands, size_t Count)
{
    Commands.push_back(static_cast<uint8_t>((Count - 1) & 0xFF));
    Commands.push_back(static_cast<uint8_t>((Count - 1) >> 8));
}

} // namespace

TMpsseBackend::TMpsseBackend(std::unique_ptr<TUsbLink> Link)
    : TUsbAdapterBackend(std::move(Link), {PinScl, PinSi, PinSo, PinCe, PinRes, PinDc, PinDreq})
{
}

TMpsseBackend::~TMpsseBackend()
{
    Close();
}

// The MPSSE is found in step by a command it does not know, which it echoes
// after 0xFA; then the clock and the pins are set, every line low.
std::string TMpsseBackend::SetUp()
{
    const uint8_t Bogus[] = {0xAB};
    Link->Write(Bogus, 1);
    uint8_t Echo[2] = {};
    Link->Read(Echo, 2);
    if (Echo[0] != BadCommand || Echo[1] != 0xAB)
        return Describe() + " does not answer as an MPSSE";
    const uint8_t Setup[] = {NoClockDivideBy5, NoAdaptiveClock, NoThreePhaseClock, LoopbackOff, ClockDivisor,
        SpiClockDivisor & 0xFF, SpiClockDivisor >> 8, SetLowBits, 0, Outputs};
    Link->Write(Setup, sizeof Setup);
    return {};
}

void TMpsseBackend::EncodeLines(uint8_t Lines, std::vector<uint8_t>& Commands)
{
    Commands.insert(Commands.end(), {SetLowBits, PinsOf(Lines), Outputs});
}

void TMpsseBackend::EncodeInputRead(std::vector<uint8_t>& Commands)
{
    Commands.insert(Commands.end(), {GetLowBits, SendImmediate});
}

// Mode 0: the MPSSE puts each bit out on the falling clock edge, so the chip
// takes it on the rising one, and samples SO on the rising edge.
void TMpsseBackend::Send(const uint8_t* Bytes, size_t Count)
{
    for (size_t Done = 0; Done < Count;) {
        const size_t Piece = std::min(Count - Done, MostBytesPerCommand);
        Held.push_back(BytesOutFallingMsb);
        AppendLength(Held, Piece);
        Held.insert(Held.end(), Bytes + Done, Bytes + Done + Piece);
        Done += Piece;
    }
}

void TMpsseBackend::Receive(uint8_t* Bytes, size_t Count)
{
    for (size_t Done = 0; Done < Count;) {
        const size_t Piece = std::min(Count - Done, MostBytesPerCommand);
        Held.push_back(BytesInRisingMsb);
        AppendLength(Held, Piece);
        Held.push_back(SendImmediate);
        SendHeld(Bytes + Done, Piece);
        Done += Piece;
    }
}
