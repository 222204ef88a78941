#include "SpiFlash.h"

#include "Lines.h"

#include "chips/FlashProtection.h"
#include "chips/Sfdp.h"

#include <algorithm>
#include <cstdio>

using namespace SpiNor;

namespace {

constexpr uint64_t Never = UINT64_MAX;
// Clocks apart by more than this are another burst.
constexpr uint64_t BurstGapNs = 1'000'000;

std::string Hex(uint64_t Value, int Digits = 6)
{
    char Text[24];
    std::snprintf(Text, sizeof Text, "0x%0*llX", Digits, static_cast<unsigned long long>(Value));
    return Text;
}

bool IsFourByteOpcode(uint8_t Opcode)
{
    return Opcode == OpRead4 || Opcode == OpPageProgram4 || Opcode == OpSectorErase4 || Opcode == OpBlockErase32_4
        || Opcode == OpBlockErase64_4;
}

// The 3-byte opcode a 4-byte one stands for.
uint8_t ThreeByteOpcode(uint8_t Opcode)
{
    for (const uint8_t Plain : {OpRead, OpPageProgram, OpSectorErase, OpBlockErase32, OpBlockErase64})
        if (FourByteOpcode(Plain) == Opcode)
            return Plain;
    return Opcode;
}

} // namespace

TSpiFlash::TSpiFlash()
{
    SetPart(DefaultFlashPart());
}

void TSpiFlash::SetPart(const TFlashPart& NewPart, bool Protected)
{
    FlashPart = NewPart;
    Sfdp = BuildSfdp(FlashPart);
    Cells.assign(FlashPart.Size, 0xFF);
    Sr1Bits = Protected || FlashPart.PowersUpProtected ? FlashPart.Status.BpMask() : 0;
    BlockBits.assign(FlashPart.Status.BlockRegisterBytes, Protected ? 0xFF : 0);
    Sr2 = 0;
    FollowingCapture = false;
    Sr1Unknown = Sr2Unknown = 0;
    IdUnknown = false;
    KnownBits.clear();
    PowerOn(0);
}

// The cells and the non-volatile status bits stay (an operation still
// running has already written its cells here); write enable, the busy
// state, the 4-byte mode and AAI are gone. The SST comes up protected.
void TSpiFlash::PowerOn(uint64_t)
{
    Select();
    Selected = false;
    WriteEnabled = false;
    WriteStatusEnabled = false;
    OperationPending = false;
    FourByteMode = false;
    ExtendedAddress = 0;
    AaiActive = false;
    if (FlashPart.PowersUpProtected) {
        Sr1Bits |= FlashPart.Status.BpMask();
        std::fill(BlockBits.begin(), BlockBits.end(), 0xFF);
    }
    MarkChanged();
}

// An operation in progress ends by itself; its end clears write enable,
// but an AAI sequence keeps it for the next word.
// A replayed chip's operation ends where the capture shows it.
void TSpiFlash::Settle(uint64_t TimeNs)
{
    if (OperationPending && !FollowingCapture && TimeNs >= BusyUntilNs)
        EndOperation();
}

void TSpiFlash::EndOperation()
{
    OperationPending = false;
    if (!AaiActive)
        WriteEnabled = false;
    MarkChanged();
}

uint8_t TSpiFlash::Status(uint64_t TimeNs)
{
    Settle(TimeNs);
    return static_cast<uint8_t>((OperationPending ? StatusBusy : 0) | (WriteEnabled ? StatusWriteEnabled : 0) | Sr1Bits
        | (AaiActive ? StatusAai : 0) | SectorProtectionBits());
}

uint8_t TSpiFlash::SectorProtectionBits() const
{
    if (!HasSectorRegisters())
        return 0;
    const auto Set = std::count_if(BlockBits.begin(), BlockBits.end(), [](uint8_t Byte) { return Byte != 0; });
    return Set == 0 ? 0x00 : Set == static_cast<long>(BlockBits.size()) ? 0x0C : 0x04;
}

