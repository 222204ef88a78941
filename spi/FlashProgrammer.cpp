/*
 * Identifies, reads, erases, writes and verifies a serial flash through the session's SPI frames.
 * Erasing and programming follow one pattern: write enable in its own frame, the command in the
 * next, then status polling in WaitReady until the chip is idle. FlashReadInto does the reading
 * for FlashRead, which FlashWrite and FlashVerify use to compare the chip's contents with the
 * wanted data. Long operations ask the session for a stop between pieces and report it by throwing
 * TFlashStopped.
 */
#include "FlashProgrammer.h"

#include "chips/SpiNorFlash.h"
#include "port/Session.h"

#include <algorithm>
#include <string>

using namespace SpiNor;

namespace {

// Sizes are in bytes: 1u << 20 is 1 MiB, which is 8 Mbit. FindFlashPart compares all three ID
// bytes, so parts that differ only in the last one need entries of their own.
constexpr TFlashPart Parts[] = {
    {{0xEF, 0x40, 0x14}, "Winbond W25Q80", 1u << 20},
    {{0xEF, 0x40, 0x15}, "Winbond W25Q16", 2u << 20},
    {{0xEF, 0x40, 0x16}, "Winbond W25Q32", 4u << 20},
    {{0xEF, 0x40, 0x17}, "Winbond W25Q64", 8u << 20},
    {{0xEF, 0x40, 0x18}, "Winbond W25Q128", 16u << 20},
    {{0xC2, 0x20, 0x14}, "Macronix MX25L8005", 1u << 20},
    {{0xC2, 0x20, 0x15}, "Macronix MX25L1606E", 2u << 20},
    {{0xC2, 0x20, 0x16}, "Macronix MX25L3206E", 4u << 20},
    {{0xC2, 0x20, 0x17}, "Macronix MX25L6406E", 8u << 20},
    {{0x20, 0x20, 0x14}, "Micron M25P80", 1u << 20},
    {{0x20, 0x20, 0x15}, "Micron M25P16", 2u << 20},
    {{0xBF, 0x25, 0x41}, "SST 25VF016B", 2u << 20},
    {{0x1F, 0x45, 0x01}, "Adesto AT26DF081A", 1u << 20},
    {{0xC8, 0x40, 0x16}, "GigaDevice GD25Q32", 4u << 20},
    {{0xC8, 0x40, 0x17}, "GigaDevice GD25Q64", 8u << 20},
};

constexpr uint32_t ReadChunk = 4096;

// An opcode and, where it takes one, a 24-bit address MSB first.
void SendCommand(TSpiFrames& Bus, uint8_t Opcode)
{
    Bus.Send(&Opcode, 1);
}

// The caller opens and closes the frame, so that data can follow the address. Address 0x012345
// goes out as 01 23 45; bits above the 24th are dropped.
void SendCommand(TSpiFrames& Bus, uint8_t Opcode, uint32_t Address)
{
    const uint8_t Bytes[] = {
        Opcode, static_cast<uint8_t>(Address >> 16), static_cast<uint8_t>(Address >> 8), static_cast<uint8_t>(Address)};
    Bus.Send(Bytes, sizeof Bytes);
}

// For commands that are complete without data. The chip accepts write enable only when chip enable
// is released after it, so it cannot share a frame with the erase or program command that follows.
void Command(TSpiFrames& Bus, uint8_t Opcode)
{
    Bus.Begin();
    SendCommand(Bus, Opcode);
    Bus.End();
}

void WaitReady(TSession& Session, uint32_t TimeoutMs)
{
    TMillisecondClock& Clock = Session.Clock();
    const uint32_t Start = Clock.Milliseconds();
    // The status is read before the clock is looked at, so a chip that has become ready is
    // accepted even if the time has just run out. A timeout only ends the waiting; the chip may
    // still be busy.
    while (FlashReadStatus(Session) & StatusBusy)
        if (Clock.Milliseconds() - Start > TimeoutMs)
            throw TFlashTimeout("the flash stayed busy for more than " + std::to_string(TimeoutMs) + " ms");
}

// Address must be the start of a page and Bytes must hold PageSize bytes: within one program
// command the chip wraps round to the start of the page instead of going on to the next. Write
// enable is sent for each page because the chip clears it when a program or erase finishes.
void ProgramPage(TSession& Session, uint32_t Address, const uint8_t* Bytes, uint32_t TimeoutMs)
{
    TSpiFrames& Bus = Session.SpiFrames();
    Command(Bus, OpWriteEnable);
    Bus.Begin();
    SendCommand(Bus, OpPageProgram, Address);
    Bus.Send(Bytes, PageSize);
    Bus.End();
    WaitReady(Session, TimeoutMs);
}

} // namespace

