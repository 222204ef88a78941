#include "FlashPlan.h"

#include "chips/FlashProtection.h"

#include <algorithm>
#include <map>

namespace {

// A way to bring one block to what it must hold, and its time.
struct TChoice {
    uint64_t Ns = 0;
    std::vector<TPlannedErase> Erases;
    std::vector<TPlannedPage> Pages;

    void Append(TChoice&& Other)
    {
        Ns += Other.Ns;
        Erases.insert(Erases.end(), Other.Erases.begin(), Other.Erases.end());
        Pages.insert(Pages.end(), Other.Pages.begin(), Other.Pages.end());
    }
};

class TPlanner {
public:
    TPlanner(const TFlashPart& Part, const TFlashPlan& Plan, const std::vector<uint8_t>& Current, const TPlanCost& Cost)
        : Part(Part)
        , Plan(Plan)
        , Current(Current)
        , Cost(Cost)
        , Types(Part.EraseTypes())
    {
    }

    // The area tiled from its start with the largest aligned blocks inside
    // it, each brought to its content the cheapest way.
    TChoice Solve() const
    {
        TChoice All;
        const uint64_t End = uint64_t(Plan.ReadFrom) + Plan.ReadLength;
        for (uint64_t At = Plan.ReadFrom; At < End;) {
            size_t Level = Types.size() - 1;
            while (Level > 0 && (At % Types[Level].Size != 0 || At + Types[Level].Size > End))
                --Level;
            All.Append(Block(Level, static_cast<uint32_t>(At)));
            At += Types[Level].Size;
        }
        return All;
    }

    bool EveryBlockMustGo() const
    {
        for (uint64_t At = Plan.ReadFrom; At < uint64_t(Plan.ReadFrom) + Plan.ReadLength; At += Types[0].Size)
            if (!MustErase(static_cast<uint32_t>(At), Types[0].Size))
                return false;
        return true;
    }

    TChoice ChipErase() const
    {
        TChoice Choice;
        Choice.Erases.push_back({0, Part.Size, Part.ChipEraseOpcode, true});
        Choice.Ns = uint64_t(Part.ChipEraseTypicalMs) * 1'000'000;
        ProgramAfterErase(0, Part.Size, Choice);
        return Choice;
    }

private:
    uint8_t CurrentAt(uint32_t Address) const { return Current[Address - Plan.ReadFrom]; }
    uint8_t WantedAt(uint32_t Address) const { return Plan.Wanted[Address - Plan.ReadFrom]; }

    // A bit that must go from 0 to 1.
    bool MustErase(uint32_t Address, uint32_t Size) const
    {
        for (uint32_t I = Address; I < Address + Size; ++I)
            if ((CurrentAt(I) & WantedAt(I)) != WantedAt(I))
                return true;
        return false;
    }

    uint64_t PageNs(uint32_t Count) const
    {
        return uint64_t(Part.ProgramTypicalUs) * 1000 + (uint64_t(Count) + 5) * Cost.NsPerByte;
    }

    // The pages of a block whose bytes Differ say so, programmed from the
    // first such byte to the last of each page.
    template <typename TDiffers>
    void ProgramWhere(uint32_t Address, uint32_t Size, TDiffers Differs, TChoice& Choice) const
    {
        for (uint32_t Page = Address; Page < Address + Size; Page += Part.PageSize) {
            uint32_t First = Part.PageSize, Last = 0;
            for (uint32_t I = 0; I < Part.PageSize; ++I)
                if (Differs(Page + I)) {
                    First = std::min(First, I);
                    Last = I;
                }
            if (First == Part.PageSize)
                continue;
            Choice.Pages.push_back({Page + First, Last - First + 1});
            Choice.Ns += PageNs(Last - First + 1);
        }
    }

    void ProgramAfterErase(uint32_t Address, uint32_t Size, TChoice& Choice) const
    {
        ProgramWhere(
            Address, Size, [this](uint32_t At) { return WantedAt(At) != 0xFF; }, Choice);
    }