bool TSpiFlash::SectorCommand(uint8_t Opcode) const
{
    return HasSectorRegisters()
        && (Opcode == OpProtectSector || Opcode == OpUnprotectSector || Opcode == OpReadSectorProtection);
}

void TSpiFlash::StartOperation(uint64_t TimeNs, uint64_t TypicalNs, uint64_t MaxNs, std::string Name)
{
    BusyUntilNs = TimeNs + TypicalNs;
    OperationPending = true;
    // Busy and write enable are the operation's now, whatever came before.
    Sr1Unknown &= static_cast<uint8_t>(~(StatusBusy | StatusWriteEnabled));
    OperationName = std::move(Name);
    OperationStartNs = TimeNs;
    OperationMaxNs = MaxNs;
    MarkChanged();
}

bool TSpiFlash::TakesAddress(uint8_t Opcode) const
{
    if (Opcode == OpRead || Opcode == OpPageProgram || ErasesWith(Opcode) || IsFourByteOpcode(Opcode)
        || SectorCommand(Opcode))
        return true;
    return Opcode == OpAaiWordProgram && !AaiActive;
}

unsigned TSpiFlash::AddressBytes(uint8_t Opcode) const
{
    const bool FourBytes = FlashPart.FourByte == TFourByteMethod::Always || IsFourByteOpcode(Opcode) || FourByteMode;
    return FourBytes ? 4 : 3;
}

uint32_t TSpiFlash::Address() const
{
    uint64_t Value = 0;
    for (size_t I = 1; I < Header.size(); ++I)
        Value = Value << 8 | Header[I];
    if (Header.size() == 4)
        Value |= uint64_t(ExtendedAddress) << 24;
    return static_cast<uint32_t>(Value % FlashPart.Size);
}

bool TSpiFlash::ErasesWith(uint8_t Opcode) const
{
    const uint8_t Plain = FlashPart.FourByte == TFourByteMethod::Opcodes ? ThreeByteOpcode(Opcode) : Opcode;
    return std::any_of(FlashPart.Erases.begin(), FlashPart.Erases.end(), [Plain](const TEraseType& Type) {
        return Type.Size != 0 && Type.Opcode == Plain;
    }) || (FlashPart.AlsoErases.Size != 0 && FlashPart.AlsoErases.Opcode == Plain);
}

// Where one opcode erases blocks of several sizes (the SST26's D8), the
// address says which.
const TEraseType* TSpiFlash::EraseTypeOf(uint8_t Opcode) const
{
    const uint8_t Plain = FlashPart.FourByte == TFourByteMethod::Opcodes ? ThreeByteOpcode(Opcode) : Opcode;
    if (FlashPart.AlsoErases.Size != 0 && FlashPart.AlsoErases.Opcode == Plain)
        return &FlashPart.AlsoErases;
    return FlashPart.EraseTypeAt(Plain, Address());
}

void TSpiFlash::Select()
{
    Selected = true;
    Shift = 0;
    BitsIn = 0;
    Header.clear();
    DataIn.clear();
    OutputPending = Outputting = false;
    IdIndex = 0;
    IdBytesSeen = 0;
}

