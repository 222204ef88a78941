#include "FlashWork.h"

#include "CliCommands.h"
#include "CliNumbers.h"

#include "chips/FlashProtection.h"
#include "flash/FlashProgrammer.h"
#include "flash/FlashWords.h"
#include "port/StopSignals.h"

#include <algorithm>
#include <cstdio>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Four address bytes reach 4 GiB; no chip in the table is larger.
constexpr uint64_t AddressSpace = uint64_t(1) << 32;
// No input is larger than the largest chip of the table.
uint64_t LargestChip()
{
    uint64_t Largest = 0;
    for (const TFlashPart& Part : ::FlashParts())
        Largest = std::max<uint64_t>(Largest, Part.Size);
    return Largest;
}

// The chip, known before anything else is sent; one that cannot be known
// is refused, and one that answers nothing is said as such.
TFlashChip Identify(TCliRun& Run, const TRigOptions& Rig)
{
    TFlashBus Bus(Run.Session());
    try {
        return IdentifyFlashChip(Bus, Rig.FlashChip);
    } catch (const TNoFlashChip& Error) {
        throw TDeviceDisagreed(Error.what());
    } catch (const TUnknownFlashChip& Error) {
        throw TDeviceDisagreed(Error.what());
    }
}

void RefuseAmbiguous(const TFlashChip& Chip)
{
    if (const std::string Why = Chip.RefusesChange(); !Why.empty())
        throw TDeviceDisagreed(Why + "; nothing was changed");
}

std::string ChipText(uint32_t Size)
{
    return "the chip (" + std::to_string(Size) + " bytes, the last address " + HexAddress(Size - 1) + ")";
}

// What a command addresses must lie inside the chip; checked before
// anything but the ID and SFDP has been sent.
void CheckInside(uint32_t Size, uint64_t Offset, uint64_t Length, const std::string& What)
{
    if (Offset >= Size)
        throw TUsageError(What + " " + HexAddress(Offset) + " is past the end of " + ChipText(Size));
    if (Offset + Length > Size)
        throw TUsageError(What + " " + HexAddress(Offset) + " and " + std::to_string(Length)
            + " bytes run past the end of " + ChipText(Size));
}

TFlashProgress Progress(TCliRun& Run, const char* What)
{
    return [&Run, What](uint64_t Done, uint64_t Total) { Run.Progress(What, Done, Total); };
}

void Field(TCliRun& Run, const TFlashChip& Chip)
{
    Run.Field("id", IdText(Chip.Id, ""));
    Run.Field("part", Chip.Name());
    Run.Field("size", Chip.Part.Size);
    Run.Field("known_by", Chip.KnownBy());
}

// A protected area the plan changes: cleared for the run and set back when
// it ends, or, with --keep-protection, refused with nothing changed.
void Unprotect(TCliRun& Run, TFlashProgrammer& Programmer, const TFlashPlan& Plan, const TFlashOptions& O)
{
    const std::string Protection = Programmer.ProtectionInTheWay(Plan);
    if (Protection.empty())
        return;
    if (O.KeepProtection)
        throw TDeviceDisagreed("the area to change is protected (" + Protection
            + "), and --keep-protection keeps it so: nothing was changed");
    try {
        Programmer.ClearProtectionForTheJob();
    } catch (const TStatusLocked& Locked) {
        throw TDeviceDisagreed(ProtectionLockedText(Protection, Locked.what()));
    }
    Run.Note(ProtectionClearedText(Protection));
}

// The one command that puts a recovery file back, with the options that
// reach the same chip.
std::string RestoreCommand(const TRigOptions& Rig, const std::string& Path)
{
    std::string Command = "korvane-cli";
    if (Rig.Port != "sim")
        Command += " --port " + Rig.Port;
    if (!Rig.FlashImage.empty())
        Command += " --flash-image " + Rig.FlashImage;
    if (!Rig.FlashChip.empty())
        Command += " --flash-chip " + Rig.FlashChip;
    return Command + " flash restore " + Path;
}

std::string BlocksText(const std::vector<TPlannedErase>& Blocks)
{
    std::string Text;
    for (const TPlannedErase& Block : Blocks)
        Text += (Text.empty() ? "" : ", ") + SpanText(Block.Address, Block.Size);
    return Text;
}