    TChoice Block(size_t Level, uint32_t Address) const
    {
        const TEraseType& Type = Types[Level];
        TChoice Erased;
        Erased.Erases.push_back({Address, Type.Size, Type.Opcode, false});
        Erased.Ns = uint64_t(Type.TypicalMs) * 1'000'000;
        ProgramAfterErase(Address, Type.Size, Erased);
        if (Level == 0) {
            if (MustErase(Address, Type.Size))
                return Erased;
            TChoice Kept;
            ProgramWhere(
                Address, Type.Size, [this](uint32_t At) { return WantedAt(At) != CurrentAt(At); }, Kept);
            return Kept;
        }
        TChoice Split;
        const uint32_t Smaller = Types[Level - 1].Size;
        for (uint32_t At = Address; At < Address + Type.Size; At += Smaller)
            Split.Append(Block(Level - 1, At));
        if (Split.Erases.empty() || Split.Ns <= Erased.Ns)
            return Split;
        return Erased;
    }

    const TFlashPart& Part;
    const TFlashPlan& Plan;
    const std::vector<uint8_t>& Current;
    TPlanCost Cost;
    std::vector<TEraseType> Types;
};

} // namespace

uint64_t TFlashPlan::ProgrammedBytes() const
{
    uint64_t Bytes = 0;
    for (const TPlannedPage& Page : Pages)
        Bytes += Page.Count;
    return Bytes;
}

bool PlanChanges(const TFlashPlan& Plan, uint64_t From, uint64_t To)
{
    const auto Overlaps = [From, To](uint64_t Start, uint64_t Count) { return Start < To && Start + Count > From; };
    return std::any_of(Plan.Erases.begin(), Plan.Erases.end(),
               [&](const TPlannedErase& Erase) { return Overlaps(Erase.Address, Erase.Size); })
        || std::any_of(Plan.Pages.begin(), Plan.Pages.end(),
            [&](const TPlannedPage& Page) { return Overlaps(Page.Address, Page.Count); });
}

void ReadArea(const TFlashPart& Part, uint32_t Offset, uint32_t Length, uint32_t& From, uint32_t& Count)
{
    const uint32_t Unit = Part.SmallestErase().Size;
    From = Offset / Unit * Unit;
    const uint64_t End = (uint64_t(Offset) + Length + Unit - 1) / Unit * Unit;
    Count = static_cast<uint32_t>(std::min<uint64_t>(End, Part.Size) - From);
}

TFlashPlan PlanWrite(const TFlashPart& Part, uint32_t Offset, const std::vector<uint8_t>& Data,
    const std::vector<uint8_t>& Current, const TPlanCost& Cost)
{
    TFlashPlan Plan;
    ReadArea(Part, Offset, static_cast<uint32_t>(Data.size()), Plan.ReadFrom, Plan.ReadLength);
    Plan.Current = Current;
    Plan.Wanted = Current;
    std::copy(Data.begin(), Data.end(), Plan.Wanted.begin() + (Offset - Plan.ReadFrom));
    const TPlanner Planner(Part, Plan, Current, Cost);
    TChoice Best = Planner.Solve();
    if (Plan.ReadFrom == 0 && Plan.ReadLength == Part.Size && Planner.EveryBlockMustGo()) {
        TChoice Chip = Planner.ChipErase();
        if (Chip.Ns <= Best.Ns)
            Best = std::move(Chip);
    }
    Plan.Erases = std::move(Best.Erases);
    Plan.Pages = std::move(Best.Pages);
    return Plan;
}

TFlashPlan PlanErase(const TFlashPart& Part, uint32_t Offset, uint32_t Length)
{
    TFlashPlan Plan;
    uint32_t From = 0, Count = 0;
    ReadArea(Part, Offset, Length, From, Count);
    if (From == 0 && Count == Part.Size) {
        Plan.Erases.push_back({0, Part.Size, Part.ChipEraseOpcode, true});
        return Plan;
    }
    const std::vector<TEraseType> Types = Part.EraseTypes();
    for (uint64_t At = From; At < uint64_t(From) + Count;) {
        size_t Level = Types.size() - 1;
        while (Level > 0 && (At % Types[Level].Size != 0 || At + Types[Level].Size > uint64_t(From) + Count))
            --Level;
        Plan.Erases.push_back({static_cast<uint32_t>(At), Types[Level].Size, Types[Level].Opcode, false});
        At += Types[Level].Size;
    }
    return Plan;
}