void TSpiFlash::ByteIn(uint8_t Byte, uint64_t TimeNs)
{
    if (Header.empty()) {
        Header.push_back(Byte);
        // Only the status is heard while an operation runs; in an AAI
        // sequence only the next word, WRDI and the status.
        const bool Status = Byte == OpReadStatus || Byte == OpReadStatus2;
        // A capture that sends on without reading the status waited the
        // operation out.
        if (FollowingCapture && OperationPending && !Status)
            EndOperation();
        if ((this->Status(TimeNs) & StatusBusy && !Status)
            || (AaiActive && !Status && Byte != OpAaiWordProgram && Byte != OpWriteDisable))
            Header[0] = 0x00;
        const bool Sr2 = Header[0] == OpReadStatus2 && FlashPart.Status.HasSr2;
        const bool Blocks = Header[0] == OpReadBlockProtection && HasBlockRegister();
        const bool Ear = Header[0] == OpReadExtendedAddress && FlashPart.ExtendedAddressRegister;
        OutputPending = Header[0] == OpJedecId || Header[0] == OpReadStatus || Sr2 || Blocks || Ear;
        if (Blocks)
            ReadAddress = 0;
        return;
    }
    const uint8_t Opcode = Header[0];
    const bool Sfdp = Opcode == OpReadSfdp && !this->Sfdp.empty();
    const size_t HeaderBytes = Sfdp ? 5 : TakesAddress(Opcode) ? 1 + AddressBytes(Opcode) : 1;
    if (Header.size() < HeaderBytes) {
        Header.push_back(Byte);
        const bool Read4 = Opcode == OpRead4 && FlashPart.FourByte == TFourByteMethod::Opcodes;
        if (Header.size() == HeaderBytes && SectorCommand(Opcode) && Opcode == OpReadSectorProtection)
            OutputPending = true;
        if (Header.size() == HeaderBytes && (Sfdp || Opcode == OpRead || Read4)) {
            ReadAddress = Sfdp ? (uint32_t(Header[1]) << 16 | uint32_t(Header[2]) << 8 | Header[3]) : Address();
            OutputPending = true;
        }
        return;
    }
    DataIn.push_back(Byte);
}

