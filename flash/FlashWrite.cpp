/*
 * Carries one write through planning, changing and verifying, and can say at any point what a stop
 * or failure left in the chip. Plan must come before Change, which uses the stored plan, hands the
 * old contents of the blocks to be erased to the keeper, and then executes. The stage in At moves
 * along with these calls, and Stopped and Failed choose their words by it. Reached and Lacking,
 * noted as Change leaves, tell how far the writing came and which blocks lack their data; they
 * also decide whether the kept contents can be dropped.
 */
#include "FlashWrite.h"

#include "FlashWords.h"

#include <algorithm>

std::string BlocksText(const std::vector<TPlannedErase>& Blocks)
{
    std::string Text;
    for (const TPlannedErase& Block : Blocks)
        Text += (Text.empty() ? "" : ", ") + SpanText(Block.Address, Block.Size);
    return Text;
}

TFlashWrite::TFlashWrite(std::vector<TFlashSpan> Spans, std::string Of)
    : Data(std::move(Spans))
    , Of(std::move(Of))
{
    // Sums over Data because Spans has been moved from by now.
    for (const TFlashSpan& Span : Data)
        GivenBytes += Span.Bytes.size();
}

const TFlashPlan& TFlashWrite::Plan(TFlashProgrammer& Programmer, const TFlashProgress& Progress)
{
    // Set before the reading starts, so an exception from PlanWrite leaves the stage at Planning
    // and Stopped can say that nothing was changed.
    At = TStage::Planning;
    ReadBytes = 0;
    // The total that Stopped sets against the bytes read so far. It counts the areas planning
    // reads, which need not equal the bytes given.
    for (const TAddressRange& Area : ReadAreas(Programmer.Part(), Data))
        ReadBytes += Area.Length;
    WritePlan = Programmer.PlanWrite(Data, Progress);
    At = TStage::Planned;
    return WritePlan;
}

void TFlashWrite::Change(TFlashProgrammer& Programmer, TRecoveryKeeper* NewKeeper, bool KeepProtection,
    const std::function<void(const std::string&)>& Say, const TFlashProgress& Progress)
{
    if (const std::string Cleared = Programmer.ClearProtectionInTheWay(WritePlan, KeepProtection); !Cleared.empty())
        Say(Cleared);
    // The pointer is kept for Release and the messages, so a keeper that is given must outlive
    // those calls. Null means that no recovery is kept.
    Keeper = NewKeeper;
    if (!WritePlan.Erases.empty() && Keeper) {
        TFlashRecovery Recovery;
        Recovery.Id = Programmer.Chip().Id;
        Recovery.ChipSize = Programmer.Part().Size;
        for (const TPlannedErase& Erase : WritePlan.Erases) {
            // The old contents come from what planning read, so the chip is not read again; they
            // are copied because the recovery owns its bytes.
            const uint8_t* Held = WritePlan.CurrentAt(Erase.Address);
            Recovery.Blocks.push_back({Erase.Address, std::vector<uint8_t>(Held, Held + Erase.Size)});
        }
        // Must finish before Execute. If Keep throws, the chip's data has not been touched, Kept
        // is not set here, and the stage is still Planned, so Failed returns the bare error.
        Keeper->Keep(Recovery);
        Kept = true;
    }
    At = TStage::Changing;
    // However it ends, where it came to is what a stop or failure says.
    struct TNoted {
        TFlashWrite& Write;
        TFlashProgrammer& Programmer;
        // A destructor runs on a normal return and on an exception alike, so Reached and Lacking
        // are set before a handler calls Stopped or Failed.
        ~TNoted()
        {
            Write.Reached = Programmer.Reached();
            Write.Lacking = Programmer.Unfinished();
        }
    } Noted{*this, Programmer};
    Programmer.Execute(WritePlan, Progress);
    // Set here already, so a failure between Change and Verify is not reported as one in the
    // middle of writing.
    At = TStage::Verifying;
}