// A failure after the plan began to erase, said with what it may have left
// unfinished and how to put it back; raised as the kind it was.
[[noreturn]] void CutShort(const std::exception& Error, const std::vector<TPlannedErase>& Unfinished,
    const TFlashOptions& O, const TRigOptions& Rig)
{
    std::string Text = Error.what();
    if (!Unfinished.empty())
        Text += "; " + std::to_string(Unfinished.size()) + (Unfinished.size() == 1 ? " erased block" : " erased blocks")
            + " may not hold what " + (Unfinished.size() == 1 ? "it" : "they") + " must (" + BlocksText(Unfinished)
            + "): what " + (Unfinished.size() == 1 ? "it" : "they") + " held is in " + O.RecoveryPath + "; "
            + RestoreCommand(Rig, O.RecoveryPath) + " puts it back";
    if (dynamic_cast<const TPortError*>(&Error))
        throw TPortError(Text);
    throw TDeviceDisagreed(Text);
}

// What the blocks the plan erases hold now, in the recovery file before the
// first erase.
void SaveRecovery(const TFlashChip& Chip, const TFlashPlan& Plan, TFlashOptions& O)
{
    TFlashRecovery Recovery;
    Recovery.Id = Chip.Id;
    Recovery.ChipSize = Chip.Part.Size;
    for (const TPlannedErase& Erase : Plan.Erases) {
        const auto From = Plan.Current.begin() + (Erase.Address - Plan.ReadFrom);
        Recovery.Blocks.push_back({Erase.Address, std::vector<uint8_t>(From, From + Erase.Size)});
    }
    const std::vector<uint8_t> Bytes = RecoveryBytes(Recovery);
    O.Recovery->Write(Bytes.data(), Bytes.size());
    O.Recovery->Commit();
}

void RemoveRecovery(TFlashOptions& O)
{
    if (O.Backup.empty() && O.Recovery)
        unlink(O.RecoveryPath.c_str());
}

// Writes Data at Offset by a plan: protection handled, the recovery file
// saved before the first erase, the plan run. Returns the plan.
TFlashPlan WriteByPlan(TCliRun& Run, TFlashProgrammer& Programmer, uint32_t Offset, const std::vector<uint8_t>& Data,
    TFlashOptions& O, const TRigOptions& Rig, bool& Saved)
{
    const TFlashPlan Plan = Programmer.PlanWrite(Offset, Data, Progress(Run, "reading"));
    Run.JsonField("plan", PlanJson(Programmer.Part(), Plan, Programmer.Cost()));
    if (O.DryRun)
        return Plan;
    Unprotect(Run, Programmer, Plan, O);
    if (!Plan.Erases.empty() && O.Recovery && !Saved) {
        SaveRecovery(Programmer.Chip(), Plan, O);
        Saved = true;
    }
    try {
        Programmer.Execute(Plan, Progress(Run, "writing"));
    } catch (const TFlashStopped&) {
        throw;
    } catch (const std::exception& Error) {
        CutShort(Error, Programmer.Unfinished(), O, Rig);
    }
    return Plan;
}

std::string SettingText(const TFlashPart& Part, const TProtectionSetting& Setting)
{
    return RangeText(Part, Setting.Range);
}

// START,LENGTH of --range.
TAddressRange RangeOption(const std::string& Text)
{
    const size_t Comma = Text.find(',');
    if (Comma == std::string::npos)
        throw TUsageError("--range is START,LENGTH, not '" + Text + "'");
    const uint64_t Start
        = ParseNumber("--range's START", Text.substr(0, Comma), 0, AddressSpace - 1, TNumberKind::Address);
    const uint64_t Length
        = ParseNumber("--range's LENGTH", Text.substr(Comma + 1), 1, AddressSpace, TNumberKind::Address);
    return {static_cast<uint32_t>(Start), static_cast<uint32_t>(std::min<uint64_t>(Length, AddressSpace - 1))};
}

} // namespace

uint32_t TFlashOptions::Timeout() const
{
    return static_cast<uint32_t>(TimeoutMs.value_or(DefaultFlashTimeoutMs));
}

void FlashId(TCliRun& Run, const TRigOptions& Rig)
{
    TFlashBus Bus(Run.Session());
    TFlashChip Chip;
    try {
        Chip = IdentifyFlashChip(Bus, Rig.FlashChip);
    } catch (const TNoFlashChip& Error) {
        throw TDeviceDisagreed(Error.what());
    } catch (const TUnknownFlashChip& Error) {
        // An answer all the same: the ID is said as it is.
        const auto Id = Bus.ReadId();
        Run.Field("id", IdText(Id, ""));
        if (!Rig.FlashChip.empty())
            throw TDeviceDisagreed(Error.what());
        Run.Line(IdText(Id) + "  unknown part");
        return;
    }
    Run.Line(ChipText(Chip));
    Field(Run, Chip);
}

