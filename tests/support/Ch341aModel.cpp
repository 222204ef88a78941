#include "Ch341aModel.h"

#include "port/PortBackend.h"

namespace {

constexpr size_t PacketBytes = 32;
constexpr uint64_t FrameNs = 1'000'000;
constexpr uint64_t PacketNs = 32'000;
constexpr uint64_t SpiHalfBitNs = 357;
constexpr uint64_t UsbTimeoutNs = 5'000'000'000;
// D0..D7.
constexpr uint8_t D0 = 1u << 0, D1 = 1u << 1, D2 = 1u << 2, D3 = 1u << 3, D4 = 1u << 4, D5 = 1u << 5, D6 = 1u << 6,
                  D7 = 1u << 7;
// SCL on DCK, SI on DOUT, RES on CS1, CE on CS0, D/C on CS2.
constexpr std::array<uint8_t, 5> Wiring = {D3, D5, D1, D0, D2};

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

void TCh341aModel::CheckOpen() const
{
    if (!IsOpen)
        throw TPortError(Describe() + " is not open");
}

void TCh341aModel::AlignToFrame()
{
    const uint64_t Into = Bench.NowNs() % FrameNs;
    if (Into)
        Bench.Spend(FrameNs - Into);
}

void TCh341aModel::TimedOut(const char* Doing)
{
    Bench.Spend(UsbTimeoutNs);
    throw TPortError(Describe() + " failed while " + Doing + ": Operation timed out");
}

// USB cuts a transfer into 32-byte packets; each is one command. With no IN
// transfer in flight, replies pile up, and the chip stops taking packets
// once it holds as many as it can.
void TCh341aModel::SendPackets(const uint8_t* Bytes, size_t Count, bool RepliesTaken, std::vector<uint8_t>& Taken)
{
    ++Transfers;
    if (Fault.Kind == TAdapterFault::TKind::LostAtTransfer && Transfers >= Fault.Transfer)
        throw TPortError(
            Describe() + " failed while sending: No such device (it may have been disconnected) (unplugged)");
    for (size_t At = 0; At < Count; At += PacketBytes) {
        if (!RepliesTaken && Replies.size() >= MostUnreadReplies)
            TimedOut("sending");
        BytesWritten += std::min(PacketBytes, Count - At);
        if (Fault.Kind == TAdapterFault::TKind::LostAfterBytes && BytesWritten > Fault.Bytes)
            throw TPortError(Describe()
                + " failed while sending: No such device (it may have been disconnected) "
                  "(unplugged)");
        Bench.Spend(PacketNs);
        Packet(Bytes + At, std::min(PacketBytes, Count - At));
        if (RepliesTaken)
            for (; !Replies.empty(); Replies.pop_front())
                Taken.insert(Taken.end(), Replies.front().begin(), Replies.front().end());
    }
}

void TCh341aModel::Write(const uint8_t* Bytes, size_t Count)
{
    CheckOpen();
    std::vector<uint8_t> None;
    SendPackets(Bytes, Count, false, None);
}

// One reply per IN transfer; a reply longer than what is left of the buffer
// loses its end, as a bulk transfer does.
void TCh341aModel::Read(uint8_t* Bytes, size_t Count)
{
    CheckOpen();
    ++RoundTrips;
    const bool Silent = Fault.Kind == TAdapterFault::TKind::SilentAfterBytes && BytesWritten > Fault.Bytes;
    AlignToFrame();
    for (size_t Done = 0; Done < Count;) {
        if (Replies.empty() || Silent) {
            Replies.clear();
            TimedOut("receiving");
        }
        const std::vector<uint8_t> Reply = std::move(Replies.front());
        Replies.pop_front();
        Bench.Spend(PacketNs);
        const size_t Taken = std::min(Reply.size(), Count - Done);
        std::copy_n(Reply.begin(), Taken, Bytes + Done);
        Done += Taken;
    }
}

void TCh341aModel::Transfer(
    const uint8_t* Out, size_t OutCount, const std::vector<size_t>& Ends, uint8_t* In, size_t InCount)
{
    CheckOpen();
    if (InCount == 0) {
        TUsbLink::Transfer(Out, OutCount, Ends, In, InCount);
        return;
    }
    ++RoundTrips;
    std::vector<uint8_t> Taken;
    size_t From = 0;
    for (const size_t End : Ends) {
        SendPackets(Out + From, End - From, true, Taken);
        From = End;
    }
    if (From < OutCount)
        SendPackets(Out + From, OutCount - From, true, Taken);
    const bool Silent = Fault.Kind == TAdapterFault::TKind::SilentAfterBytes && BytesWritten > Fault.Bytes;
    if (Taken.size() < InCount || Silent)
        TimedOut("receiving");
    if (Taken.size() > InCount)
        throw TPortError(Describe() + " answered " + std::to_string(Taken.size()) + " bytes where "
            + std::to_string(InCount) + " were asked for");
    AlignToFrame();
    std::copy(Taken.begin(), Taken.end(), In);
}

void TCh341aModel::Packet(const uint8_t* Bytes, size_t Count)
{
    std::vector<uint8_t> Reply;
    switch (Bytes[0]) {
    case 0xAB:
        Uio(Bytes + 1, Count - 1, Reply);
        break;
    case 0xA8:
        Spi(Bytes + 1, Count - 1, Reply);
        break;
    case 0xAA: // the I2C stream: only its mode setting comes here
        if (Count > 1 && (Bytes[1] & 0xE0) == 0x60)
            StreamMode = Bytes[1] & 0x1F;
        break;
    default:
        UnknownCommands.push_back(Bytes[0]);
    }
    if (!Reply.empty())
        Replies.push_back(std::move(Reply));
}

void TCh341aModel::Uio(const uint8_t* Bytes, size_t Count, std::vector<uint8_t>& Reply)
{
    for (size_t I = 0; I < Count; ++I) {
        const uint8_t Value = Bytes[I] & 0x3F;
        switch (Bytes[I] & 0xC0) {
        case 0x00:
            if (Bytes[I] == 0x20)
                return; // the end: the rest of the packet is not read
            Reply.push_back(ReadPins());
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
// In dual I/O two bits go out per clock, on DOUT and DOUT2, and two come in
// on DIN and DIN2. The UIO outputs are not changed by it: DOUT and DCK return
// to them after.
void TCh341aModel::Spi(const uint8_t* Bytes, size_t Count, std::vector<uint8_t>& Reply)
{
    const uint8_t Uio = Pins;
    const bool Dual = StreamMode & DualIo;
    for (size_t I = 0; I < Count; ++I) {
        uint8_t In = 0;
        for (unsigned Bit = 0; Bit < 8; Bit += Dual ? 2 : 1) {
            uint8_t Out = (Bytes[I] >> Bit) & 1 ? Pins | D5 : Pins & ~D5;
            if (Dual)
                Out = (Bytes[I] >> (Bit + 1)) & 1 ? Out | D4 : Out & ~D4;
            SetPins(Out, Direction);
            SetPins(Pins | D3, Direction);
            const uint8_t Read = ReadPins();
            if (Read & D7)
                In |= static_cast<uint8_t>(1u << Bit);
            if (Dual && Read & D6)
                In |= static_cast<uint8_t>(1u << (Bit + 1));
            Bench.Spend(SpiHalfBitNs);
            SetPins(Pins & ~D3, Direction);
            Bench.Spend(SpiHalfBitNs);
        }
        Reply.push_back(In);
    }
    SetPins(Uio, Direction);
}

void TCh341aModel::SetPins(uint8_t Value, uint8_t NewDirection)
{
    Pins = Value & 0x3F;
    Direction = NewDirection & 0x3F;
    Bench.DrivePins(Wiring, Pins, Direction);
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