// The result points into the static table, so it stays valid and the caller must not free it.
const TFlashPart* FindFlashPart(const std::array<uint8_t, 3>& Id)
{
    for (const TFlashPart& Part : Parts)
        if (Part.Id == Id)
            return &Part;
    return nullptr;
}

std::array<uint8_t, 3> FlashReadId(TSession& Session)
{
    TSpiFrames& Bus = Session.SpiFrames();
    std::array<uint8_t, 3> Id{};
    Bus.Begin();
    SendCommand(Bus, OpJedecId);
    Bus.Receive(Id.data(), Id.size());
    Bus.End();
    return Id;
}

uint8_t FlashReadStatus(TSession& Session)
{
    TSpiFrames& Bus = Session.SpiFrames();
    uint8_t Status = 0;
    Bus.Begin();
    SendCommand(Bus, OpReadStatus);
    Bus.Receive(&Status, 1);
    Bus.End();
    return Status;
}

void FlashReadInto(
    TSession& Session, uint32_t Address, uint32_t Length, const TFlashChunk& Chunk, const TFlashProgress& Progress)
{
    TSpiFrames& Bus = Session.SpiFrames();
    std::vector<uint8_t> Bytes(std::min(Length, ReadChunk));
    uint32_t Done = 0;
    Bus.Begin();
    SendCommand(Bus, OpRead, Address);
    // The chip moves to the next address by itself, so one command serves the whole length; 10000
    // bytes come as 4096, 4096 and 1808. A stop is looked at only once Done is above 0, so a read
    // of up to ReadChunk bytes is never cut short.
    while (Done < Length && !(Done > 0 && Session.StopRequested())) {
        const uint32_t Count = std::min(ReadChunk, Length - Done);
        Bus.Receive(Bytes.data(), Count);
        Done += Count;
        // The buffer is filled again on the next round, so Chunk must use or copy the bytes before
        // it returns.
        Chunk(Bytes.data(), Count);
        if (Progress && Done < Length)
            Progress(Done, Length);
    }
    Bus.End();
    // Thrown only after the frame is closed, so a stopped read does not leave the chip selected.
    if (Done < Length)
        throw TFlashStopped(Done);
    if (Progress)
        Progress(Length, Length);
}

// A stop throws out of this function and the bytes gathered so far are lost; a caller that wants
// to keep them uses FlashReadInto.
std::vector<uint8_t> FlashRead(TSession& Session, uint32_t Address, uint32_t Length, const TFlashProgress& Progress)
{
    std::vector<uint8_t> Bytes;
    Bytes.reserve(Length);
    FlashReadInto(
        Session, Address, Length,
        [&Bytes](const uint8_t* Chunk, uint32_t Count) { Bytes.insert(Bytes.end(), Chunk, Chunk + Count); }, Progress);
    return Bytes;
}

void FlashEraseSector(TSession& Session, uint32_t Address, uint32_t TimeoutMs)
{
    TSpiFrames& Bus = Session.SpiFrames();
    Command(Bus, OpWriteEnable);
    Bus.Begin();
    SendCommand(Bus, OpSectorErase, Address);
    Bus.End();
    WaitReady(Session, TimeoutMs);
}

