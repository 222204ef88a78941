#include "Ch341a.h"

#include "port/ParallelPortFunctions.h"

#include <algorithm>

using namespace Ch341a;

namespace {

uint8_t Reversed(uint8_t Byte)
{
    uint8_t Out = 0;
    for (int Bit = 0; Bit < 8; ++Bit)
        if (Byte & (1u << Bit))
            Out |= static_cast<uint8_t>(0x80u >> Bit);
    return Out;
}

// Commands are whole packets; a UIO stream's sub-commands join the open one
// while it has room for them and its end.
void AppendUio(std::vector<uint8_t>& Commands, uint8_t SubCommand)
{
    const size_t InPacket = Commands.size() % PacketBytes;
    const bool Joinable = InPacket > 0 && Commands[Commands.size() - InPacket] == UioStream && Commands.back() == UioEnd
        && InPacket < PacketBytes;
    if (Joinable) {
        Commands.back() = SubCommand;
        Commands.push_back(UioEnd);
        return;
    }
    // A fresh packet, the one before padded to its end.
    if (InPacket > 0)
        Commands.resize(Commands.size() + PacketBytes - InPacket, 0);
    Commands.insert(Commands.end(), {UioStream, SubCommand, UioEnd});
}

void PadPacket(std::vector<uint8_t>& Commands)
{
    const size_t InPacket = Commands.size() % PacketBytes;
    if (InPacket > 0)
        Commands.resize(Commands.size() + PacketBytes - InPacket, 0);
}

} // namespace

TCh341aBackend::TCh341aBackend(std::unique_ptr<TUsbLink> Link)
    : TUsbAdapterBackend(std::move(Link), {PinScl, PinSi, PinSo, PinCe, PinRes, PinDc, PinDreq})
{
}

TCh341aBackend::~TCh341aBackend()
{
    Close();
}

// Another program may have left the SPI in dual I/O; the outputs take their
// resting levels before they are made outputs.
std::string TCh341aBackend::SetUp()
{
    std::vector<uint8_t> Setup = {I2cStream, I2cSetMode | ModeSingleIo100kHz, I2cEnd};
    PadPacket(Setup);
    Setup.insert(
        Setup.end(), {UioStream, static_cast<uint8_t>(UioOut | PinsOf(RestingLines)), UioDirection | Outputs, UioEnd});
    Link->Write(Setup.data(), Setup.size());
    return {};
}

void TCh341aBackend::EncodeRelease(std::vector<uint8_t>& Commands)
{
    AppendUio(Commands, UioDirection);
}

void TCh341aBackend::EncodeLines(uint8_t Lines, std::vector<uint8_t>& Commands)
{
    AppendUio(Commands, static_cast<uint8_t>(UioOut | PinsOf(Lines)));
}

void TCh341aBackend::EncodeInputRead(std::vector<uint8_t>& Commands)
{
    AppendUio(Commands, UioIn);
}

void TCh341aBackend::Send(const uint8_t* Bytes, size_t Count)
{
    std::vector<uint8_t> Discarded(Count);
    Shift(Bytes, Discarded.data(), Count);
}

// The chip ignores SI while it answers; SI keeps the level the data register
// gives it, as it does while the bit-banged reads clock.
void TCh341aBackend::Receive(uint8_t* Bytes, size_t Count)
{
    const std::vector<uint8_t> Steady(Count, (LinesWritten() >> PinData) & 1 ? 0xFF : 0x00);
    Shift(Steady.data(), Bytes, Count);
}

void TCh341aBackend::Shift(const uint8_t* Out, uint8_t* In, size_t Count)
{
    constexpr size_t PerPacket = PacketBytes - 1;
    for (size_t Done = 0; Done < Count; Done += PerPacket) {
        PadPacket(Held);
        Held.push_back(SpiStream);
        for (size_t I = Done; I < std::min(Count, Done + PerPacket); ++I)
            Held.push_back(Reversed(Out[I]));
    }
    SendHeld(In, Count);
    for (size_t I = 0; I < Count; ++I)
        In[I] = Reversed(In[I]);
}