void FlashParts(TCliRun& Run)
{
    for (const TFlashPart& Part : ::FlashParts()) {
        std::string Erases;
        for (const TEraseType& Type : Part.EraseTypes())
            Erases += (Erases.empty() ? "" : ", ") + SizeText(Type.Size);
        Run.Line(IdText(Part.Id) + "  " + Part.FullName() + ", " + SizeText(Part.Size) + ", erases " + Erases
            + (Part.HasSfdp ? ", SFDP" : ""));
    }
}

void FlashStatus(TCliRun& Run, const TRigOptions& Rig)
{
    const TFlashChip Chip = Identify(Run, Rig);
    TFlashBus Bus(Run.Session());
    const TStatusRegisters Registers = ReadStatusRegisters(Bus, Chip.Part);
    Run.Line(IdText(Chip.Id) + "  " + Chip.Name());
    for (const std::string& Line : StatusLines(Chip.Part, Registers))
        Run.Line(Line);
    Field(Run, Chip);
    Run.Field("sr1", Registers.Sr1);
    if (Chip.Part.Status.HasSr2)
        Run.Field("sr2", Registers.Sr2);
    const TAddressRange Range = ProtectedBy(Chip.Part, Registers);
    Run.Field("protected_start", Range.Start);
    Run.Field("protected_length", Range.Length);
    Run.Field("protection", ProtectionText(Chip.Part, Registers.Sr1, Registers.Sr2));
}

void FlashProtect(TCliRun& Run, const TFlashOptions& O, const TRigOptions& Rig)
{
    const TFlashChip Chip = Identify(Run, Rig);
    RefuseAmbiguous(Chip);
    const TFlashPart& Part = Chip.Part;
    TFlashProgrammer Programmer(Run.Session(), Chip, O.Timeout());
    const TStatusRegisters Now = Programmer.Status();
    TStatusRegisters Wanted = Unprotected(Part, Now);
    if (!O.ProtectNone) {
        const std::vector<TProtectionSetting> Settings = ProtectionSettings(Part);
        if (Settings.empty())
            throw TDeviceDisagreed(
                "what the protection bits of " + Chip.Name() + " protect is not known: only --none can be set");
        const TAddressRange Asked = O.ProtectAll ? TAddressRange{0, Part.Size} : *O.ProtectRangeParsed;
        const auto Exact = std::find_if(
            Settings.begin(), Settings.end(), [&Asked](const TProtectionSetting& S) { return S.Range == Asked; });
        if (Exact == Settings.end()) {
            // The smallest that covers it and the largest inside it.
            const TProtectionSetting* Covering = nullptr;
            const TProtectionSetting* Inside = nullptr;
            for (const TProtectionSetting& Setting : Settings) {
                const bool Covers = Setting.Range.Start <= Asked.Start && Setting.Range.End() >= Asked.End();
                const bool Within = Setting.Range.Length > 0 && Setting.Range.Start >= Asked.Start
                    && Setting.Range.End() <= Asked.End();
                if (Covers && !Covering)
                    Covering = &Setting;
                if (Within)
                    Inside = &Setting;
            }
            std::string Nearest;
            if (Inside)
                Nearest = SettingText(Part, *Inside);
            if (Covering)
                Nearest += (Nearest.empty() ? "" : " or ") + SettingText(Part, *Covering);
            throw TUsageError("the " + std::string(Part.Name) + " cannot protect " + SpanText(Asked.Start, Asked.Length)
                + " alone; the nearest ranges it can protect are " + Nearest);
        }
        Wanted = Protecting(Part, Now, *Exact);
    }
    try {
        Programmer.SetProtection(Wanted);
    } catch (const TStatusLocked& Locked) {
        throw TDeviceDisagreed(std::string(Locked.what()) + ": nothing was changed");
    }
    Programmer.Finish();
    const TStatusRegisters After = Programmer.Status();
    Run.Line(ProtectionSetText(ProtectionText(Part, After.Sr1, After.Sr2)));
    Run.Field("protection", ProtectionText(Part, After.Sr1, After.Sr2));
}

