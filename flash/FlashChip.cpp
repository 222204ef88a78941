#include "FlashChip.h"

#include "FlashBus.h"
#include "SfdpErrata.h"

#include "chips/FlashProtection.h"

#include <algorithm>
#include <cstdio>

namespace {

std::optional<TSfdp> SfdpOf(TFlashBus& Bus)
{
    uint32_t Asked = 0;
    const TSfdpReader Read = [&Bus, &Asked](uint32_t Address, uint32_t Count) {
        if (Asked + Count > SfdpMostRead)
            return std::vector<uint8_t>();
        Asked += Count;
        return Bus.ReadSfdp(Address, Count);
    };
    std::string Why;
    return ReadSfdp(Read, Why);
}

// What of the SFDP tells the parts of one ID apart beyond size and erases:
// the 4-4-4 read (the MX25L25635E and F), the basic table's revision (the
// W25Q256FV and JV).
struct TSfdpTells {
    bool Fast444 = false;
    bool Minor = false;
};

// Whether a part's facts fit what the chip's SFDP says (or its having none).
bool FitsSfdp(const TFlashPart& Part, const std::optional<TSfdp>& Sfdp, TSfdpTells Tells)
{
    if (!Sfdp)
        return !Part.HasSfdp;
    if (!Part.HasSfdp || Sfdp->Size != Part.Size || (Tells.Fast444 && Sfdp->Fast444 != Part.Fast444)
        || (Tells.Minor && Sfdp->Minor != Part.SfdpMinor))
        return false;
    const std::vector<TEraseType> Erases = Part.EraseTypes();
    if (Erases.size() != Sfdp->Erases.size())
        return false;
    for (size_t I = 0; I < Erases.size(); ++I)
        if (Erases[I].Size != Sfdp->Erases[I].Size || Erases[I].Opcode != Sfdp->Erases[I].Opcode)
            return false;
    return true;
}

// Parts that behave alike, taken as one: the slowest typical and longest
// maximum times of any of them.
TFlashPart Alike(const std::vector<const TFlashPart*>& Parts)
{
    TFlashPart Part = *Parts.front();
    for (const TFlashPart* Other : Parts) {
        Part.ProgramTypicalUs = std::max(Part.ProgramTypicalUs, Other->ProgramTypicalUs);
        Part.ProgramMaxUs = std::max(Part.ProgramMaxUs, Other->ProgramMaxUs);
        Part.ChipEraseTypicalMs = std::max(Part.ChipEraseTypicalMs, Other->ChipEraseTypicalMs);
        Part.ChipEraseMaxMs = std::max(Part.ChipEraseMaxMs, Other->ChipEraseMaxMs);
        for (size_t I = 0; I < Part.Erases.size(); ++I) {
            Part.Erases[I].TypicalMs = std::max(Part.Erases[I].TypicalMs, Other->Erases[I].TypicalMs);
            Part.Erases[I].MaxMs = std::max(Part.Erases[I].MaxMs, Other->Erases[I].MaxMs);
        }
    }
    return Part;
}

bool AllAlike(const std::vector<const TFlashPart*>& Parts)
{
    return std::all_of(
        Parts.begin(), Parts.end(), [&Parts](const TFlashPart* Part) { return SameBehaviour(*Part, *Parts.front()); });
}

std::string EraseList(const std::vector<TEraseType>& Types)
{
    std::string Text;
    for (const TEraseType& Type : Types) {
        char Opcode[8];
        std::snprintf(Opcode, sizeof Opcode, "%02X", Type.Opcode);
        Text += (Text.empty() ? "" : ", ") + SizeText(Type.Size) + " (" + Opcode + ")";
    }
    return Text;
}

// Where the table's part and the chip's SFDP disagree on its size or its
// erases (chips that misreport their density, clones that answer another
// maker's ID), only what both say is used, and that is said.
void KeepToWhatBothSay(TFlashChip& Chip)
{
    if (!Chip.Sfdp || !Chip.Part.HasSfdp)
        return;
    const TSfdp& Sfdp = *Chip.Sfdp;
    TFlashPart& Part = Chip.Part;
    std::vector<std::string> Said;
    if (Sfdp.Size != Part.Size) {
        const auto Smaller = static_cast<uint32_t>(std::min<uint64_t>(Sfdp.Size, Part.Size));
        Said.push_back("its SFDP gives " + SizeText(Sfdp.Size) + " where the table's " + Part.Name + " has "
            + SizeText(Part.Size) + ": only the first " + SizeText(Smaller) + " is used");
        Part.Shrink(Smaller);
    }
    const std::vector<TEraseType> Table = Part.EraseTypes();
    std::vector<TEraseType> Both;
    uint8_t Kept = 0;
    for (size_t Type = 0; Type < Table.size(); ++Type)
        if (std::any_of(Sfdp.Erases.begin(), Sfdp.Erases.end(), [&](const TEraseType& Other) {
                return Other.Size == Table[Type].Size && Other.Opcode == Table[Type].Opcode;
            })) {
            Both.push_back(Table[Type]);
            Kept |= static_cast<uint8_t>(1u << Type);
        }
    if (Both.size() != Table.size()) {
        if (Both.empty()) {
            Chip.NoCommonErase = "its SFDP names the erases " + EraseList(Sfdp.Erases) + ", the table's " + Part.Name
                + " " + EraseList(Table) + ": they agree on none";
        } else {
            Said.push_back("its SFDP names the erases " + EraseList(Sfdp.Erases) + ", the table's " + Part.Name + " "
                + EraseList(Table) + ": only " + EraseList(Both) + " used");
            Part.KeepEraseTypes(Kept);
        }
    }
    for (const std::string& Piece : Said)
        Chip.Disagreement += (Chip.Disagreement.empty() ? "" : "; ") + Piece;
    if (!Said.empty())
        Chip.Disagreement += " (--flash-chip " + std::string(Part.Name) + " takes the table's word)";
}

std::string Listed(const std::vector<std::string>& Names, const char* Last)
{
    std::string Text;
    for (size_t I = 0; I < Names.size(); ++I)
        Text += (I == 0 ? "" : I + 1 == Names.size() ? Last : ", ") + Names[I];
    return Text;
}

} // namespace