void TSpiFlash::Deselect(uint64_t TimeNs)
{
    Selected = false;
    Outputting = OutputPending = false;
    if (Header.empty() || BitsIn != 0)
        return;
    const uint8_t Opcode = Header[0];
    ++Heard[Opcode];
    if (Status(TimeNs) & StatusBusy)
        return;
    const bool Bare = Header.size() == 1 && DataIn.empty();
    switch (Opcode) {
    case OpWriteEnable:
        if (Bare) {
            WriteEnabled = true;
            Sr1Unknown &= static_cast<uint8_t>(~StatusWriteEnabled);
            MarkChanged();
        }
        return;
    case OpWriteDisable:
        if (Bare) {
            WriteEnabled = false;
            Sr1Unknown &= static_cast<uint8_t>(~StatusWriteEnabled);
            AaiActive = false;
            MarkChanged();
        }
        return;
    case OpEnableWriteStatus:
        // Not the SST's EWSR on the AT26DF041: its 2 KiB erase.
        if (!FlashPart.Status.EnableWriteStatus)
            break;
        if (Bare)
            WriteStatusEnabled = true;
        return;
    case OpEnter4Byte:
    case OpExit4Byte:
        if (!Bare)
            return;
        if (FlashPart.FourByte != TFourByteMethod::EnterExit && FlashPart.FourByte != TFourByteMethod::Opcodes
            && FlashPart.FourByte != TFourByteMethod::EnterExitWithWriteEnable) {
            Disagree(TimeNs, Hex(Opcode, 2) + " ignored, the " + FlashPart.Name + " has no 4-byte mode");
            return;
        }
        if (FlashPart.FourByte == TFourByteMethod::EnterExitWithWriteEnable && !WriteEnabled) {
            Disagree(TimeNs, Hex(Opcode, 2) + " ignored, write not enabled");
            return;
        }
        FourByteMode = Opcode == OpEnter4Byte;
        if (!FourByteMode && FlashPart.ExtendedAddressRegister)
            ExtendedAddress = 1;
        if (FlashPart.FourByte == TFourByteMethod::EnterExitWithWriteEnable)
            WriteEnabled = false;
        MarkChanged();
        return;
    case OpWriteStatus:
    case OpWriteStatus2:
        if (Header.size() == 1 && !DataIn.empty())
            WriteStatus(TimeNs);
        return;
    case OpWriteExtendedAddress:
        if (Header.size() == 1 && DataIn.size() == 1 && FlashPart.ExtendedAddressRegister) {
            if (!WriteEnabled) {
                Disagree(TimeNs, "extended address register write ignored, write not enabled");
                return;
            }
            ExtendedAddress = DataIn[0] & 1;
            WriteEnabled = false;
            MarkChanged();
        }
        return;
    case OpProtectSector:
    case OpUnprotectSector:
        if (SectorCommand(Opcode) && Header.size() == 4 && DataIn.empty()) {
            if (!WriteEnabled) {
                Disagree(TimeNs, "sector protection ignored, write not enabled");
                return;
            }
            BlockBits[Address() / ProtectedSectorSize] = Opcode == OpProtectSector ? 0xFF : 0x00;
            WriteEnabled = false;
            MarkChanged();
        }
        return;
    case OpGlobalUnlock:
        if (Bare && HasBlockRegister())
            WriteBlockRegister(TimeNs, true);
        return;
    case OpWriteBlockProtection:
        if (Header.size() == 1 && HasBlockRegister())
            WriteBlockRegister(TimeNs, false);
        return;
    case OpPageProgram:
    case OpPageProgram4:
        if (Opcode == OpPageProgram4 && FlashPart.FourByte != TFourByteMethod::Opcodes) {
            Disagree(
                TimeNs, "page program " + Hex(Opcode, 2) + " ignored, the " + FlashPart.Name + " has no such command");
            return;
        }
        if (Header.size() == 1 + AddressBytes(Opcode) && !DataIn.empty())
            ProgramPage(TimeNs);
        return;
    case OpAaiWordProgram:
        if (FlashPart.Program != TProgramMethod::AaiWords) {
            Disagree(TimeNs, "AAI program ignored, the " + std::string(FlashPart.Name) + " has no such command");
            return;
        }
        if (DataIn.size() == 2)
            ProgramAaiWord(TimeNs);
        return;
    case OpChipErase:
    case OpChipEraseAlt:
        if (!Bare || FlashPart.ChipEraseOpcode == 0)
            return;
        if (!WriteEnabled) {
            Disagree(TimeNs, "chip erase ignored, write not enabled");
            return;
        }
        if (MayChange(TimeNs, "chip erase", 0, FlashPart.Size)) {
            Erased(0, FlashPart.Size);
            StartOperation(TimeNs, uint64_t(FlashPart.ChipEraseTypicalMs) * 1'000'000,
                uint64_t(FlashPart.ChipEraseMaxMs) * 1'000'000, "chip erase");
        }
        return;
    default:
        break;
    }
    if (ErasesWith(Opcode)) {
        if (Header.size() == 1 + AddressBytes(Opcode) && DataIn.empty())
            if (const TEraseType* Type = EraseTypeOf(Opcode))
                EraseAt(TimeNs, *Type);
        return;
    }
    for (const uint8_t Known :
        {OpSectorErase, OpBlockErase32, OpBlockErase64, OpSectorErase4, OpBlockErase32_4, OpBlockErase64_4})
        if (Opcode == Known && (Header.size() > 1 || !DataIn.empty()))
            Disagree(TimeNs, "erase " + Hex(Opcode, 2) + " ignored, the " + FlashPart.Name + " has no such command");
}

bool TSpiFlash::Protected(uint64_t From, uint64_t To) const
{
    // Protection a replay does not know yet protects nothing.
    if (Sr1Unknown & FlashPart.Status.BpMask())
        return false;
    if (HasBlockRegister())
        return std::any_of(BlockBits.begin(), BlockBits.end(), [](uint8_t Byte) { return Byte != 0; });
    if (HasSectorRegisters()) {
        for (uint64_t Sector = From / ProtectedSectorSize; Sector * ProtectedSectorSize < To; ++Sector)
            if (Sector < BlockBits.size() && BlockBits[Sector])
                return true;
        return false;
    }
    const std::optional<TAddressRange> Range = ProtectedRange(FlashPart, Sr1Bits, Sr2);
    return Range && Range->Overlaps(From, To);
}

