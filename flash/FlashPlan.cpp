#include "FlashPlan.h"

#include <algorithm>
#include <map>
#include <stdexcept>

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

// The largest erase type from Highest down that erases the aligned block at
// At, inside End and where the part's map lets it; the smallest otherwise.
size_t LevelAt(const TFlashPart& Part, const std::vector<TEraseType>& Types, size_t Highest, uint64_t At, uint64_t End)
{
    size_t Level = Highest;
    while (Level > 0 && (At % Types[Level].Size != 0 || At + Types[Level].Size > End || !Part.EraseWorksAt(Level, At)))
        --Level;
    return Level;
}

// The cheapest way to bring one area to what it must hold.
class TPlanner {
public:
    TPlanner(const TFlashPart& Part, const TPlanArea& Area, const TPlanCost& Cost)
        : Part(Part)
        , Area(Area)
        , Cost(Cost)
        , Types(Part.EraseTypes())
    {
    }

    // The area tiled from its start with the largest aligned blocks inside
    // it, each brought to its content the cheapest way.
    TChoice Solve() const
    {
        TChoice All;
        for (uint64_t At = Area.From; At < Area.End();) {
            const size_t Level = LevelAt(Part, Types, Types.size() - 1, At, Area.End());
            All.Append(Block(Level, static_cast<uint32_t>(At)));
            At += Types[Level].Size;
        }
        return All;
    }

    bool EveryBlockMustGo() const
    {
        for (uint64_t At = Area.From; At < Area.End(); At += Types[0].Size)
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
    uint8_t CurrentAt(uint32_t Address) const { return Area.Current[Address - Area.From]; }
    uint8_t WantedAt(uint32_t Address) const { return Area.Wanted[Address - Area.From]; }

    // A bit that must go from 0 to 1.
    bool MustErase(uint32_t Address, uint32_t Size) const
    {
        for (uint32_t I = Address; I < Address + Size; ++I)
            if ((CurrentAt(I) & WantedAt(I)) != WantedAt(I))
                return true;
        return false;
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
            Choice.Ns += PageNs(Part, Last - First + 1, Cost);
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
        const uint64_t End = uint64_t(Address) + Type.Size;
        for (uint64_t At = Address; At < End;) {
            const size_t Smaller = LevelAt(Part, Types, Level - 1, At, End);
            Split.Append(Block(Smaller, static_cast<uint32_t>(At)));
            At += Types[Smaller].Size;
        }
        if (Split.Erases.empty() || Split.Ns <= Erased.Ns)
            return Split;
        return Erased;
    }

    const TFlashPart& Part;
    const TPlanArea& Area;
    TPlanCost Cost;
    std::vector<TEraseType> Types;
};

// Which of the areas (in address order) holds Address.
size_t AreaOf(const std::vector<TPlanArea>& Areas, uint32_t Address)
{
    const auto After = std::upper_bound(
        Areas.begin(), Areas.end(), Address, [](uint32_t At, const TPlanArea& Area) { return At < Area.From; });
    return static_cast<size_t>(After - Areas.begin()) - 1;
}

} // namespace

uint64_t TFlashPlan::ReadLength() const
{
    uint64_t Bytes = 0;
    for (const TPlanArea& Area : Areas)
        Bytes += Area.Current.size();
    return Bytes;
}

uint64_t TFlashPlan::ProgrammedBytes() const
{
    uint64_t Bytes = 0;
    for (const TPlannedPage& Page : Pages)
        Bytes += Page.Count;
    return Bytes;
}

const uint8_t* TFlashPlan::WantedAt(uint32_t Address) const
{
    const TPlanArea& Area = Areas[AreaOf(Areas, Address)];
    return Area.Wanted.data() + (Address - Area.From);
}

const uint8_t* TFlashPlan::CurrentAt(uint32_t Address) const
{
    const TPlanArea& Area = Areas[AreaOf(Areas, Address)];
    return Area.Current.data() + (Address - Area.From);
}

bool PlanChanges(const TFlashPlan& Plan, uint64_t From, uint64_t To)
{
    const auto Overlaps = [From, To](uint64_t Start, uint64_t Count) { return Start < To && Start + Count > From; };
    return std::any_of(Plan.Erases.begin(), Plan.Erases.end(),
               [&](const TPlannedErase& Erase) { return Overlaps(Erase.Address, Erase.Size); })
        || std::any_of(Plan.Pages.begin(), Plan.Pages.end(),
            [&](const TPlannedPage& Page) { return Overlaps(Page.Address, Page.Count); });
}

std::vector<TAddressRange> ReadAreas(const TFlashPart& Part, const std::vector<TFlashSpan>& Spans)
{
    const uint64_t Unit = Part.SmallestErase().Size;
    std::vector<TAddressRange> Areas;
    for (const TFlashSpan& Span : Spans) {
        if (Span.Bytes.empty())
            continue;
        const uint64_t From = Span.Offset / Unit * Unit;
        const uint64_t End = std::min<uint64_t>((Span.End() + Unit - 1) / Unit * Unit, Part.Size);
        if (!Areas.empty() && From <= Areas.back().End())
            Areas.back().Length = static_cast<uint32_t>(std::max(End, Areas.back().End()) - Areas.back().Start);
        else
            Areas.push_back({static_cast<uint32_t>(From), static_cast<uint32_t>(End - From)});
    }
    return Areas;
}