void FlashEraseChip(TSession& Session, uint32_t TimeoutMs)
{
    TSpiFrames& Bus = Session.SpiFrames();
    Command(Bus, OpWriteEnable);
    Command(Bus, OpChipErase);
    WaitReady(Session, TimeoutMs);
}

void FlashWrite(TSession& Session, uint32_t Offset, const std::vector<uint8_t>& Data, uint32_t TimeoutMs,
    const TFlashProgress& Progress)
{
    // 64 bits wide, so that a range ending at the top of the 32-bit address space does not wrap
    // and end the loop early.
    const uint64_t End = uint64_t(Offset) + Data.size();
    for (uint64_t Sector = Offset / SectorSize * SectorSize; Sector < End; Sector += SectorSize) {
        // Reports the bytes of Data already on the chip. The first sector may begin before Offset,
        // and the larger of the two keeps the count at 0 there instead of negative.
        if (Session.StopRequested())
            throw TFlashStopped(static_cast<uint32_t>(std::max<uint64_t>(Sector, Offset) - Offset));
        const auto Base = static_cast<uint32_t>(Sector);
        std::vector<uint8_t> Held = FlashRead(Session, Base, SectorSize);
        std::vector<uint8_t> Wanted = Held;
        // The part of Data that falls in this sector. With 4 KiB sectors, 0x100 bytes at 0x1F80
        // put 128 bytes at index 0xF80 of sector 0x1000, and the other 128 at index 0 of sector
        // 0x2000.
        const uint64_t From = std::max<uint64_t>(Sector, Offset);
        const uint64_t To = std::min<uint64_t>(Sector + SectorSize, End);
        std::copy(Data.begin() + (From - Offset), Data.begin() + (To - Offset), Wanted.begin() + (From - Sector));
        // Programming only clears bits; a bit that must rise needs an erase.
        bool MustErase = false;
        // Held F0 and wanted 30 give F0 & 30 = 30, so programming is enough; wanted F1 gives F0,
        // so bit 0 would have to rise. One such byte is enough to end the search.
        for (uint32_t I = 0; I < SectorSize && !MustErase; ++I)
            MustErase = (Held[I] & Wanted[I]) != Wanted[I];
        if (MustErase) {
            FlashEraseSector(Session, Base, TimeoutMs);
            // Held must follow the erase, since the page loop compares against it: pages that
            // should be all FF are then skipped, and the others are programmed again, including
            // those outside Data.
            std::fill(Held.begin(), Held.end(), 0xFF);
        }
        for (uint32_t Page = 0; Page < SectorSize; Page += PageSize)
            if (!std::equal(Wanted.begin() + Page, Wanted.begin() + Page + PageSize, Held.begin() + Page))
                ProgramPage(Session, Base + Page, Wanted.data() + Page, TimeoutMs);
        if (Progress)
            Progress(static_cast<uint32_t>(To - Offset), static_cast<uint32_t>(Data.size()));
    }
}

std::optional<uint32_t> FlashVerify(
    TSession& Session, uint32_t Offset, const std::vector<uint8_t>& Data, const TFlashProgress& Progress)
{
    const auto Total = static_cast<uint32_t>(Data.size());
    for (uint32_t Done = 0; Done < Total; Done += ReadChunk) {
        if (Done > 0 && Session.StopRequested())
            throw TFlashStopped(Done);
        const uint32_t Length = std::min(ReadChunk, Total - Done);
        // Each piece is at most ReadChunk long, so FlashRead does not stop inside it and the count
        // thrown above is measured from the start of the verify.
        const std::vector<uint8_t> Read = FlashRead(Session, Offset + Done, Length);
        const auto Differs = std::mismatch(Read.begin(), Read.end(), Data.begin() + Done);
        // The result is an address on the chip, not an index into Data: Offset 0x1000, Done 4096
        // and a difference at index 5 give 0x2005.
        if (Differs.first != Read.end())
            return Offset + Done + static_cast<uint32_t>(Differs.first - Read.begin());
        if (Progress)
            Progress(Done + Length, Total);
    }
    return std::nullopt;
}
