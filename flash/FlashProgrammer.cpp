#include "FlashProgrammer.h"

#include "chips/SpiNorFlash.h"
#include "port/Session.h"

#include <algorithm>

using namespace SpiNor;

namespace {

// A read handed on, and a stop taken, a piece at a time: 4 KiB bit-banged,
// 16 KiB through an adapter's own engine, whose every transfer ends at a USB
// frame.
constexpr uint32_t ReadPiece = 4096;
constexpr uint32_t QueuedReadPiece = 16384;
constexpr uint32_t Above3Bytes = 16u << 20;
// Pages sent in one transfer where the adapter queues frames: each still
// waits its typical program time before its poll.
constexpr size_t PagesPerTransfer = 16;

} // namespace

TFlashProgrammer::TFlashProgrammer(TSession& Session, TFlashChip Chip, uint32_t TimeoutMs)
    : JobSession(Session)
    , FlashChip(std::move(Chip))
    , FlashBus(Session)
    , TimeoutMs(TimeoutMs)
{
    if (Part().Size <= Above3Bytes)
        return;
    switch (Part().FourByte) {
    case TFourByteMethod::Opcodes:
        FlashBus.SetAddressing(4, true);
        break;
    case TFourByteMethod::Always:
        FlashBus.SetAddressing(4, false);
        break;
    case TFourByteMethod::EnterExitWithWriteEnable:
        FlashBus.Command(OpWriteEnable);
        [[fallthrough]];
    case TFourByteMethod::EnterExit:
        FlashBus.Command(OpEnter4Byte);
        FlashBus.SetAddressing(4, false);
        FourByteEntered = true;
        break;
    case TFourByteMethod::None:
        break;
    }
}

TFlashProgrammer::~TFlashProgrammer()
{
    try {
        Restore();
    } catch (const std::exception&) {
        // Gone or locked: what could not be set back is said by Finish when
        // the job ends normally; after a failure the failure is the news.
    }
}

uint32_t TFlashProgrammer::Piece() const
{
    return FlashBus.QueuesFrames() ? QueuedReadPiece : ReadPiece;
}

TPlanCost TFlashProgrammer::Cost() const
{
    // An adapter's own engine moves a byte in about a microsecond (the
    // FT232H) to 7 (the CH341A); bit-banged at ISA speed, 26 accesses of 1 us.
    return {FlashBus.QueuesFrames() ? 4'000u : 26'000u};
}

void TFlashProgrammer::Restore()
{
    if (Saved) {
        const TStatusRegisters Wanted = *Saved;
        Saved.reset();
        WriteStatusRegisters(FlashBus, Part(), Wanted, TimeoutMs);
    }
    if (FourByteEntered) {
        FourByteEntered = false;
        if (Part().FourByte == TFourByteMethod::EnterExitWithWriteEnable)
            FlashBus.Command(OpWriteEnable);
        FlashBus.Command(OpExit4Byte);
        FlashBus.SetAddressing(3, false);
    }
    JobSession.Port().Flush();
}

void TFlashProgrammer::Finish()
{
    Restore();
}

void TFlashProgrammer::ReadInto(
    uint32_t Address, uint32_t Length, const TFlashChunk& Chunk, const TFlashProgress& Progress)
{
    uint64_t Done = 0;
    const uint32_t Read = FlashBus.Read(
        Address, Length, Piece(),
        [&](const uint8_t* Bytes, uint32_t Count) {
            Chunk(Bytes, Count);
            Done += Count;
            if (Progress)
                Progress(Done, Length);
        },
        [this] { return JobSession.StopRequested(); });
    if (Read < Length)
        throw TFlashStopped(Read);
}

std::vector<uint8_t> TFlashProgrammer::Read(uint32_t Address, uint32_t Length, const TFlashProgress& Progress)
{
    std::vector<uint8_t> Bytes;
    Bytes.reserve(Length);
    ReadInto(
        Address, Length,
        [&Bytes](const uint8_t* Chunk, uint32_t Count) { Bytes.insert(Bytes.end(), Chunk, Chunk + Count); }, Progress);
    return Bytes;
}

