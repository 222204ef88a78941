#include "MpsseModel.h"

#include "port/PortBackend.h"

namespace {

constexpr uint64_t MicroframeNs = 125'000;
constexpr uint64_t FrameNs = 1'000'000;
constexpr uint64_t LatencyTimerNs = 1'000'000;
constexpr uint64_t HighSpeedNsPerByte = 25; // 40 MB/s
constexpr uint64_t FullSpeedNsPerByte = 1000;

// AN_108 section 6: the commands of the H chips only.
bool HighSpeedOnly(uint8_t Opcode)
{
    return (Opcode >= 0x8A && Opcode <= 0x8F) || (Opcode >= 0x94 && Opcode <= 0x9E);
}
// ADBUS bits.
constexpr uint8_t Sk = 1u << 0;
constexpr uint8_t Do = 1u << 1;
constexpr uint8_t Di = 1u << 2;
constexpr uint8_t Cs = 1u << 3;
constexpr uint8_t Gpiol0 = 1u << 4;
constexpr uint8_t Gpiol1 = 1u << 5;
constexpr uint8_t Gpiol2 = 1u << 6;
// SCL on SK, SI on DO, RES on GPIOL0, CE on CS, D/C on GPIOL1.
constexpr std::array<uint8_t, 5> Wiring = {Sk, Do, Gpiol0, Cs, Gpiol1};

} // namespace

TMpsseModel::TMpsseModel(TSimulatedBench& Sim, TAdapterFault Fault, TFtdiModelChip Chip, char Channel)
    : Bench(Sim)
    , Fault(Fault)
    , Chip(Chip)
    , ChannelOpened(Channel)
{
}

std::string TMpsseModel::Describe() const
{
    switch (Chip) {
    case TFtdiModelChip::Ft2232d:
        return "FT2232D MODEL4 (model)";
    case TFtdiModelChip::Ft2232h:
        return "FT2232H MODEL2 (model)";
    case TFtdiModelChip::Ft4232h:
        return "FT4232H MODEL3 (model)";
    default:
        return "FT232H MODEL1 (model)";
    }
}

uint16_t TMpsseModel::Release() const
{
    switch (Chip) {
    case TFtdiModelChip::Ft2232d:
        return 0x500;
    case TFtdiModelChip::Ft2232h:
        return 0x700;
    case TFtdiModelChip::Ft4232h:
        return 0x800;
    default:
        return 0x900;
    }
}

void TMpsseModel::SetBitMode(uint8_t Mode)
{
    if (!IsOpen)
        throw TPortError(Describe() + " is not open");
    if (Mode == 0x02) {
        Mpsse = true;
        SetLowPins(Pins, 0);
        return;
    }
    if (Mode == 0x00 && Direction != 0)
        ++UartWithLinesDriven;
    Mpsse = false;
}

std::string TMpsseModel::Open()
{
    switch (Fault.Kind) {
    case TAdapterFault::TKind::Missing:
        return "no FTDI adapter with an MPSSE is plugged";
    case TAdapterFault::TKind::Busy:
        return Describe() + " is busy: another program holds it (unable to claim usb device)";
    case TAdapterFault::TKind::NotPermitted:
        return Describe()
            + " cannot be opened: unable to open usb device (not permitted? see the README: the udev "
              "rules and the plugdev group)";
    default:
        break;
    }
    IsOpen = true;
    return {};
}

void TMpsseModel::Close()
{
    IsOpen = false;
}

void TMpsseModel::AlignToMicroframe()
{
    const uint64_t Frame = HighSpeed() ? MicroframeNs : FrameNs;
    const uint64_t Into = Bench.NowNs() % Frame;
    if (Into)
        Bench.Spend(Frame - Into);
}

void TMpsseModel::CountBytes(size_t Count)
{
    BytesWritten += Count;
    if (Fault.Kind == TAdapterFault::TKind::LostAfterBytes && BytesWritten > Fault.Bytes)
        throw TPortError(Describe() + " failed while sending: LIBUSB_ERROR_NO_DEVICE (unplugged?)");
}