bool TSpiFlash::MayChange(uint64_t TimeNs, const char* What, uint64_t From, uint64_t To)
{
    if (!WriteEnabled && !(Sr1Unknown & StatusWriteEnabled)) {
        Disagree(TimeNs, std::string(What) + " ignored, write not enabled");
        return false;
    }
    if (Protected(From, To)) {
        Disagree(TimeNs, std::string(What) + " at " + Hex(From) + " ignored, protected (" + ProtectionNow() + ")");
        WriteEnabled = false;
        MarkChanged();
        return false;
    }
    return true;
}

// SR1's protection bits and SRP0 (and SR2 where the part takes it with the
// same opcode) after write enable; ignored while SRP0 is set with WP# low,
// or SRP1 locks them. An older Winbond given one byte clears QE and SRP1.
void TSpiFlash::WriteStatus(uint64_t TimeNs)
{
    const TStatusLayout& Layout = FlashPart.Status;
    const bool Enabled = WriteEnabled || WriteStatusEnabled || Sr1Unknown & StatusWriteEnabled;
    WriteStatusEnabled = false;
    if (!Enabled) {
        Disagree(TimeNs, "status register write ignored, write not enabled");
        return;
    }
    if ((Layout.Srp0 && Sr1Bits & Layout.Srp0 && WriteProtectLow) || (Layout.Srp1 && Sr2 & Layout.Srp1)) {
        Disagree(TimeNs, "status register write ignored, locked by SRP with WP# low");
        WriteEnabled = false;
        MarkChanged();
        return;
    }
    if (HasSectorRegisters()) {
        // Bits 5..2 all set or all clear act on every sector; SPRL (7) stays.
        if ((DataIn[0] & GlobalProtectBits) == GlobalProtectBits || (DataIn[0] & GlobalProtectBits) == 0)
            std::fill(BlockBits.begin(), BlockBits.end(), DataIn[0] & GlobalProtectBits ? 0xFF : 0x00);
        Sr1Bits = DataIn[0] & Layout.Srp0;
        StartOperation(TimeNs, StatusWriteNs, StatusWriteMaxNs, "status register write");
        return;
    }
    const auto Sr1Writable = static_cast<uint8_t>(Layout.BpMask() | Layout.Tb | Layout.Sec | Layout.Srp0 | Layout.Qe);
    const auto Sr2Writable = static_cast<uint8_t>(Layout.Cmp | Layout.Srp1 | Layout.Qe);
    if (Header[0] == OpWriteStatus2) {
        if (Layout.Sr2Write != TStatusWrite::Separate31) {
            Disagree(TimeNs, "0x31 ignored, the " + std::string(FlashPart.Name) + " has no such command");
            return;
        }
        Sr2 = DataIn[0] & Sr2Writable;
    } else {
        Sr1Bits = DataIn[0] & (Layout.QeInSr1 ? Sr1Writable : static_cast<uint8_t>(Sr1Writable & ~Layout.Qe));
        if (Layout.HasSr2 && Layout.Sr2Write == TStatusWrite::TwoBytes01) {
            if (DataIn.size() >= 2)
                Sr2 = DataIn[1] & Sr2Writable;
            else if (Layout.Srp1)
                Sr2 &= static_cast<uint8_t>(~(Layout.Qe | Layout.Srp1));
        }
    }
    Sr1Unknown &= static_cast<uint8_t>(~Sr1Writable);
    Sr2Unknown &= static_cast<uint8_t>(~Sr2Writable);
    StartOperation(TimeNs, StatusWriteNs, StatusWriteMaxNs, "status register write");
}