std::string TFlashChip::Name() const
{
    if (FromSfdp)
        return "a part known by its SFDP";
    return std::string(Part.Maker) + " "
        + Listed(Candidates.empty() ? std::vector<std::string>{Part.Name} : Candidates,
            Ambiguous || Candidates.size() > 1 ? " or " : "");
}

std::string TFlashChip::KnownBy() const
{
    if (FromSfdp)
        return "its SFDP";
    return Sfdp ? "the table and its SFDP" : "the table";
}

std::string TFlashChip::Ambiguity() const
{
    return "the ID " + IdText(Id) + " is answered by the " + Listed(Candidates, " and the ")
        + ", which behave differently, and nothing tells them apart";
}

std::string TFlashChip::VoltageText() const
{
    return "the " + Name() + " is a 1.8 V part (" + Part.SupplyText() + ")";
}

std::string TFlashChip::RefusesChange() const
{
    if (!NoCommonErase.empty())
        return NoCommonErase + ": name the part with --flash-chip " + Part.Name;
    if (!Ambiguous)
        return {};
    return Ambiguity() + ": name the chip with --flash-chip " + Candidates.front() + " (or another of them)";
}

TFlashChip IdentifyFlashChip(TFlashBus& Bus, const std::string& Chosen)
{
    TFlashChip Chip;
    Chip.Id = Bus.ReadId();
    if (Chip.Id == std::array<uint8_t, 3>{0xFF, 0xFF, 0xFF} || Chip.Id == std::array<uint8_t, 3>{0, 0, 0})
        throw TNoFlashChip("nothing answers (the ID reads " + IdText(Chip.Id)
            + "): check the socket or clip, the wiring and the chip's supply voltage");
    std::vector<const TFlashPart*> Candidates = FlashPartsWithId(Chip.Id);
    for (const TFlashPart* Part : Candidates)
        Chip.Candidates.push_back(Part->Name);
    Chip.Sfdp = SfdpOf(Bus);
    if (!Chosen.empty()) {
        const TFlashPart* Named = FlashPartNamed(Chosen);
        const auto Found = std::find(Candidates.begin(), Candidates.end(), Named);
        if (!Named || Found == Candidates.end())
            throw TUnknownFlashChip("the chip answers " + IdText(Chip.Id)
                + (Candidates.empty() ? std::string() : " (" + Listed(Chip.Candidates, " or ") + ")")
                + ", not the --flash-chip " + Chosen
                + (Named ? " (" + IdText(Named->Id) + ")" : std::string(" (a part the table does not know)")));
        Chip.Part = *Named;
        Chip.Candidates = {Named->Name};
        return Chip;
    }
    if (Chip.Sfdp)
        Chip.Disagreement = MendSfdpErrata(Chip.Id, *Chip.Sfdp);
    if (Candidates.empty()) {
        if (!Chip.Sfdp)
            throw TUnknownFlashChip("unknown flash ID " + IdText(Chip.Id)
                + ", and no SFDP answers: its size is not known, so nothing is risked");
        Chip.Part = PartFromSfdp(Chip.Id, *Chip.Sfdp);
        Chip.FromSfdp = true;
        return Chip;
    }
    if (!AllAlike(Candidates)) {
        std::vector<const TFlashPart*> Fitting;
        TSfdpTells Tells;
        for (const TFlashPart* Part : Candidates) {
            Tells.Fast444 = Tells.Fast444 || Part->Fast444 != Candidates.front()->Fast444;
            Tells.Minor = Tells.Minor || Part->SfdpMinor != Candidates.front()->SfdpMinor;
        }
        for (const TFlashPart* Part : Candidates)
            if (FitsSfdp(*Part, Chip.Sfdp, Tells))
                Fitting.push_back(Part);
        // Those the chip's answers leave are named, told apart or not.
        if (!Fitting.empty()) {
            Candidates = Fitting;
            Chip.Candidates.clear();
            for (const TFlashPart* Part : Candidates)
                Chip.Candidates.push_back(Part->Name);
        }
        Chip.Ambiguous = !AllAlike(Candidates);
    }
    Chip.Part = Alike(Candidates);
    if (!Chip.Ambiguous)
        KeepToWhatBothSay(Chip);
    return Chip;
}