std::optional<uint32_t> TFlashProgrammer::Verify(
    uint32_t Offset, const std::vector<uint8_t>& Data, const TFlashProgress& Progress)
{
    std::optional<uint32_t> Difference;
    uint32_t Compared = 0;
    const auto Total = static_cast<uint32_t>(Data.size());
    FlashBus.Read(
        Offset, Total, Piece(),
        [&](const uint8_t* Bytes, uint32_t Count) {
            const auto Differs = std::mismatch(Bytes, Bytes + Count, Data.begin() + Compared);
            if (!Difference && Differs.first != Bytes + Count)
                Difference = Offset + Compared + static_cast<uint32_t>(Differs.first - Bytes);
            Compared += Count;
            if (Progress)
                Progress(Compared, Total);
        },
        [&] { return Difference.has_value() || JobSession.StopRequested(); });
    if (!Difference && Compared < Total)
        throw TFlashStopped(Compared);
    return Difference;
}

TFlashPlan TFlashProgrammer::PlanWrite(
    uint32_t Offset, const std::vector<uint8_t>& Data, const TFlashProgress& Progress)
{
    uint32_t From = 0, Count = 0;
    ReadArea(Part(), Offset, static_cast<uint32_t>(Data.size()), From, Count);
    return ::PlanWrite(Part(), Offset, Data, Read(From, Count, Progress), Cost());
}

std::string TFlashProgrammer::ProtectionInTheWay(const TFlashPlan& Plan)
{
    return ::ProtectionInTheWay(Part(), Status(), Plan);
}

void TFlashProgrammer::ClearProtectionForTheJob()
{
    const TStatusRegisters Now = Status();
    const TStatusRegisters Cleared = Unprotected(Part(), Now);
    if (Cleared == Now)
        return;
    WriteStatusRegisters(FlashBus, Part(), Cleared, TimeoutMs);
    if (!Saved)
        Saved = Now;
}

void TFlashProgrammer::SetProtection(const TStatusRegisters& Wanted)
{
    WriteStatusRegisters(FlashBus, Part(), Wanted, TimeoutMs);
    Saved.reset();
}

void TFlashProgrammer::EraseBlock(const TPlannedErase& Erase)
{
    if (Erase.Chip) {
        FlashBus.Command(OpWriteEnable);
        FlashBus.Command(Erase.Opcode);
    } else {
        FlashBus.WriteEnabled(Erase.Opcode, Erase.Address);
    }
    uint32_t TypicalMs = Part().ChipEraseTypicalMs;
    for (const TEraseType& Type : Part().EraseTypes())
        if (!Erase.Chip && Type.Size == Erase.Size)
            TypicalMs = Type.TypicalMs;
    JobSession.Clock().Pause(TypicalMs);
    FlashBus.WaitReady(TimeoutMs);
}

// An SST word at a time: AD with the address and the first word, AD and a
// word after it, WRDI at the end; each word waited out (the adapter's own
// pause of the part's longest word time, or polls).
void TFlashProgrammer::ProgramAai(uint32_t Address, const uint8_t* Bytes, uint32_t Count)
{
    const uint32_t Start = Address & ~1u;
    std::vector<uint8_t> Words(((Address + Count + 1) & ~1u) - Start, 0xFF);
    std::copy(Bytes, Bytes + Count, Words.begin() + (Address - Start));
    FlashBus.Command(OpWriteEnable);
    for (size_t At = 0; At < Words.size(); At += 2) {
        std::vector<uint8_t> Data;
        if (At == 0)
            Data = {static_cast<uint8_t>(Start >> 16), static_cast<uint8_t>(Start >> 8), static_cast<uint8_t>(Start)};
        Data.insert(Data.end(), {Words[At], Words[At + 1]});
        FlashBus.Command(OpAaiWordProgram, Data);
        if (FlashBus.QueuesFrames())
            JobSession.SpiFrames().Pause(Part().ProgramMaxUs);
        else
            FlashBus.WaitReady(TimeoutMs);
    }
    FlashBus.Command(OpWriteDisable);
    FlashBus.WaitReady(TimeoutMs);
}