void FlashRead(TCliRun& Run, TFlashOptions& O, const TRigOptions& Rig)
{
    const TFlashChip Chip = Identify(Run, Rig);
    const uint32_t Size = Chip.Part.Size;
    const uint64_t Offset = O.Offset.value_or(0);
    const uint64_t Length = O.Length.value_or(Offset < Size ? Size - Offset : 1);
    CheckInside(Size, Offset, Length, "--offset");
    TFlashProgrammer Programmer(Run.Session(), Chip, O.Timeout());
    try {
        Programmer.ReadInto(
            static_cast<uint32_t>(Offset), static_cast<uint32_t>(Length),
            [&O](const uint8_t* Bytes, uint32_t Count) { O.Output->Write(Bytes, Count); }, Progress(Run, "reading"));
    } catch (const TFlashStopped& Stop) {
        throw TStoppedBySignal("stopped by a signal " + StoppedReadingText(Offset, Stop.Done, Length) + "; "
            + (O.Output->IsSpecial() ? "those went to " + O.Out : O.Out + " was not written"));
    }
    Programmer.Finish();
    O.Output->Commit();
    Run.Line(ReadText(Length, Offset) + " to " + O.Out);
    Run.Field("offset", Offset);
    Run.Field("length", Length);
    Run.Field("output", O.Out);
}

namespace {

// A verify that fails says where, and the run exits 1.
void VerifyData(TCliRun& Run, TFlashProgrammer& Programmer, uint64_t Offset, const std::vector<uint8_t>& Data,
    const std::string& AfterFailure = {})
{
    std::optional<uint32_t> Difference;
    try {
        Difference = Programmer.Verify(static_cast<uint32_t>(Offset), Data, Progress(Run, "verifying"));
    } catch (const TFlashStopped& Stop) {
        throw TStoppedBySignal("stopped by a signal " + StoppedVerifyingText(Offset, Stop.Done));
    }
    if (Difference) {
        Run.Field("first_difference", *Difference);
        throw TDeviceDisagreed(VerifyFailedText(*Difference) + AfterFailure);
    }
    Run.Line(VerifiedText(Data.size(), Offset));
    Run.Field("offset", Offset);
    Run.Field("length", Data.size());
    Run.FlagField("verified", true);
}

} // namespace

void FlashVerify(TCliRun& Run, const TFlashOptions& O, const TRigOptions& Rig)
{
    const TFlashChip Chip = Identify(Run, Rig);
    const uint64_t Offset = O.Offset.value_or(0);
    CheckInside(Chip.Part.Size, Offset, O.Data.size(), "--offset");
    TFlashProgrammer Programmer(Run.Session(), Chip, O.Timeout());
    VerifyData(Run, Programmer, Offset, O.Data);
    Programmer.Finish();
}

void FlashWrite(TCliRun& Run, TFlashOptions& O, const TRigOptions& Rig)
{
    const TFlashChip Chip = Identify(Run, Rig);
    const uint64_t Offset = O.Offset.value_or(0);
    CheckInside(Chip.Part.Size, Offset, O.Data.size(), "--offset");
    RefuseAmbiguous(Chip);
    TFlashProgrammer Programmer(Run.Session(), Chip, O.Timeout());
    bool Saved = false;
    TFlashPlan Plan;
    try {
        Plan = WriteByPlan(Run, Programmer, static_cast<uint32_t>(Offset), O.Data, O, Rig, Saved);
    } catch (const TFlashStopped& Stop) {
        RemoveRecovery(O);
        throw TStoppedBySignal("stopped by a signal " + StoppedWritingText(Offset, Stop.Done, O.Data.size(), O.In));
    }
    if (O.DryRun) {
        Run.Line("plan: " + PlanText(Chip.Part, Plan, Programmer.Cost()));
        Programmer.Finish();
        return;
    }
    Run.Line(WroteText(O.Data.size(), Offset));
    if (O.NoVerify) {
        Run.Field("offset", Offset);
        Run.Field("length", O.Data.size());
    } else {
        VerifyData(Run, Programmer, Offset, O.Data,
            Saved ? "; what the erased blocks (" + BlocksText(Plan.Erases) + ") held is in " + O.RecoveryPath + "; "
                    + RestoreCommand(Rig, O.RecoveryPath) + " puts it back"
                  : std::string());
    }
    Programmer.Finish();
    RemoveRecovery(O);
}

void FlashErase(TCliRun& Run, const TFlashOptions& O, const TRigOptions& Rig)
{
    const TFlashChip Chip = Identify(Run, Rig);
    const uint32_t Size = Chip.Part.Size;
    if (O.Sector)
        CheckInside(Size, *O.Sector, 1, "--sector");
    RefuseAmbiguous(Chip);
    TFlashProgrammer Programmer(Run.Session(), Chip, O.Timeout());
    const TFlashPlan Plan
        = O.Sector ? PlanErase(Chip.Part, static_cast<uint32_t>(*O.Sector), 1) : PlanErase(Chip.Part, 0, Size);
    Run.JsonField("plan", PlanJson(Chip.Part, Plan, Programmer.Cost()));
    if (O.DryRun) {
        Run.Line("plan: " + PlanText(Chip.Part, Plan, Programmer.Cost()));
        Programmer.Finish();
        return;
    }
    Unprotect(Run, Programmer, Plan, O);
    try {
        Programmer.Execute(Plan, Progress(Run, "erasing"));
    } catch (const TFlashStopped&) {
        throw TStoppedBySignal("stopped by a signal before the erase began");
    }
    Programmer.Finish();
    const TPlannedErase& Erase = Plan.Erases.front();
    Run.Line(ErasedText(Plan));
    if (Erase.Chip) {
        Run.Field("erased", "chip");
        return;
    }
    Run.Field("erased", Erase.Size == 4096 ? "sector" : "block");
    Run.Field("sector", Erase.Address);
    Run.Field("size", Erase.Size);
}