// Data wraps inside the page; past the page the latest bytes win. The SST
// takes one byte.
void TSpiFlash::ProgramPage(uint64_t TimeNs)
{
    const uint32_t PageSize = FlashPart.Program == TProgramMethod::AaiWords ? 1 : FlashPart.PageSize;
    const uint32_t Start = Address();
    const uint32_t Page = Start - Start % PageSize;
    if (!MayChange(TimeNs, "page program", Page, Page + PageSize))
        return;
    std::vector<int> Written(PageSize, -1);
    for (size_t I = 0; I < DataIn.size(); ++I)
        Written[(Start % PageSize + I) % PageSize] = DataIn[I];
    for (uint32_t Offset = 0; Offset < PageSize; ++Offset)
        if (Written[Offset] >= 0)
            Programmed(Page + Offset, static_cast<uint8_t>(Written[Offset]));
    StartOperation(
        TimeNs, uint64_t(FlashPart.ProgramTypicalUs) * 1000, uint64_t(FlashPart.ProgramMaxUs) * 1000, "page program");
}

// The first AD carries the address; each word after it follows on.
void TSpiFlash::ProgramAaiWord(uint64_t TimeNs)
{
    const uint32_t At = AaiActive ? AaiAddress : Address() & ~1u;
    if (!MayChange(TimeNs, "AAI program", At, At + 2)) {
        AaiActive = false;
        return;
    }
    Programmed(At, DataIn[0]);
    Programmed((At + 1) % FlashPart.Size, DataIn[1]);
    AaiAddress = (At + 2) % FlashPart.Size;
    AaiActive = true;
    StartOperation(
        TimeNs, uint64_t(FlashPart.ProgramTypicalUs) * 1000, uint64_t(FlashPart.ProgramMaxUs) * 1000, "AAI program");
}

void TSpiFlash::EraseAt(uint64_t TimeNs, const TEraseType& Type)
{
    const uint32_t Block = Address() - Address() % Type.Size;
    const std::string What = Type.Size == 4096 ? "sector erase" : "block erase";
    if (!MayChange(TimeNs, What.c_str(), Block, uint64_t(Block) + Type.Size))
        return;
    Erased(Block, Type.Size);
    StartOperation(TimeNs, uint64_t(Type.TypicalMs) * 1'000'000, uint64_t(Type.MaxMs) * 1'000'000, What);
}

// A program only clears bits: those it clears are known after it.
void TSpiFlash::Programmed(uint32_t Address, uint8_t Data)
{
    Cells[Address] &= Data;
    if (!KnownBits.empty())
        KnownBits[Address] |= static_cast<uint8_t>(~Data);
}

void TSpiFlash::Erased(uint32_t From, uint32_t Count)
{
    std::fill_n(Cells.begin() + From, Count, 0xFF);
    if (!KnownBits.empty())
        std::fill_n(KnownBits.begin() + From, Count, 0xFF);
}

uint8_t TSpiFlash::NextOutputByte(uint64_t TimeNs)
{
    Seen = 0;
    switch (Header[0]) {
    case OpJedecId:
        OutKind = TOutput::Id;
        OutWhere = IdIndex++ % 3;
        return FlashPart.Id[OutWhere];
    case OpReadStatus:
        OutKind = TOutput::Status1;
        return Status(TimeNs);
    case OpReadStatus2:
        OutKind = TOutput::Status2;
        return Sr2;
    case OpReadExtendedAddress:
        if (!FlashPart.ExtendedAddressRegister)
            break;
        OutKind = TOutput::ExtendedAddress;
        return ExtendedAddress;
    case OpReadSectorProtection:
        if (!HasSectorRegisters())
            break;
        OutKind = TOutput::BlockRegister;
        return BlockBits[Address() / ProtectedSectorSize];
    case OpReadBlockProtection:
        if (!HasBlockRegister())
            break;
        OutKind = TOutput::BlockRegister;
        OutWhere = ReadAddress++;
        return OutWhere < BlockBits.size() ? BlockBits[OutWhere] : 0xFF;
    case OpReadSfdp:
        OutKind = TOutput::Sfdp;
        OutWhere = ReadAddress++;
        return OutWhere < Sfdp.size() ? Sfdp[OutWhere] : 0xFF;
    default:
        break;
    }
    OutKind = TOutput::Cell;
    OutWhere = ReadAddress;
    ReadAddress = (ReadAddress + 1) % FlashPart.Size;
    return Cells[OutWhere];
}

