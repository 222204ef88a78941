#include "Mpsse.h"

#include "port/ParallelPortFunctions.h"

#include <algorithm>

using namespace Mpsse;

namespace {

uint8_t PinsOf(uint8_t Lines)
{
    uint8_t Pins = 0;
    const std::pair<uint8_t, uint8_t> Wiring[]
        = {{PinClock, PinScl}, {PinData, PinSi}, {PinChipEnable, PinCe}, {PinReset, PinRes}, {PinDC, PinDc}};
    for (const auto& [Line, Pin] : Wiring)
        if (Lines & (1u << Line))
            Pins |= static_cast<uint8_t>(1u << Pin);
    return Pins;
}

void AppendLength(std::vector<uint8_t>& Commands, size_t Count)
{
    Commands.push_back(static_cast<uint8_t>((Count - 1) & 0xFF));
    Commands.push_back(static_cast<uint8_t>((Count - 1) >> 8));
}

} // namespace

TMpsseBackend::TMpsseBackend(std::unique_ptr<TUsbLink> Link)
    : Link(std::move(Link))
{
}

TMpsseBackend::~TMpsseBackend()
{
    Close();
}

std::string TMpsseBackend::Describe() const
{
    return Link->Describe();
}

// The MPSSE is found in step by a command it does not know, which it echoes
// after 0xFA; then the clock and the pins are set, every line low.
bool TMpsseBackend::Open()
{
    if (IsOpen)
        return true;
    const std::string Why = Link->Open();
    if (!Why.empty())
        return Refuse(Why);
    try {
        const uint8_t Bogus[] = {0xAB};
        Link->Write(Bogus, 1);
        uint8_t Echo[2] = {};
        Link->Read(Echo, 2);
        if (Echo[0] != BadCommand || Echo[1] != 0xAB) {
            Link->Close();
            return Refuse(Describe() + " does not answer as an MPSSE");
        }
        const uint8_t Setup[] = {NoClockDivideBy5, NoAdaptiveClock, NoThreePhaseClock, LoopbackOff, ClockDivisor,
            SpiClockDivisor & 0xFF, SpiClockDivisor >> 8, SetLowBits, 0, Outputs};
        Link->Write(Setup, sizeof Setup);
    } catch (const TPortError& Error) {
        Link->Close();
        return Refuse(Error.what());
    }
    IsOpen = true;
    return true;
}

bool TMpsseBackend::Close()
{
    if (!IsOpen)
        return false;
    try {
        Flush();
    } catch (const TPortError&) {
        DropHeld(); // the adapter is gone; nothing more can reach it
    }
    Link->Close();
    IsOpen = false;
    return true;
}

void TMpsseBackend::EncodeLines(uint8_t Lines, std::vector<uint8_t>& Commands)
{
    Commands.insert(Commands.end(), {SetLowBits, PinsOf(Lines), Outputs});
}

void TMpsseBackend::EncodeInputRead(std::vector<uint8_t>& Commands)
{
    Commands.insert(Commands.end(), {GetLowBits, SendImmediate});
}

uint8_t TMpsseBackend::StatusFromAnswer(const uint8_t* Answer) const
{
    uint8_t Status = StatusOpenBits;
    if (Answer[0] & (1u << PinSo))
        Status |= 1u << PinDataIn;
    if (Answer[0] & (1u << PinDreq))
        Status |= 1u << PinDataRequest;
    return Status;
}

void TMpsseBackend::Exchange(const std::vector<uint8_t>& Commands, uint8_t* Answer, size_t AnswerBytes)
{
    if (!IsOpen)
        throw TPortError(PrivilegedInstructionText);
    Link->Write(Commands.data(), Commands.size());
    if (AnswerBytes > 0)
        Link->Read(Answer, AnswerBytes);
}

// Chip enable is inverted as the bit-banged frames invert it: through the
// held line states, so they and the data register stay one.
void TMpsseBackend::Begin()
{
    TogglePortBit(*this, DataPort, PinChipEnable);
}

void TMpsseBackend::End()
{
    TogglePortBit(*this, DataPort, PinChipEnable);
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