void FlashRestore(TCliRun& Run, TFlashOptions& O, const TRigOptions& Rig)
{
    const TFlashRecovery& Recovery = *O.Restoring;
    const TFlashChip Chip = Identify(Run, Rig);
    if (Chip.Id != Recovery.Id || Chip.Part.Size != Recovery.ChipSize)
        throw TDeviceDisagreed(O.In + " was made for a chip answering " + IdText(Recovery.Id) + " ("
            + SizeText(Recovery.ChipSize) + "); this one answers " + IdText(Chip.Id) + " (" + SizeText(Chip.Part.Size)
            + "): nothing was changed");
    RefuseAmbiguous(Chip);
    TFlashProgrammer Programmer(Run.Session(), Chip, O.Timeout());
    uint64_t Bytes = 0;
    for (const TRecoveredBlock& Block : Recovery.Blocks) {
        bool Saved = true; // the recovery file itself holds what these blocks held
        try {
            WriteByPlan(Run, Programmer, Block.Address, Block.Bytes, O, Rig, Saved);
        } catch (const TFlashStopped&) {
            throw TStoppedBySignal("stopped by a signal after restoring " + std::to_string(Bytes) + " bytes; " + O.In
                + " still holds them all");
        }
        VerifyData(Run, Programmer, Block.Address, Block.Bytes);
        Bytes += Block.Bytes.size();
    }
    Programmer.Finish();
    Run.Line("restored " + std::to_string(Recovery.Blocks.size()) + (Recovery.Blocks.size() == 1 ? " block" : " blocks")
        + " (" + std::to_string(Bytes) + " bytes) from " + O.In);
    Run.Field("blocks", Recovery.Blocks.size());
    Run.Field("bytes", Bytes);
}

void CheckProtectOptions(TFlashOptions& O)
{
    if (O.ProtectNone + O.ProtectAll + !O.ProtectRange.empty() != 1)
        throw TUsageError("flash protect takes one of --none, --all and --range START,LENGTH");
    if (!O.ProtectRange.empty())
        O.ProtectRangeParsed = RangeOption(O.ProtectRange);
}

void ReadFlashData(TFlashOptions& O, const char* Doing)
{
    O.Data = ReadInput(O.In, LargestChip(), "the largest chip's " + SizeText(LargestChip()));
    if (O.Data.empty())
        throw TUsageError(O.In + " is empty: there is nothing to " + Doing);
}

// Beside the input (FILE.recovery), or where --backup says; a recovery file
// left by a write that was cut short is never written over.
void PrepareRecovery(TFlashOptions& O)
{
    if (O.DryRun)
        return;
    if (O.Backup.empty()) {
        struct stat Input { };
        if (stat(O.In.c_str(), &Input) != 0 || !S_ISREG(Input.st_mode))
            throw TUsageError(
                O.In + " is no regular file, so the recovery file cannot go beside it: name one with --backup FILE");
        O.RecoveryPath = O.In + ".recovery";
        if (access(O.RecoveryPath.c_str(), F_OK) == 0)
            throw TUsageError(O.RecoveryPath
                + " exists: a former write was cut short; put it back with korvane-cli flash restore " + O.RecoveryPath
                + ", or remove it");
    } else {
        O.RecoveryPath = O.Backup;
    }
    O.Recovery = std::make_unique<TOutputFile>(O.RecoveryPath, StopSignalled);
}

void ReadRecovery(TFlashOptions& O)
{
    const std::vector<uint8_t> Bytes = ReadInput(O.In, 2 * LargestChip(), "twice the largest chip's size");
    try {
        O.Restoring = ParseRecovery(Bytes);
    } catch (const TRecoveryDamaged& Damaged) {
        throw TUsageError(O.In + " cannot be restored: " + Damaged.what());
    }
    O.RecoveryPath = O.In; // a restore cut short is taken up again from it
}
