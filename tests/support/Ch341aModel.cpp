#include "Ch341aModel.h"

#include "port/PortBackend.h"

namespace {

constexpr size_t PacketBytes = 32;
constexpr uint64_t FrameNs = 1'000'000;
constexpr uint64_t PacketNs = 32'000;
constexpr uint64_t SpiHalfBitNs = 357;
// D0..D7.
constexpr uint8_t D0 = 1u << 0, D1 = 1u << 1, D2 = 1u << 2, D3 = 1u << 3, D5 = 1u << 5, D6 = 1u << 6, D7 = 1u << 7;
// The data register's bits of the bench's outputs: SCL, SI, RES, CE, D/C.
constexpr uint8_t Scl = 1u << 0, Si = 1u << 1, Res = 1u << 2, Ce = 1u << 3, Dc = 1u << 4;

} // namespace

TCh341aModel::TCh341aModel(TSimulatedBench& Sim, TAdapterFault Fault)
    : Bench(Sim)
    , Fault(Fault)
{
}

std::string TCh341aModel::Open()
{
    switch (Fault.Kind) {
    case TAdapterFault::TKind::Missing:
        return "no CH341A is plugged";
    case TAdapterFault::TKind::Busy:
        return Describe() + " is busy: another program holds it";
    case TAdapterFault::TKind::NotPermitted:
        return Describe() + " may not be opened by this user (see the README: the udev rules and the plugdev group)";
    default:
        break;
    }
    IsOpen = true;
    return {};
}

void TCh341aModel::Close()
{
    IsOpen = false;
}

void TCh341aModel::AlignToFrame()
{
    const uint64_t Into = Bench.NowNs() % FrameNs;
    if (Into)
        Bench.Spend(FrameNs - Into);
}

// USB cuts a transfer into 32-byte packets; each is one command.
void TCh341aModel::Write(const uint8_t* Bytes, size_t Count)
{
    if (!IsOpen)
        throw TPortError(Describe() + " is not open");
    ++Transfers;
    for (size_t At = 0; At < Count; At += PacketBytes) {
        BytesWritten += std::min(PacketBytes, Count - At);
        if (Fault.Kind == TAdapterFault::TKind::LostAfterBytes && BytesWritten > Fault.Bytes)
            throw TPortError(Describe()
                + " failed while sending: No such device (it may have been disconnected) "
                  "(unplugged)");
        Bench.Spend(PacketNs);
        Packet(Bytes + At, std::min(PacketBytes, Count - At));
    }
}

void TCh341aModel::Read(uint8_t* Bytes, size_t Count)
{
    if (!IsOpen)
        throw TPortError(Describe() + " is not open");
    ++RoundTrips;
    const bool Silent = Fault.Kind == TAdapterFault::TKind::SilentAfterBytes && BytesWritten > Fault.Bytes;
    if (Answer.size() < Count || Silent) {
        Answer.clear();
        throw TPortError(Describe() + " failed while receiving: Operation timed out");
    }
    AlignToFrame();
    Bench.Spend(((Count + PacketBytes - 1) / PacketBytes) * PacketNs);
    for (size_t I = 0; I < Count; ++I) {
        Bytes[I] = Answer.front();
        Answer.pop_front();
    }
}

void TCh341aModel::Packet(const uint8_t* Bytes, size_t Count)
{
    switch (Bytes[0]) {
    case 0xAB:
        Uio(Bytes + 1, Count - 1);
        return;
    case 0xA8:
        Spi(Bytes + 1, Count - 1);
        return;
    case 0xAA: // the I2C stream: only its speed setting comes here
        return;
    default:
        UnknownCommands.push_back(Bytes[0]);
    }
}

void TCh341aModel::Uio(const uint8_t* Bytes, size_t Count)
{
    for (size_t I = 0; I < Count; ++I) {
        const uint8_t Value = Bytes[I] & 0x3F;
        switch (Bytes[I] & 0xC0) {
        case 0x00:
            if (Bytes[I] == 0x20)
                return; // the end: the rest of the packet is not read
            Answer.push_back(ReadPins());
            break;
        case 0x40:
            SetPins(Pins, Value);
            break;
        case 0x80:
            SetPins(Value, Direction);
            break;
        default:
            Bench.Spend(uint64_t(Value) * 1000);
        }
    }
}

// Full duplex, least significant bit first: each byte out on DOUT, one in
// from DIN, DCK rising for the chip to take a bit and falling for the next.
// The UIO outputs are not changed by it: DOUT and DCK return to them after.
void TCh341aModel::Spi(const uint8_t* Bytes, size_t Count)
{
    const uint8_t Uio = Pins;
    for (size_t I = 0; I < Count; ++I) {
        uint8_t In = 0;
        for (unsigned Bit = 0; Bit < 8; ++Bit) {
            SetPins((Bytes[I] >> Bit) & 1 ? Pins | D5 : Pins & ~D5, Direction);
            SetPins(Pins | D3, Direction);
            if (ReadPins() & D7)
                In |= static_cast<uint8_t>(1u << Bit);
            Bench.Spend(SpiHalfBitNs);
            SetPins(Pins & ~D3, Direction);
            Bench.Spend(SpiHalfBitNs);
        }
        Answer.push_back(In);
    }
    SetPins(Uio, Direction);
}

void TCh341aModel::SetPins(uint8_t Value, uint8_t NewDirection)
{
    Pins = Value & 0x3F;
    Direction = NewDirection & 0x3F;
    const uint8_t Driven = Pins & Direction;
    uint8_t Lines = 0;
    const std::pair<uint8_t, uint8_t> Wiring[] = {{D0, Ce}, {D1, Res}, {D2, Dc}, {D3, Scl}, {D5, Si}};
    for (const auto& [Pin, Line] : Wiring)
        if (Driven & Pin)
            Lines |= Line;
    Bench.Drive(Lines);
}

uint8_t TCh341aModel::ReadPins()
{
    uint8_t Read = Pins & Direction;
    if (Bench.DataRequest())
        Read |= D6;
    if (Bench.SerialOut())
        Read |= D7;
    return Read;
}