std::optional<uint32_t> TFlashWrite::Verify(TFlashProgrammer& Programmer, const TFlashProgress& Progress)
{
    At = TStage::Verifying;
    return Programmer.Verify(Data, Progress);
}

void TFlashWrite::Release()
{
    // Clearing Kept makes a second call harmless, so Ended may follow an earlier Release.
    if (Kept && Keeper)
        Keeper->Drop();
    Kept = false;
}

void TFlashWrite::Ended()
{
    At = TStage::Ended;
    Release();
}

std::string TFlashWrite::DoneText() const
{
    uint64_t Done = 0;
    // Counts the part of each span below Reached; the inner min stops the subtraction going below
    // 0. With Reached at 0x1800, 4096 bytes at 0x1000 count 0x800 = 2048, and a span at 0x4000
    // counts 0.
    for (const TFlashSpan& Span : Data)
        Done += std::min<uint64_t>(Span.Bytes.size(), Reached - std::min<uint64_t>(Reached, Span.Offset));
    const std::string Of = " (" + std::to_string(Done) + " of " + std::to_string(GivenBytes) + " bytes of " + this->Of;
    // One span can be given as an exact range. Several have gaps between them, so just the address
    // reached is named.
    if (Data.size() == 1)
        return "after writing " + SpanText(Data.front().Offset, Done) + Of + ")";
    return "after writing what lies below " + HexAddress(Reached) + Of + ")";
}

std::string TFlashWrite::LackingText() const
{
    if (!Kept || !Keeper)
        return {};
    return ": what " + std::string(Lacking.size() == 1 ? "it" : "they") + " held is in " + Keeper->Where() + "; "
        + Keeper->PutsItBack();
}

std::string TFlashWrite::Stopped(const TFlashStopped& Stop)
{
    switch (At) {
    case TStage::Planning:
        return "while reading the chip to plan the write (" + std::to_string(Stop.Done) + " of "
            + std::to_string(ReadBytes) + " bytes read); nothing was changed";
    case TStage::Planned:
        return "before the write began; nothing was changed";
    case TStage::Changing:
        break;
    case TStage::Verifying:
    case TStage::Ended:
        Ended();
        return "while verifying, after " + std::to_string(Stop.Done) + " of " + std::to_string(GivenBytes)
            + " bytes agreed; the write had ended, so the chip holds " + Of;
    }
    // With no block lacking, each erased block has its data again and the old contents are not
    // needed, even though the write is incomplete.
    if (Lacking.empty()) {
        Release();
        return DoneText() + "; every block it erased holds its data";
    }
    const bool One = Lacking.size() == 1;
    // A chip erase is one entry, worded as the chip rather than as a block.
    const std::string What = Lacking.front().Chip ? "the chip (" + BlocksText(Lacking) + ")"
                                                  : (One ? "the block " : "the blocks ") + BlocksText(Lacking);
    return DoneText() + "; " + What + (One ? " does not hold its" : " do not hold their") + " data" + LackingText();
}

std::string TFlashWrite::Failed(const std::string& Error)
{
    // A verify cut short has not shown the chip holds the data: what was
    // kept stays.
    if (At == TStage::Verifying)
        return Error + KeptText();
    // Outside the changing stage the error says enough. Within it, an empty Lacking means no
    // erased block was left without its data, so what was kept is released first.
    if (At != TStage::Changing || Lacking.empty()) {
        if (At == TStage::Changing)
            Release();
        return Error;
    }
    const bool One = Lacking.size() == 1;
    return Error + "; " + std::to_string(Lacking.size()) + (One ? " erased block" : " erased blocks")
        + " may not hold what " + (One ? "it" : "they") + " must (" + BlocksText(Lacking) + ")" + LackingText();
}

std::string TFlashWrite::KeptText() const
{
    if (!Kept || !Keeper)
        return {};
    // Names all blocks of the plan, unlike LackingText, which speaks of the unfinished ones: after
    // a failed verify it is not known which block is wrong.
    return "; what the erased blocks (" + BlocksText(WritePlan.Erases) + ") held is in " + Keeper->Where() + "; "
        + Keeper->PutsItBack();
}
