#include "FlashWords.h"

#include "FlashChip.h"

#include "chips/FlashProtection.h"

#include <cstdio>

std::string HexAddress(uint64_t Address)
{
    char Text[24];
    std::snprintf(Text, sizeof Text, "0x%06llX", static_cast<unsigned long long>(Address));
    return Text;
}

std::string SpanText(uint64_t From, uint64_t Count)
{
    return Count == 0 ? "nothing" : HexAddress(From) + ".." + HexAddress(From + Count - 1);
}

std::string ChipText(const TFlashChip& Chip, const std::string& NamesWhich)
{
    std::string Line = IdText(Chip.Id) + "  " + Chip.Name() + ", " + std::to_string(Chip.Part.Size / 1024) + " KiB";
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
    return "wrote " + std::to_string(Count) + " bytes at " + HexAddress(Offset);
}

std::string VerifiedText(uint64_t Count, uint64_t Offset)
{
    return "verified " + std::to_string(Count) + " bytes at " + HexAddress(Offset);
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
    if (First.Chip)
        return "erased the chip";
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
    return "the area to change is protected (" + Protection + ") and " + Locked + ": nothing was changed";
}

std::string StoppedReadingText(uint64_t Offset, uint64_t Done, uint64_t Total)
{
    return "after reading " + SpanText(Offset, Done) + " (" + std::to_string(Done) + " of " + std::to_string(Total)
        + " bytes)";
}

std::string StoppedWritingText(uint64_t Offset, uint64_t Done, uint64_t Total, const std::string& Of)
{
    return "after writing " + SpanText(Offset, Done) + " (" + std::to_string(Done) + " of " + std::to_string(Total)
        + " bytes of " + Of + "); every block it erased holds its data";
}

std::string StoppedVerifyingText(uint64_t Offset, uint64_t Done)
{
    return "while verifying, after " + SpanText(Offset, Done) + " agreed";
}
