#include "FlashWords.h"

#include "FlashChip.h"

#include "chips/FlashProtection.h"

#include <cstdio>

std::string HexAddress(uint64_t Address)
{
    char Text[24];
    // Six digits are a minimum: 0x1000 prints as 0x001000, and an address above 0xFFFFFF simply
    // grows longer. The buffer has room for all 16 digits of a 64-bit value.
    std::snprintf(Text, sizeof Text, "0x%06llX", static_cast<unsigned long long>(Address));
    return Text;
}

std::string SpanText(uint64_t From, uint64_t Count)
{
    // The end shown is the last byte inside the range, hence the - 1. Zero is handled first, since
    // it would name an end before the start.
    return Count == 0 ? "nothing" : HexAddress(From) + ".." + HexAddress(From + Count - 1);
}

std::string ChipText(const TFlashChip& Chip, const std::string& NamesWhich)
{
    std::string Line = IdText(Chip.Id) + "  " + Chip.Name() + ", " + SizeText(Chip.Part.Size);
    if (Chip.FromSfdp)
        Line += " (an ID in no table)";
    if (Chip.Ambiguous)
        Line += " (they behave differently: " + NamesWhich + ")";
    return Line;
}

std::string ReadText(uint64_t Count, uint64_t Offset)
{
    return "read " + std::to_string(Count) + " bytes from " + HexAddress(Offset);
}

std::string WroteText(uint64_t Count, uint64_t Offset)
{
    // SpansText uses a span's offset and size, not its contents, so a span of Count zero bytes
    // borrows its wording. Offset must fit in 32 bits.
    return SpansText("wrote", {{static_cast<uint32_t>(Offset), std::vector<uint8_t>(Count)}});
}

std::string VerifiedText(uint64_t Count, uint64_t Offset)
{
    return SpansText("verified", {{static_cast<uint32_t>(Offset), std::vector<uint8_t>(Count)}});
}

// Needs at least one span, since the first one is read even when the byte count is 0.
std::string SpansText(const std::string& Done, const std::vector<TFlashSpan>& Spans)
{
    uint64_t Count = 0;
    for (const TFlashSpan& Span : Spans)
        Count += Span.Bytes.size();
    const std::string Bytes = Done + " " + std::to_string(Count) + (Count == 1 ? " byte" : " bytes");
    if (Spans.size() == 1)
        return Bytes + " at " + HexAddress(Spans.front().Offset);
    return Bytes + " in " + std::to_string(Spans.size()) + " ranges from " + HexAddress(Spans.front().Offset) + " to "
        + HexAddress(Spans.back().End() - 1);
}

std::string ChangesText(const TFlashPart& Part, const TFlashPlan& Plan)
{
    constexpr size_t MostNamed = 4;
    const std::vector<TAddressRange> Changed = ChangedRanges(Part, Plan);
    std::string Text = "It changes ";
    if (Changed.empty())
        Text += "no byte: the chip holds them already";
    // Of six changed ranges, four are named and the rest become "and 2 more ranges", which keeps
    // the line readable.
    for (size_t I = 0; I < Changed.size() && I < MostNamed; ++I)
        Text += (I == 0 ? "" : ", ") + SpanText(Changed[I].Start, Changed[I].Length);
    if (Changed.size() > MostNamed)
        Text += " and " + std::to_string(Changed.size() - MostNamed) + " more ranges";
    Text += "; nothing else in the chip changes.\n";
    // Programming NOR flash can turn a 1 into a 0 but not back; a plan without erases therefore
    // has falling bits alone.
    if (Plan.Erases.empty())
        return Text + "It erases nothing: the bits it changes only fall from 1 to 0.";
    if (Plan.Erases.front().Chip)
        return Text + "It erases the whole chip, every byte of which is given.";
    // Erased blocks that meet are said as one run.
    std::string Runs;
    size_t Blocks = 0;
    // Each pass takes one run and moves First past it. 4 KiB blocks at 0x1000, 0x2000 and 0x8000
    // give "0x001000..0x002FFF, 0x008000..0x008FFF (3 blocks)": runs are merged, but blocks are
    // still counted singly.
    for (size_t First = 0; First < Plan.Erases.size();) {
        size_t Last = First;
        // The end is worked out in 64 bits so that a block ending at 4 GiB does not wrap to 0 and
        // seem to meet a block there.
        while (Last + 1 < Plan.Erases.size()
            && Plan.Erases[Last + 1].Address == uint64_t(Plan.Erases[Last].Address) + Plan.Erases[Last].Size)
            ++Last;
        const uint64_t End = uint64_t(Plan.Erases[Last].Address) + Plan.Erases[Last].Size;
        Runs += (Runs.empty() ? "" : ", ") + SpanText(Plan.Erases[First].Address, End - Plan.Erases[First].Address);
        Blocks += Last - First + 1;
        First = Last + 1;
    }
    return Text + "It erases " + Runs + " (" + std::to_string(Blocks) + (Blocks == 1 ? " block" : " blocks")
        + ") and programs back what else " + (Blocks == 1 ? "it holds." : "they hold.");
}

std::string VerifyFailedText(uint32_t Difference)
{
    return "verify failed: the first difference is at " + HexAddress(Difference);
}

std::string ErasedText(const TFlashPlan& Plan)
{
    if (Plan.Erases.empty())
        return "erased nothing";
    const TPlannedErase& First = Plan.Erases.front();
    // A chip erase is recognised by its first entry and worded without addresses.
    if (First.Chip)
        return "erased the chip";
    // 4096 bytes is called a sector and its size left unsaid; other sizes are called blocks and
    // have theirs added in brackets.
    if (Plan.Erases.size() == 1)
        return (First.Size == 4096 ? "erased the sector " : "erased the block ") + SpanText(First.Address, First.Size)
            + (First.Size == 4096 ? "" : " (" + SizeText(First.Size) + ")");
    const TPlannedErase& Last = Plan.Erases.back();
    return "erased " + SpanText(First.Address, Last.Address + Last.Size - First.Address) + " ("
        + std::to_string(Plan.Erases.size()) + " blocks)";
}

std::string ProtectionSetText(const std::string& Protection)
{
    return "protection set: " + Protection;
}

std::string ProtectionClearedText(const std::string& Protection)
{
    return "the area to change was protected (" + Protection + "): cleared for this run, set back at its end";
}

std::string ProtectionLockedText(const std::string& Protection, const std::string& Locked)
{
    // Locked follows "and" in mid-sentence, so it has to read as a clause without a capital or a
    // full stop.
    return "the area to change is protected (" + Protection + ") and " + Locked + ": nothing was changed";
}

std::string StoppedReadingText(uint64_t Offset, uint64_t Done, uint64_t Total)
{
    // A stop before the first byte reads "after reading nothing (0 of ...)", through SpanText's
    // zero case.
    return "after reading " + SpanText(Offset, Done) + " (" + std::to_string(Done) + " of " + std::to_string(Total)
        + " bytes)";
}

std::string StoppedErasingText(const TFlashPlan& Plan, uint64_t Done)
{
    // The test for an empty plan also keeps front() from being called on an empty list.
    return Done == 0 || Plan.Erases.empty() ? "before the erase began"
                                            : "after erasing " + SpanText(Plan.Erases.front().Address, Done);
}

std::string StoppedVerifyingText(uint64_t Offset, uint64_t Done)
{
    return "while verifying, after " + SpanText(Offset, Done) + " agreed";
}
