#include "SpiFlash.h"

#include "Lines.h"

#include "chips/SpiNorFlash.h"

#include <algorithm>

using namespace SpiNor;

TSpiFlash::TSpiFlash()
    : Cells(Size, 0xFF)
{
}

// The cells keep their contents (an operation still running has already
// written its cells here); write enable and the busy state are gone.
void TSpiFlash::PowerOn(uint64_t)
{
    Select();
    Selected = false;
    WriteEnabled = false;
    OperationPending = false;
    MarkChanged();
}

// An operation in progress ends by itself; its end clears write enable.
void TSpiFlash::Settle(uint64_t TimeNs)
{
    if (OperationPending && TimeNs >= BusyUntilNs) {
        OperationPending = false;
        WriteEnabled = false;
        MarkChanged();
    }
}

uint8_t TSpiFlash::Status(uint64_t TimeNs)
{
    Settle(TimeNs);
    return static_cast<uint8_t>((OperationPending ? StatusBusy : 0) | (WriteEnabled ? StatusWriteEnabled : 0));
}

void TSpiFlash::StartOperation(uint64_t TimeNs, uint64_t DurationNs)
{
    BusyUntilNs = TimeNs + DurationNs;
    OperationPending = true;
    MarkChanged();
}

uint32_t TSpiFlash::Address() const
{
    return (uint32_t(Header[1]) << 16 | uint32_t(Header[2]) << 8 | Header[3]) % Size;
}

void TSpiFlash::Select()
{
    Selected = true;
    Shift = 0;
    BitsIn = 0;
    Header.clear();
    PageWritten.fill(false);
    DataBytes = 0;
    OutputPending = Outputting = false;
    IdIndex = 0;
}

void TSpiFlash::ByteIn(uint8_t Byte, uint64_t TimeNs)
{
    if (Header.empty()) {
        Header.push_back(Byte);
        // Only a status read is heard while an operation runs.
        if (Status(TimeNs) & StatusBusy && Byte != OpReadStatus)
            Header[0] = 0x00;
        OutputPending = Header[0] == OpJedecId || Header[0] == OpReadStatus;
        return;
    }
    const uint8_t Opcode = Header[0];
    const bool TakesAddress = Opcode == OpRead || Opcode == OpPageProgram || Opcode == OpSectorErase;
    if (TakesAddress && Header.size() < 4) {
        Header.push_back(Byte);
        if (Header.size() == 4 && Opcode == OpRead) {
            ReadAddress = Address();
            OutputPending = true;
        }
        return;
    }
    if (Opcode == OpPageProgram) {
        // Data wraps inside the page; past 256 bytes the latest ones win.
        const uint32_t Offset = (Address() + DataBytes) % PageSize;
        PageBuffer[Offset] = Byte;
        PageWritten[Offset] = true;
        ++DataBytes;
    }
}

void TSpiFlash::Deselect(uint64_t TimeNs)
{
    Selected = false;
    Outputting = OutputPending = false;
    if (Header.empty() || BitsIn != 0)
        return;
    const uint8_t Opcode = Header[0];
    if (Status(TimeNs) & StatusBusy)
        return;
    switch (Opcode) {
    case OpWriteEnable:
        if (Header.size() == 1 && DataBytes == 0) {
            WriteEnabled = true;
            MarkChanged();
        }
        break;
    case OpWriteDisable:
        if (Header.size() == 1 && DataBytes == 0) {
            WriteEnabled = false;
            MarkChanged();
        }
        break;
    case OpPageProgram:
        if (!WriteEnabled && Header.size() == 4 && DataBytes > 0)
            Report(TimeNs, "page program ignored, write not enabled");
        if (WriteEnabled && Header.size() == 4 && DataBytes > 0) {
            const uint32_t Page = Address() - Address() % PageSize;
            for (uint32_t Offset = 0; Offset < PageSize; ++Offset)
                if (PageWritten[Offset])
                    Cells[Page + Offset] &= PageBuffer[Offset];
            StartOperation(TimeNs, PageProgramNs);
        }
        break;
    case OpSectorErase:
        if (!WriteEnabled && Header.size() == 4 && DataBytes == 0)
            Report(TimeNs, "sector erase ignored, write not enabled");
        if (WriteEnabled && Header.size() == 4 && DataBytes == 0) {
            const uint32_t Sector = Address() - Address() % SectorSize;
            std::fill_n(Cells.begin() + Sector, SectorSize, 0xFF);
            StartOperation(TimeNs, SectorEraseNs);
        }
        break;
    case OpChipErase:
    case OpChipEraseAlt:
        if (!WriteEnabled && Header.size() == 1 && DataBytes == 0)
            Report(TimeNs, "chip erase ignored, write not enabled");
        if (WriteEnabled && Header.size() == 1 && DataBytes == 0) {
            std::fill(Cells.begin(), Cells.end(), 0xFF);
            StartOperation(TimeNs, ChipEraseNs);
        }
        break;
    default:
        break;
    }
}

uint8_t TSpiFlash::NextOutputByte(uint64_t TimeNs)
{
    switch (Header[0]) {
    case OpJedecId:
        return JedecId[IdIndex++ % JedecId.size()];
    case OpReadStatus:
        return Status(TimeNs);
    case OpRead: {
        const uint8_t Byte = Cells[ReadAddress];
        ReadAddress = (ReadAddress + 1) % Size;
        return Byte;
    }
    default:
        return 0xFF;
    }
}

void TSpiFlash::LinesChanged(uint64_t TimeNs, uint8_t Outputs)
{
    Settle(TimeNs);
    const uint8_t Before = Lines;
    Lines = Outputs;
    const uint8_t Differs = Before ^ Outputs;
    if (Line::Level(Differs, Line::CE)) {
        if (Line::Level(Outputs, Line::CE))
            Deselect(TimeNs);
        else
            Select();
        return;
    }
    if (!Selected || !Line::Level(Differs, Line::SCL))
        return;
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
        OutBit = 7;
    }
}

bool TSpiFlash::SerialOut(uint64_t)
{
    // Not driving SO leaves it to the pull-up.
    if (!Selected || !Outputting)
        return true;
    return ((OutByte >> OutBit) & 1) != 0;
}

void TSpiFlash::Erase()
{
    std::fill(Cells.begin(), Cells.end(), 0xFF);
    MarkChanged();
}

bool TSpiFlash::LoadImage(const uint8_t* Bytes, size_t Count)
{
    if (Count > Size)
        return false;
    std::fill(std::copy(Bytes, Bytes + Count, Cells.begin()), Cells.end(), 0xFF);
    MarkChanged();
    return true;
}
