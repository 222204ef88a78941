#include "Mpsse.h"

#include "FtdiChips.h"

#include <algorithm>

using namespace Mpsse;

namespace {

// A clocking command for Count bytes, cut where one command takes no more:
// each piece its opcode and length less one, then what Fill adds for it.
template <class TFill> void AppendClocked(std::vector<uint8_t>& Commands, uint8_t Opcode, size_t Count, TFill Fill)
{
    for (size_t Done = 0; Done < Count;) {
        const size_t Piece = std::min(Count - Done, MostBytesPerCommand);
        Commands.push_back(Opcode);
        Commands.push_back(static_cast<uint8_t>((Piece - 1) & 0xFF));
        Commands.push_back(static_cast<uint8_t>((Piece - 1) >> 8));
        Fill(Done, Piece);
        Done += Piece;
    }
}

} // namespace

TMpsseBackend::TMpsseBackend(std::unique_ptr<TFtdiLink> Link)
    : TUsbAdapterBackend(std::move(Link), Pins)
    , Ftdi(static_cast<TFtdiLink&>(*this->Link))
{
}

TMpsseBackend::~TMpsseBackend()
{
    Close();
}

// The chip is known by its release number before anything is sent: the
// FT2232D takes no high-speed command (it would answer each with FA and the
// command, and every answer after them would be shifted), and only some
// channels have an MPSSE. The MPSSE is found in step by a command it does not
// know, which it echoes after 0xFA; then the clock is set and the pins are
// made outputs already at their resting levels.
std::string TMpsseBackend::SetUp()
{
    const TFtdiChip* Chip = FtdiChipOf(Ftdi.Release());
    if (!Chip)
        return Describe() + " has no MPSSE";
    if (!HasMpsseOn(*Chip, Ftdi.Channel())) {
        const std::string Channels = Chip->MpsseChannels;
        return "channel " + std::string(1, Ftdi.Channel()) + " of " + Describe() + " has no MPSSE: use channel "
            + (Channels.size() == 1 ? Channels : std::string(1, Channels[0]) + " or " + Channels.substr(1));
    }
    HighSpeed = Chip->HighSpeed;
    LineStateCopies = HighSpeed ? 2 : 1;
    Ftdi.SetBitMode(BitModeMpsse);
    const uint8_t Bogus[] = {0xAB};
    Link->Write(Bogus, 1);
    uint8_t Echo[2] = {};
    Link->Read(Echo, 2);
    if (Echo[0] != BadCommand || Echo[1] != 0xAB)
        return Describe() + " does not answer as an MPSSE";
    std::vector<uint8_t> Setup;
    if (Chip->HighSpeed)
        Setup = {NoClockDivideBy5, NoAdaptiveClock, NoThreePhaseClock};
    const uint16_t Divisor = Chip->HighSpeed ? SpiClockDivisor : FullSpeedSpiClockDivisor;
    Setup.insert(Setup.end(),
        {LoopbackOff, ClockDivisor, static_cast<uint8_t>(Divisor & 0xFF), static_cast<uint8_t>(Divisor >> 8),
            SetLowBits, PinsOf(RestingLines), Outputs});
    Link->Write(Setup.data(), Setup.size());
    return {};
}

void TMpsseBackend::EncodeRelease()
{
    Held.insert(Held.end(), {SetLowBits, PinsOf(LinesWritten()), 0});
}

void TMpsseBackend::EncodeLines(uint8_t Lines)
{
    for (unsigned Copy = 0; Copy < LineStateCopies; ++Copy)
        Held.insert(Held.end(), {SetLowBits, PinsOf(Lines), Outputs});
}

void TMpsseBackend::EncodeInputRead()
{
    Held.insert(Held.end(), {GetLowBits, SendImmediate});
}

// Mode 0: the MPSSE puts each bit out on the falling clock edge, so the chip
// takes it on the rising one, and samples SO on the rising edge.
void TMpsseBackend::Send(const uint8_t* Bytes, size_t Count)
{
    AppendClocked(Held, BytesOutFallingMsb, Count,
        [&](size_t Done, size_t Piece) { Held.insert(Held.end(), Bytes + Done, Bytes + Done + Piece); });
}

void TMpsseBackend::EncodeAnswerNow()
{
    if (Held.empty() || Held.back() != SendImmediate)
        Held.push_back(SendImmediate);
}

void TMpsseBackend::ReceiveLater(uint8_t* Bytes, size_t Count)
{
    AppendClocked(Held, BytesInRisingMsb, Count, [&](size_t Done, size_t Piece) { ExpectAnswer(Bytes + Done, Piece); });
}

// Clocks with chip enable high, which the flash ignores: a byte of them
// takes 0.8 us at 10 MHz; the FT2232D, without the clock-only command, sends
// zeros at 6 MHz, 1.33 us a byte.
void TMpsseBackend::Pause(uint32_t Us)
{
    if (Us == 0)
        return;
    const size_t Bytes = HighSpeed ? (size_t(Us) * 5 + 3) / 4 : (size_t(Us) * 3 + 3) / 4;
    AppendClocked(Held, HighSpeed ? ClockBytes : BytesOutFallingMsb, Bytes, [&](size_t, size_t Piece) {
        if (!HighSpeed)
            Held.insert(Held.end(), Piece, 0x00);
    });
}