// Several pages a transfer where the adapter queues frames. A poll that
// found the chip still busy means the pages sent after it may have been
// ignored: once it is ready, each is read back and programmed again where it
// does not hold its data.
void TFlashProgrammer::ProgramPages(
    const TFlashPlan& Plan, size_t From, size_t To, const std::function<void(uint32_t)>& Programmed)
{
    const size_t Batch = FlashBus.QueuesFrames() ? PagesPerTransfer : 1;
    for (size_t First = From; First < To; First += Batch) {
        const size_t Last = std::min(To, First + Batch);
        if (Part().Program == TProgramMethod::AaiWords) {
            for (size_t I = First; I < Last; ++I)
                ProgramAai(Plan.Pages[I].Address, Plan.WantedAt(Plan.Pages[I].Address), Plan.Pages[I].Count);
            Programmed(Plan.Pages[Last - 1].Address + Plan.Pages[Last - 1].Count);
            continue;
        }
        std::vector<TPageWrite> Writes;
        for (size_t I = First; I < Last; ++I)
            Writes.push_back({Plan.Pages[I].Address, Plan.WantedAt(Plan.Pages[I].Address), Plan.Pages[I].Count});
        const std::vector<uint8_t> Polls = FlashBus.ProgramPages(Writes, Part().ProgramTypicalUs);
        const auto Busy = std::find_if(Polls.begin(), Polls.end(), [](uint8_t Status) { return Status & StatusBusy; });
        if (Busy != Polls.end()) {
            FlashBus.WaitReady(TimeoutMs);
            for (size_t I = size_t(Busy - Polls.begin()) + 1; I < Writes.size(); ++I) {
                const std::vector<uint8_t> Now = Read(Writes[I].Address, Writes[I].Count);
                if (!std::equal(Now.begin(), Now.end(), Writes[I].Bytes)) {
                    if (FlashBus.ProgramPages({Writes[I]}, Part().ProgramTypicalUs)[0] & StatusBusy)
                        FlashBus.WaitReady(TimeoutMs);
                }
            }
        }
        Programmed(Writes.back().Address + Writes.back().Count);
    }
}

void TFlashProgrammer::Execute(const TFlashPlan& Plan, const TFlashProgress& Progress)
{
    UnfinishedBlocks.clear();
    const uint64_t Start = Plan.Erases.empty() && !Plan.Pages.empty() ? Plan.Pages.front().Address : Plan.ReadFrom;
    const uint64_t Total = std::max<uint64_t>(Plan.ReadLength, 1);
    uint64_t Done = 0;
    const auto Reached = [&](uint64_t Address) {
        Done = std::max(Done, std::min(Address - std::min(Address, Start), Total));
        if (Progress)
            Progress(Done, Total);
    };
    const auto StopAt = [&] {
        if (JobSession.StopRequested())
            throw TFlashStopped(Done);
    };
    size_t Page = 0;
    const auto PagesBefore = [&](uint64_t End) {
        size_t Until = Page;
        while (Until < Plan.Pages.size() && Plan.Pages[Until].Address < End)
            ++Until;
        return Until;
    };
    for (const TPlannedErase& Erase : Plan.Erases) {
        // The pages before this block that need no erase, a transfer at a time.
        for (size_t Until = PagesBefore(Erase.Address); Page < Until;) {
            StopAt();
            const size_t Next = std::min(Until, Page + PagesPerTransfer);
            ProgramPages(Plan, Page, Next, Reached);
            Page = Next;
        }
        StopAt();
        UnfinishedBlocks = {Erase};
        EraseBlock(Erase);
        const size_t Until = PagesBefore(uint64_t(Erase.Address) + Erase.Size);
        ProgramPages(Plan, Page, Until, Reached);
        Page = Until;
        UnfinishedBlocks.clear();
        Reached(uint64_t(Erase.Address) + Erase.Size);
    }
    while (Page < Plan.Pages.size()) {
        StopAt();
        const size_t Next = std::min(Plan.Pages.size(), Page + PagesPerTransfer);
        ProgramPages(Plan, Page, Next, Reached);
        Page = Next;
    }
    Reached(Start + Total);
}
