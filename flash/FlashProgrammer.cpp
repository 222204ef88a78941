/*
 * Carries out one job on an SPI NOR chip: reading, comparing, planning a write, and running a plan
 * of erases and page programs. The constructor puts chip and bus into the addressing the part
 * needs, and Restore undoes this along with any protection cleared, from Finish or else from the
 * destructor. PlanWrite reads the areas around the given bytes and hands them to the planner;
 * Execute then walks that plan with a single page cursor, so programming and erasing advance
 * together in address order. A requested stop travels as a TFlashStopped exception, and the
 * bookkeeping Execute leaves behind tells the caller how far the chip was changed.
 */
#include "FlashProgrammer.h"

#include "FlashWords.h"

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
// Three address bytes reach up to 0xFFFFFF, so a chip of exactly 16 MiB still works without 4-byte
// addressing.
constexpr uint32_t Above3Bytes = 16u << 20;
// Pages sent in one transfer where the adapter queues frames: each still
// waits its typical program time before its poll.
constexpr size_t PagesPerTransfer = 16;

} // namespace

// FourByteEntered is set only where a mode command was sent to the chip, so Restore sends the exit
// command in just those cases. A part with no 4-byte method keeps the bus's addressing as it was.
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

// An exception leaving a destructor would end the program, so it is swallowed here. After a
// successful Finish nothing is left to set back and Restore only flushes the port.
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

// At these figures the bus time of 4096 bytes is about 16 ms with queued frames and about 106 ms
// bit-banged.
TPlanCost TFlashProgrammer::Cost() const
{
    // An adapter's own engine moves a byte in about a microsecond (the
    // FT232H) to 7 (the CH341A); bit-banged at ISA speed, 26 accesses of 1 us.
    return {FlashBus.QueuesFrames() ? 4'000u : 26'000u};
}

// Saved and FourByteEntered are each cleared before their commands go out, so a step that fails is
// not tried again. If Finish fails on the status registers, the destructor's second call still
// takes the chip out of 4-byte mode.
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
        // Leaving 4-byte mode sets the W25Q256FV's extended address register.
        if (Part().ExtendedAddressRegister) {
            FlashBus.Command(OpWriteEnable);
            // Zero points 3-byte addresses at the first 16 MiB again.
            FlashBus.Command(OpWriteExtendedAddress, {0});
        }
    }
    JobSession.Port().Flush();
}

void TFlashProgrammer::Finish()
{
    Restore();
}

// Chunk gets its bytes before Progress counts them. A stop shows as a count shorter than Length,
// and by then the pieces before it have already been handed on.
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

// Comparing ends at the piece holding the first difference. With Offset 0x1000, one piece of 4096
// bytes matched and the next differing at its index 5, the result is 0x1000 + 0x1000 + 5 = 0x2005.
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
    // A difference already found outranks a stop, and a stop asked after the last piece is ignored
    // because everything was compared.
    if (!Difference && Compared < Total)
        throw TFlashStopped(Compared);
    return Difference;
}

std::optional<uint32_t> TFlashProgrammer::Verify(const std::vector<TFlashSpan>& Spans, const TFlashProgress& Progress)
{
    uint64_t Total = 0, Before = 0;
    for (const TFlashSpan& Span : Spans)
        Total += Span.Bytes.size();
    for (const TFlashSpan& Span : Spans) {
        const auto Spanned = [&](uint64_t Done, uint64_t) {
            if (Progress)
                Progress(Before + Done, Total);
        };
        try {
            if (const std::optional<uint32_t> Difference = Verify(Span.Offset, Span.Bytes, Spanned))
                return Difference;
        } catch (const TFlashStopped& Stop) {
            // The inner count starts at its own span, so the spans already compared are added:
            // stopped 4096 bytes into the second span after a first of 4096, Done becomes 8192.
            throw TFlashStopped(Before + Stop.Done);
        }
        Before += Span.Bytes.size();
    }
    return std::nullopt;
}