void TMpsseModel::Write(const uint8_t* Bytes, size_t Count)
{
    if (!IsOpen)
        throw TPortError(Describe() + " is not open");
    ++Transfers;
    if (Fault.Kind == TAdapterFault::TKind::LostAtTransfer && Transfers >= Fault.Transfer)
        throw TPortError(Describe() + " failed while sending: LIBUSB_ERROR_NO_DEVICE (unplugged?)");
    CountBytes(Count);
    const uint64_t NsPerByte = HighSpeed() ? HighSpeedNsPerByte : FullSpeedNsPerByte;
    if (!Mpsse) {
        Bench.Spend(Count * NsPerByte); // the UART's: sent out on TXD, nothing answers
        return;
    }
    Pending.insert(Pending.end(), Bytes, Bytes + Count);
    size_t At = 0;
    for (size_t Length; (Length = CommandLength(At)) != 0 && At + Length <= Pending.size(); At += Length) {
        Bench.Spend(Length * NsPerByte);
        Execute(&Pending[At]);
    }
    Pending.erase(Pending.begin(), Pending.begin() + static_cast<std::ptrdiff_t>(At));
}

void TMpsseModel::Read(uint8_t* Bytes, size_t Count)
{
    if (!IsOpen)
        throw TPortError(Describe() + " is not open");
    ++RoundTrips;
    const bool Silent = Fault.Kind == TAdapterFault::TKind::SilentAfterBytes && BytesWritten > Fault.Bytes;
    if (Answer.size() < Count || Silent) {
        Answer.clear();
        throw TPortError(Describe() + " did not answer within 5 s");
    }
    if (Fault.Kind == TAdapterFault::TKind::LostAfterBytes && BytesWritten > Fault.Bytes)
        throw TPortError(Describe() + " failed while receiving: LIBUSB_ERROR_NO_DEVICE (unplugged?)");
    // The answer goes up on the next microframe if sent at once, else when
    // the latency timer runs out.
    if (AnswerSent)
        AlignToMicroframe();
    else
        Bench.Spend(LatencyTimerNs);
    Bench.Spend(HighSpeed() ? MicroframeNs : FrameNs);
    for (size_t I = 0; I < Count; ++I) {
        Bytes[I] = Answer.front();
        Answer.pop_front();
    }
    AnswerSent = false;
}

// The bytes the command at At takes, or 0 when they are not all there yet.
size_t TMpsseModel::CommandLength(size_t At) const
{
    if (At >= Pending.size())
        return 0;
    const uint8_t Opcode = Pending[At];
    if (HighSpeedOnly(Opcode) && !HighSpeed())
        return 1;
    if (Opcode < 0x80) {
        const bool BitMode = Opcode & 0x02;
        const bool Writes = Opcode & 0x10 || Opcode & 0x40;
        if (BitMode)
            return Writes ? 3 : 2;
        if (At + 2 >= Pending.size())
            return 0;
        const size_t Length = size_t(Pending[At + 1]) + (size_t(Pending[At + 2]) << 8) + 1;
        return 3 + (Writes ? Length : 0);
    }
    switch (Opcode) {
    case 0x80:
    case 0x82:
    case 0x86:
    case 0x8F:
    case 0x9C:
    case 0x9D:
    case 0x9E:
        return 3;
    case 0x8E:
        return 2;
    default:
        return 1;
    }
}

