#include "Ch341a.h"

#include "port/ParallelPortFunctions.h"

#include <algorithm>
#include <string>

using namespace Ch341a;

namespace {

void PadPacket(std::vector<uint8_t>& Commands)
{
    const size_t InPacket = Commands.size() % PacketBytes;
    if (InPacket > 0)
        Commands.resize(Commands.size() + PacketBytes - InPacket, 0);
}

} // namespace

TCh341aBackend::TCh341aBackend(std::unique_ptr<TUsbLink> Link)
    : TUsbAdapterBackend(std::move(Link), Pins)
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

void TCh341aBackend::EncodeRelease()
{
    AppendUio(UioDirection);
}

void TCh341aBackend::EncodeLines(uint8_t Lines)
{
    AppendUio(static_cast<uint8_t>(UioOut | PinsOf(Lines)));
}

void TCh341aBackend::EncodeInputRead()
{
    AppendUio(UioIn);
}

// Packets sit at 32-byte steps from the start of their OUT transfer; the one
// still short at the end of Held is open.
size_t TCh341aBackend::OpenPacket() const
{
    const size_t TransferStart = TransferEnds.empty() ? 0 : TransferEnds.back();
    const size_t InPacket = (Held.size() - TransferStart) % PacketBytes;
    return InPacket == 0 ? std::string::npos : Held.size() - InPacket;
}

// A short UIO packet is padded after its end marker; a short SPI packet would
// shift its padding out, so its OUT transfer ends with it.
void TCh341aBackend::ClosePacket()
{
    const size_t Open = OpenPacket();
    if (Open == std::string::npos)
        return;
    if (Held[Open] == SpiStream)
        TransferEnds.push_back(Held.size());
    else
        Held.resize(Open + PacketBytes, 0);
}

// A UIO stream's sub-commands join the open one while it has room for them
// and its end.
void TCh341aBackend::AppendUio(uint8_t SubCommand)
{
    const size_t Open = OpenPacket();
    if (Open != std::string::npos && Held[Open] == UioStream && Held.back() == UioEnd) {
        Held.back() = SubCommand;
        Held.push_back(UioEnd);
        return;
    }
    ClosePacket();
    Held.insert(Held.end(), {UioStream, SubCommand, UioEnd});
}

void TCh341aBackend::AppendSpi(uint8_t Byte)
{
    const size_t Open = OpenPacket();
    if (Open == std::string::npos || Held[Open] != SpiStream) {
        ClosePacket();
        Held.push_back(SpiStream);
    }
    Held.push_back(BitsReversed(Byte));
}

void TCh341aBackend::Send(const uint8_t* Bytes, size_t Count)
{
    Shift(Bytes, nullptr, Count);
}

// The chip ignores SI while it answers; SI keeps the level the data register
// gives it, as it does while the bit-banged reads clock.
void TCh341aBackend::ReceiveLater(uint8_t* Bytes, size_t Count)
{
    const std::vector<uint8_t> Steady(Count, (LinesWritten() >> PinData) & 1 ? 0xFF : 0x00);
    Shift(Steady.data(), Bytes, Count);
}

void TCh341aBackend::Pause(uint32_t Us)
{
    for (uint32_t Step; Us > 0; Us -= Step) {
        Step = std::min<uint32_t>(Us, 0x3F);
        AppendUio(static_cast<uint8_t>(UioDelay | Step));
    }
}

// Each SPI packet is answered by a packet of as many bytes.
void TCh341aBackend::Shift(const uint8_t* Out, uint8_t* In, size_t Count)
{
    for (size_t I = 0; I < Count; ++I)
        AppendSpi(Out[I]);
    ExpectAnswer(In, Count, true);
}