uint64_t PlanMs(const TFlashPart& Part, const TFlashPlan& Plan, const TPlanCost& Cost)
{
    uint64_t Ns = uint64_t(Plan.ReadLength) * Cost.NsPerByte;
    for (const TPlannedErase& Erase : Plan.Erases) {
        if (Erase.Chip) {
            Ns += uint64_t(Part.ChipEraseTypicalMs) * 1'000'000;
            continue;
        }
        for (const TEraseType& Type : Part.EraseTypes())
            if (Type.Size == Erase.Size)
                Ns += uint64_t(Type.TypicalMs) * 1'000'000;
    }
    for (const TPlannedPage& Page : Plan.Pages)
        Ns += uint64_t(Part.ProgramTypicalUs) * 1000 + (uint64_t(Page.Count) + 5) * Cost.NsPerByte;
    return (Ns + 999'999) / 1'000'000;
}

namespace {

// Erases counted by size, largest first.
std::map<uint32_t, unsigned, std::greater<>> ErasesBySize(const TFlashPlan& Plan)
{
    std::map<uint32_t, unsigned, std::greater<>> Counted;
    for (const TPlannedErase& Erase : Plan.Erases)
        if (!Erase.Chip)
            ++Counted[Erase.Size];
    return Counted;
}

bool ErasesChip(const TFlashPlan& Plan)
{
    return std::any_of(Plan.Erases.begin(), Plan.Erases.end(), [](const TPlannedErase& Erase) { return Erase.Chip; });
}

std::string Duration(uint64_t Ms)
{
    if (Ms < 1000)
        return "under a second";
    if (Ms < 120'000)
        return "about " + std::to_string((Ms + 500) / 1000) + " s";
    return "about " + std::to_string((Ms + 30'000) / 60'000) + " min";
}

} // namespace

std::string PlanText(const TFlashPart& Part, const TFlashPlan& Plan, const TPlanCost& Cost)
{
    std::string Text;
    const auto Add = [&Text](const std::string& Piece) { Text += (Text.empty() ? "" : ", ") + Piece; };
    std::string Erases;
    if (ErasesChip(Plan))
        Erases = "the chip";
    for (const auto& [Size, Count] : ErasesBySize(Plan))
        Erases += (Erases.empty() ? "" : ", ") + std::to_string(Count) + " x " + SizeText(Size);
    if (!Erases.empty())
        Add("erase " + Erases);
    if (!Plan.Pages.empty())
        Add("program " + std::to_string(Plan.Pages.size()) + (Plan.Pages.size() == 1 ? " page" : " pages"));
    if (Text.empty())
        Text = "nothing to change";
    if (Plan.ReadLength > 0)
        Add("read " + std::to_string(Plan.ReadLength) + " bytes");
    return Text + ", " + Duration(PlanMs(Part, Plan, Cost));
}

std::string PlanJson(const TFlashPart& Part, const TFlashPlan& Plan, const TPlanCost& Cost)
{
    std::string Erases;
    if (ErasesChip(Plan))
        Erases = "\"chip\": 1";
    for (const auto& [Size, Count] : ErasesBySize(Plan))
        Erases += (Erases.empty() ? "\"" : ", \"") + std::to_string(Size) + "\": " + std::to_string(Count);
    return "{\"read\": " + std::to_string(Plan.ReadLength) + ", \"erase\": {" + Erases + "}, \"program_pages\": "
        + std::to_string(Plan.Pages.size()) + ", \"program_bytes\": " + std::to_string(Plan.ProgrammedBytes())
        + ", \"estimated_ms\": " + std::to_string(PlanMs(Part, Plan, Cost)) + "}";
}