TFlashPlan TFlashProgrammer::PlanWrite(const std::vector<TFlashSpan>& Spans, const TFlashProgress& Progress)
{
    const std::vector<TAddressRange> Areas = ReadAreas(Part(), Spans);
    uint64_t Total = 0, Before = 0;
    for (const TAddressRange& Area : Areas)
        Total += Area.Length;
    std::vector<std::vector<uint8_t>> Current;
    try {
        for (const TAddressRange& Area : Areas) {
            // Pushed in the order of Areas, because the planner matches each buffer to its area by
            // position.
            Current.push_back(Read(Area.Start, Area.Length, [&](uint64_t Done, uint64_t) {
                if (Progress)
                    Progress(Before + Done, Total);
            }));
            Before += Area.Length;
        }
    } catch (const TFlashStopped& Stop) {
        throw TFlashStopped(Before + Stop.Done);
    }
    return ::PlanWrite(Part(), Spans, std::move(Current), Cost());
}

// Both refusals leave Saved alone, so the job's end has no registers to set back on their account.
std::string TFlashProgrammer::ClearProtectionInTheWay(const TFlashPlan& Plan, bool Keep)
{
    const TStatusRegisters Now = Status();
    const std::string Protection = ::ProtectionInTheWay(Part(), Now, Plan);
    if (Protection.empty())
        return {};
    if (Keep)
        throw TFlashRefused("the area to change is protected (" + Protection
            + "), and --keep-protection keeps it so: nothing was changed");
    const TStatusRegisters Cleared = Unprotected(Part(), Now);
    try {
        WriteStatusRegisters(FlashBus, Part(), Cleared, TimeoutMs);
    } catch (const TStatusLocked& Locked) {
        throw TFlashRefused(ProtectionLockedText(Protection, Locked.what()));
    }
    // Only the first state is kept. A second plan in the same job reads registers already cleared,
    // and storing those would lose the protection the job found.
    if (!Saved)
        Saved = Now;
    return ProtectionClearedText(Protection);
}

void TFlashProgrammer::SetProtection(const TStatusRegisters& Wanted)
{
    WriteStatusRegisters(FlashBus, Part(), Wanted, TimeoutMs);
    // Dropped only after the write succeeded: Restore then leaves the new protection in place,
    // while a failed write still gets the earlier registers set back.
    Saved.reset();
}

// A chip erase carries no address, so it goes out as a bare opcode after its write enable. A
// block's typical time is looked up by size; with no match it stays 0 and WaitOut starts polling
// at once.
void TFlashProgrammer::EraseBlock(const TPlannedErase& Erase)
{
    if (Erase.Chip) {
        FlashBus.Command(OpWriteEnable);
        FlashBus.Command(Erase.Opcode);
        WaitOut("the chip erase", Part().ChipEraseTypicalMs);
        return;
    }
    FlashBus.WriteEnabled(Erase.Opcode, Erase.Address);
    uint32_t TypicalMs = 0;
    for (const TEraseType& Type : Part().EraseTypes())
        if (Type.Size == Erase.Size)
            TypicalMs = Type.TypicalMs;
    WaitOut("the erase of " + SizeText(Erase.Size), TypicalMs);
}

// The pause is cut into slices so that a stop is noticed while the chip is busy: 250 ms becomes
// 100, 100 and 50. The stop is only announced here, not raised; the caller takes it later. Seconds
// are rounded up, so 5400 ms left reads as 6 s.
void TFlashProgrammer::WaitOut(const std::string& What, uint32_t TypicalMs)
{
    constexpr uint32_t SliceMs = 100;
    bool Said = false;
    for (uint32_t Left = TypicalMs; Left > 0;) {
        if (Waiting && !Said && JobSession.StopRequested()) {
            Said = true;
            Waiting(What + " under way ends in about " + std::to_string((Left + 999) / 1000) + " s");
        }
        const uint32_t Slice = std::min(Left, SliceMs);
        JobSession.Clock().Pause(Slice);
        Left -= Slice;
    }
    FlashBus.WaitReady(TimeoutMs);
}