TFlashPlan PlanWrite(const TFlashPart& Part, const std::vector<TFlashSpan>& Spans,
    std::vector<std::vector<uint8_t>> Current, const TPlanCost& Cost)
{
    for (const TFlashSpan& Span : Spans)
        if (Span.End() > Part.Size)
            throw std::invalid_argument("a write planned past the end of the chip");
    const std::vector<TAddressRange> Read = ReadAreas(Part, Spans);
    bool AsRead = Current.size() == Read.size();
    for (size_t I = 0; AsRead && I < Read.size(); ++I)
        AsRead = Current[I].size() == Read[I].Length;
    if (!AsRead)
        throw std::invalid_argument("a write planned over other areas than it must read");
    TFlashPlan Plan;
    uint64_t Given = 0;
    for (size_t I = 0; I < Read.size(); ++I) {
        TPlanArea Area{Read[I].Start, std::move(Current[I]), {}};
        Area.Wanted = Area.Current;
        Plan.Areas.push_back(std::move(Area));
    }
    for (const TFlashSpan& Span : Spans) {
        if (Span.Bytes.empty())
            continue;
        TPlanArea& Area = Plan.Areas[AreaOf(Plan.Areas, Span.Offset)];
        std::copy(Span.Bytes.begin(), Span.Bytes.end(), Area.Wanted.begin() + (Span.Offset - Area.From));
        Given += Span.Bytes.size();
    }
    for (const TPlanArea& Area : Plan.Areas) {
        const TPlanner Planner(Part, Area, Cost);
        TChoice Best = Planner.Solve();
        // Only a chip given whole is erased whole.
        if (Part.ChipEraseOpcode != 0 && Area.From == 0 && Area.End() == Part.Size && Given == Part.Size
            && Planner.EveryBlockMustGo()) {
            TChoice Chip = Planner.ChipErase();
            if (Chip.Ns <= Best.Ns)
                Best = std::move(Chip);
        }
        Plan.Erases.insert(Plan.Erases.end(), Best.Erases.begin(), Best.Erases.end());
        Plan.Pages.insert(Plan.Pages.end(), Best.Pages.begin(), Best.Pages.end());
    }
    return Plan;
}

TFlashPlan PlanErase(const TFlashPart& Part, uint32_t Offset, uint32_t Length)
{
    TFlashPlan Plan;
    const std::vector<TAddressRange> Area = ReadAreas(Part, {{Offset, std::vector<uint8_t>(Length)}});
    const uint64_t From = Area.front().Start, End = Area.front().End();
    if (From == 0 && End == Part.Size && Part.ChipEraseOpcode != 0) {
        Plan.Erases.push_back({0, Part.Size, Part.ChipEraseOpcode, true});
        return Plan;
    }
    const std::vector<TEraseType> Types = Part.EraseTypes();
    for (uint64_t At = From; At < End;) {
        const size_t Level = LevelAt(Part, Types, Types.size() - 1, At, End);
        Plan.Erases.push_back({static_cast<uint32_t>(At), Types[Level].Size, Types[Level].Opcode, false});
        At += Types[Level].Size;
    }
    return Plan;
}

uint64_t PageNs(const TFlashPart& Part, uint32_t Count, const TPlanCost& Cost)
{
    return uint64_t(Part.ProgramTypicalUs) * 1000 + (uint64_t(Count) + 5) * Cost.NsPerByte;
}

uint64_t PlanMs(const TFlashPart& Part, const TFlashPlan& Plan, const TPlanCost& Cost)
{
    uint64_t Ns = Plan.ReadLength() * Cost.NsPerByte;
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
        Ns += PageNs(Part, Page.Count, Cost);
    return (Ns + 999'999) / 1'000'000;
}

std::vector<TAddressRange> ChangedRanges(const TFlashPart& Part, const TFlashPlan& Plan)
{
    std::vector<TAddressRange> Ranges;
    for (const TPlanArea& Area : Plan.Areas)
        for (size_t I = 0; I < Area.Current.size(); ++I) {
            if (Area.Current[I] == Area.Wanted[I])
                continue;
            const auto At = static_cast<uint32_t>(Area.From + I);
            if (!Ranges.empty() && At - Ranges.back().End() < Part.PageSize)
                Ranges.back().Length = At + 1 - Ranges.back().Start;
            else
                Ranges.push_back({At, 1});
        }
    return Ranges;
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
    if (Plan.ReadLength() > 0)
        Add("read " + std::to_string(Plan.ReadLength()) + " bytes");
    return Text + ", " + Duration(PlanMs(Part, Plan, Cost));
}

std::string PlanJson(const TFlashPart& Part, const TFlashPlan& Plan, const TPlanCost& Cost)
{
    std::string Erases;
    if (ErasesChip(Plan))
        Erases = "\"chip\": 1";
    for (const auto& [Size, Count] : ErasesBySize(Plan))
        Erases += (Erases.empty() ? "\"" : ", \"") + std::to_string(Size) + "\": " + std::to_string(Count);
    return "{\"read\": " + std::to_string(Plan.ReadLength()) + ", \"erase\": {" + Erases + "}, \"program_pages\": "
        + std::to_string(Plan.Pages.size()) + ", \"program_bytes\": " + std::to_string(Plan.ProgrammedBytes())
        + ", \"estimated_ms\": " + std::to_string(PlanMs(Part, Plan, Cost)) + "}";
}