void TMpsseModel::Execute(const uint8_t* Command)
{
    const uint8_t Opcode = Command[0];
    if (HighSpeedOnly(Opcode) && !HighSpeed()) {
        BadCommands.push_back(Opcode);
        Answer.insert(Answer.end(), {0xFA, Opcode});
        return;
    }
    if (Opcode < 0x80) {
        const bool BitMode = Opcode & 0x02;
        const bool Writes = Opcode & 0x10;
        const size_t Bits = BitMode ? size_t(Command[1]) + 1 : (size_t(Command[1]) + (size_t(Command[2]) << 8) + 1) * 8;
        const uint8_t* Out = Writes ? Command + (BitMode ? 2 : 3) : nullptr;
        std::vector<uint8_t> In((Bits + 7) / 8);
        Shift(Opcode, Out, Bits, In.data());
        if (Opcode & 0x20)
            Answer.insert(Answer.end(), In.begin(), In.end());
        return;
    }
    switch (Opcode) {
    case 0x80:
        SetLowPins(Command[1], Command[2]);
        return;
    case 0x81:
        Answer.push_back(LowPins());
        return;
    case 0x82: // the high byte has nothing wired
        return;
    case 0x83:
        Answer.push_back(0xFF);
        return;
    case 0x84:
    case 0x85:
        Loopback = Opcode == 0x84;
        return;
    case 0x86:
        Divisor = static_cast<uint16_t>(Command[1] | Command[2] << 8);
        return;
    case 0x87:
        AnswerSent = true;
        return;
    case 0x8A:
    case 0x8B:
        DivideBy5 = Opcode == 0x8B;
        return;
    case 0x8C:
    case 0x8D:
    case 0x96:
    case 0x97:
        return; // three-phase and adaptive clocking: not wired to anything here
    case 0x8E:
    case 0x8F: {
        // Clocks with no data: n + 1 bits, or (n + 1) x 8.
        const size_t Clocks = Opcode == 0x8E ? size_t(Command[1]) + 1 : (size_t(Command[1] | Command[2] << 8) + 1) * 8;
        for (size_t I = 0; I < Clocks; ++I) {
            ClockEdge(true);
            Bench.Spend(HalfPeriodNs());
            ClockEdge(false);
            Bench.Spend(HalfPeriodNs());
        }
        return;
    }
    default:
        BadCommands.push_back(Opcode);
        Answer.insert(Answer.end(), {0xFA, Opcode});
    }
}

uint64_t TMpsseModel::HalfPeriodNs() const
{
    const uint64_t BaseHz = DivideBy5 ? 12'000'000 : 60'000'000;
    return 1'000'000'000ull / (BaseHz / ((1 + uint64_t(Divisor)) * 2)) / 2;
}

// Output pins drive their lines; an input pin drives nothing.
void TMpsseModel::SetLowPins(uint8_t Value, uint8_t NewDirection)
{
    Pins = Value;
    Direction = NewDirection;
    Bench.DrivePins(Wiring, Pins, Direction);
}

uint8_t TMpsseModel::LowPins()
{
    uint8_t Read = Pins & Direction;
    const bool SerialIn = Loopback ? (Pins & Do) != 0 : Bench.SerialOut();
    if (!(Direction & Di) && SerialIn)
        Read |= Di;
    if (!(Direction & Gpiol2) && Bench.DataRequest())
        Read |= Gpiol2;
    return Read;
}

void TMpsseModel::ClockEdge(bool Level)
{
    SetLowPins(Level ? Pins | Sk : Pins & ~Sk, Direction);
}

// AN_108's data-shifting commands, the clock idling low as the set data bits
// command left it: "out on -ve edge" presents each bit at a falling edge (the
// first before the first rising edge), "out on +ve edge" at a rising edge;
// "in on +ve edge" samples DI at the rising edge, "in on -ve edge" at the
// falling one. Each bit is one clock period.
void TMpsseModel::Shift(uint8_t Opcode, const uint8_t* Out, size_t Bits, uint8_t* In)
{
    const bool OutOnFalling = Opcode & 0x01;
    const bool InOnFalling = Opcode & 0x04;
    const bool LsbFirst = Opcode & 0x08;
    const bool BitMode = Opcode & 0x02;
    const uint64_t Half = HalfPeriodNs();
    const auto BitAt = [&](size_t I) { return BitMode ? (LsbFirst ? I : 7 - I) : (LsbFirst ? I % 8 : 7 - I % 8); };
    const auto Present = [&](size_t I) {
        if (Out)
            SetLowPins((Out[I / 8] >> BitAt(I)) & 1 ? Pins | Do : Pins & ~Do, Direction);
    };
    const auto Sample = [&](size_t I) {
        if (LowPins() & Di)
            In[I / 8] |= static_cast<uint8_t>(1u << BitAt(I));
    };
    if (OutOnFalling && Bits > 0)
        Present(0);
    for (size_t I = 0; I < Bits; ++I) {
        ClockEdge(true);
        if (!OutOnFalling)
            Present(I);
        if (!InOnFalling)
            Sample(I);
        Bench.Spend(Half);
        ClockEdge(false);
        if (OutOnFalling && I + 1 < Bits)
            Present(I + 1);
        if (InOnFalling)
            Sample(I);
        Bench.Spend(Half);
    }
}