// An SST word at a time: AD with the address and the first word, AD and a
// word after it, WRDI at the end; each word waited out (the adapter's own
// pause of the part's longest word time, or polls).
void TFlashProgrammer::ProgramAai(uint32_t Address, const uint8_t* Bytes, uint32_t Count)
{
    // Words start at even addresses, so odd ends are padded with 0xFF, which programs no bit and
    // leaves the neighbours as they were. Two bytes at 0x1001 give Start 0x1000 and four bytes:
    // 0xFF, the two given, 0xFF.
    const uint32_t Start = Address & ~1u;
    std::vector<uint8_t> Words(((Address + Count + 1) & ~1u) - Start, 0xFF);
    std::copy(Bytes, Bytes + Count, Words.begin() + (Address - Start));
    // One write enable serves the whole run of words; it holds until the write disable that ends
    // the sequence.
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
    // From and To are indexes into Plan.Pages, To excluded. Without queued frames each page is
    // polled before the next is sent.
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
            // The busy page itself was accepted, so checking starts after it: with the third poll
            // busy (index 2), pages from index 3 on are read back.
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
    // Blocks left over from an earlier run must not be reported for this one.
    UnfinishedBlocks.clear();
    // Progress counts the bytes below the address reached of what the plan
    // works on: the areas it read, or for an erase alone, the blocks.
    std::vector<TAddressRange> Work;
    for (const TPlanArea& Area : Plan.Areas)
        Work.push_back({Area.From, static_cast<uint32_t>(Area.Current.size())});
    if (Work.empty())
        for (const TPlannedErase& Erase : Plan.Erases)
            Work.push_back({Erase.Address, Erase.Size});
    uint64_t Total = 0;
    for (const TAddressRange& Range : Work)
        Total += Range.Length;
    // An empty plan would give a total of 0, which a listener working out a percentage would
    // divide by.
    Total = std::max<uint64_t>(Total, 1);
    uint64_t Done = 0;
    ReachedAddress = Work.empty() ? 0 : Work.front().Start;
    // Each range adds its part below Address, and the inner max makes a range lying above add 0.
    // With ranges 0x1000 to 0x2000 and 0x8000 to 0x9000, address 0x8800 gives 0x1000 + 0x800, or
    // 6144 of 8192. Neither Done nor ReachedAddress ever moves back.
    const auto Reached = [&](uint64_t Address) {
        ReachedAddress = std::max(ReachedAddress, Address);
        uint64_t Below = 0;
        for (const TAddressRange& Range : Work)
            Below += std::min(Range.End(), std::max<uint64_t>(Address, Range.Start)) - Range.Start;
        Done = std::max(Done, std::min(Below, Total));
        if (Progress)
            Progress(Done, Total);
    };
    const auto StopAt = [&] {
        if (JobSession.StopRequested())
            throw TFlashStopped(Done);
    };
    size_t Page = 0;
    // Gives the index just past the last page starting below End, searching from the shared cursor
    // Page. This relies on the plan's pages being in address order.
    const auto PagesBefore = [&](uint64_t End) {
        size_t Until = Page;
        while (Until < Plan.Pages.size() && Plan.Pages[Until].Address < End)
            ++Until;
        return Until;
    };
    // Pages up to Until a transfer at a time; within an erased block a stop
    // is taken only where the rest of it would take long.
    const auto ProgramUntil = [&](size_t Until, bool InErasedBlock) {
        // Once the rest of a block is found short enough, the stop is not weighed again until that
        // block is done. If a page cost 5 ms, 100 pages left (0.5 s) would be finished, while 256
        // (1.28 s) would be abandoned with the block still listed as unfinished.
        bool Finishing = false;
        while (Page < Until) {
            if (!Finishing && JobSession.StopRequested()) {
                uint64_t RestNs = 0;
                for (size_t I = Page; I < Until; ++I)
                    RestNs += PageNs(Part(), Plan.Pages[I].Count, Cost());
                if (!InErasedBlock || RestNs > FinishWithinNs)
                    throw TFlashStopped(Done);
                Finishing = true;
            }
            const size_t Next = std::min(Until, Page + PagesPerTransfer);
            ProgramPages(Plan, Page, Next, Reached);
            Page = Next;
        }
    };
    for (const TPlannedErase& Erase : Plan.Erases) {
        // Pages below the block that need no erase go first, which keeps the promise that
        // everything under ReachedAddress is done. The stop check that follows is the last chance
        // before the block loses its content.
        ProgramUntil(PagesBefore(Erase.Address), false);
        StopAt();
        // Noted before the erase starts, so a failure or stop at any point until its pages are
        // back leaves the block listed for Unfinished.
        UnfinishedBlocks = {Erase};
        EraseBlock(Erase);
        ProgramUntil(PagesBefore(uint64_t(Erase.Address) + Erase.Size), true);
        UnfinishedBlocks.clear();
        // The pages may end short of the block, since those left all 0xFF are not programmed, so
        // its end is reported separately.
        Reached(uint64_t(Erase.Address) + Erase.Size);
    }
    // What remains lies above the last erase, or is the whole work of a plan that erases nothing.
    ProgramUntil(Plan.Pages.size(), false);
    Reached(Work.empty() ? ReachedAddress : Work.back().End());
}