// The register takes exactly its length; a global unlock clears it whole.
void TSpiFlash::WriteBlockRegister(uint64_t TimeNs, bool Unlock)
{
    const char* What = Unlock ? "global unlock" : "block protection register write";
    if (!WriteEnabled) {
        Disagree(TimeNs, std::string(What) + " ignored, write not enabled");
        return;
    }
    WriteEnabled = false;
    if (!Unlock && DataIn.size() != BlockBits.size()) {
        Disagree(TimeNs,
            std::string(What) + " ignored, " + std::to_string(DataIn.size()) + " bytes where the " + FlashPart.Name
                + " takes " + std::to_string(BlockBits.size()));
        MarkChanged();
        return;
    }
    if (Unlock)
        std::fill(BlockBits.begin(), BlockBits.end(), 0);
    else
        BlockBits = DataIn;
    MarkChanged();
}

std::string TSpiFlash::ProtectionNow() const
{
    if (HasBlockRegister())
        return "the block protection register has blocks write-protected";
    if (HasSectorRegisters())
        return "its sector protection register";
    return ProtectionText(FlashPart, Sr1Bits, Sr2);
}

void TSpiFlash::LinesChanged(uint64_t TimeNs, uint8_t Outputs)
{
    Settle(TimeNs);
    const uint8_t Before = Lines;
    Lines = Outputs;
    const uint8_t Differs = Before ^ Outputs;
    if (Line::Level(Differs, Line::CE)) {
        InUnknownFrame = false;
        if (Line::Level(Outputs, Line::CE))
            Deselect(TimeNs);
        else
            Select();
        return;
    }
    if (!Line::Level(Differs, Line::SCL))
        return;
    if (InUnknownFrame)
        return;
    if (!Selected) {
        // A byte's worth of clocks with chip enable high reaches nothing:
        // said once a burst.
        if (!Line::Level(Outputs, Line::SCL))
            return;
        if (UnselectedClockNs == Never || TimeNs - UnselectedClockNs > BurstGapNs)
            UnselectedClocks = 0;
        UnselectedClockNs = TimeNs;
        if (++UnselectedClocks == 8)
            Report(TimeNs, "clocked with chip enable high: it takes nothing until chip enable goes low");
        return;
    }
    if (Line::Level(Outputs, Line::SCL)) {
        Shift = static_cast<uint8_t>((Shift << 1) | (Line::Level(Outputs, Line::SI) ? 1 : 0));
        if (++BitsIn == 8) {
            BitsIn = 0;
            ByteIn(Shift, TimeNs);
        }
        return;
    }
    // Falling edge: the output moves on to its next bit.
    if (Outputting && --OutBit >= 0)
        return;
    if (OutputPending || Outputting) {
        OutputPending = false;
        Outputting = true;
        OutByte = NextOutputByte(TimeNs);
        OutUnknown = UnknownBits(OutKind, OutWhere);
        OutBit = 7;
    }
}

// A frame already under way is not heard: the chip listens from the next
// fall of chip enable.
void TSpiFlash::Connected(uint64_t TimeNs, uint8_t Outputs)
{
    Settle(TimeNs);
    Lines = Outputs;
    Selected = false;
    Outputting = OutputPending = false;
    InUnknownFrame = !Line::Level(Outputs, Line::CE);
}

bool TSpiFlash::SerialOut(uint64_t)
{
    // Not driving DO leaves it to the pull-up.
    if (!DrivesSerialOut())
        return true;
    return ((OutByte >> OutBit) & 1) != 0;
}

void TSpiFlash::Erase()
{
    Erased(0, FlashPart.Size);
    MarkChanged();
}

bool TSpiFlash::LoadImage(const uint8_t* Bytes, size_t Count)
{
    if (Count > FlashPart.Size)
        return false;
    std::fill(std::copy(Bytes, Bytes + Count, Cells.begin()), Cells.end(), 0xFF);
    MarkChanged();
    return true;
}
