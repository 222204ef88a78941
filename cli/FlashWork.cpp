/*
 * Does the work of the flash commands: some functions prepare options and files, others talk to
 * the chip. The preparing ones fill TFlashOptions with the data, the parsed range, the recovery
 * and its path, and the chip functions use these without testing them, so the order matters. A
 * command that changes the chip identifies it, checks that the change is allowed, and only then
 * builds a TFlashProgrammer. Errors of the flash layer are turned into the command line's own
 * error types, which decide the exit code.
 */
#include "FlashWork.h"

#include "CliCommands.h"
#include "CliNumbers.h"
#include "CliText.h"

#include "chips/FlashProtection.h"
#include "files/FileError.h"
#include "flash/FlashProgrammer.h"
#include "flash/FlashWords.h"
#include "flash/FlashWrite.h"
#include "flash/RecoveryFolder.h"
#include "port/StopSignals.h"

#include <algorithm>
#include <cstdio>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The bench keeps no status registers between runs, and says so where they
// are read or set.
const char* const BenchStatusNote
    = "the bench's flash starts every run with its status registers as the part ships (every block protected "
      "with --flash-protected): --flash-image keeps its cells, not its registers";

// Four address bytes reach 4 GiB; no chip in the table is larger.
constexpr uint64_t AddressSpace = uint64_t(1) << 32;
// No input is larger than the largest chip of the table.
uint64_t LargestChip()
{
    // Taken from the table, so the input limits follow it when a larger part is added:
    // ReadFlashData allows this size, ReadRecovery twice as much.
    uint64_t Largest = 0;
    for (const TFlashPart& Part : ::FlashParts())
        Largest = std::max<uint64_t>(Largest, Part.Size);
    return Largest;
}

// A 1.8 V part is said as soon as it is known.
void SayVoltage(TCliRun& Run, const TFlashChip& Chip)
{
    // This is a note, not a refusal, so commands that only read a 1.8 V part go on. RefuseChange
    // is what stops the others.
    if (Chip.Part.LowVoltage())
        Run.Note(Chip.VoltageText() + ": use a 1.8 V adapter");
    if (!Chip.Disagreement.empty())
        Run.Note(Chip.Disagreement);
}

// The chip, known before anything else is sent; one that cannot be known
// is refused, and one that answers nothing is said as such.
TFlashChip Identify(TCliRun& Run, const TRigOptions& Rig)
{
    // Both failures leave as TDeviceDisagreed, so a caller that gets a chip back can rely on its
    // part and size being known.
    TFlashBus Bus(Run.Session());
    try {
        TFlashChip Chip = IdentifyFlashChip(Bus, Rig.FlashChip);
        SayVoltage(Run, Chip);
        return Chip;
    } catch (const TNoFlashChip& Error) {
        throw TDeviceDisagreed(Error.what());
    } catch (const TUnknownFlashChip& Error) {
        throw TDeviceDisagreed(Error.what());
    }
}

// The chip's own refusal comes first and no option lifts it; the voltage refusal is lifted by
// --voltage-checked. FlashWrite and FlashErase call this before they look at DryRun, so a dry run
// is refused in the same cases.
void RefuseChange(const TFlashChip& Chip, const TFlashOptions& O)
{
    if (const std::string Why = Chip.RefusesChange(); !Why.empty())
        throw TDeviceDisagreed(Why + "; nothing was changed");
    if (Chip.Part.LowVoltage() && !O.VoltageChecked)
        throw TDeviceDisagreed(Chip.VoltageText()
            + ", which a 3.3 V adapter can damage: check that the adapter drives 1.8 V, then give --voltage-checked; "
              "nothing was changed");
}

std::string ChipText(uint32_t Size)
{
    // Size must not be 0, or the last address would wrap to 4294967295. A chip of 65536 bytes ends
    // at 65535.
    return "the chip (" + std::to_string(Size) + " bytes, the last address " + HexAddress(Size - 1) + ")";
}

// What a command addresses must lie inside the chip; checked before
// anything but the ID and SFDP has been sent.
void CheckInside(uint32_t Size, uint64_t Offset, uint64_t Length, const std::string& What)
{
    // The offset is tested alone first, so that its message names the offset and not the length.
    // The sum is made in 64 bits and cannot wrap for values the options allow. With a Size of
    // 1048576, offset 1048320 and length 256 add up to exactly Size and pass; length 257 is
    // refused. Callers rely on this when they later cast the offset and length to 32 bits.
    if (Offset >= Size)
        throw TUsageError(What + " " + HexAddress(Offset) + " is past the end of " + ChipText(Size));
    if (Offset + Length > Size)
        throw TUsageError(What + " " + HexAddress(Offset) + " and " + std::to_string(Length)
            + " bytes run past the end of " + ChipText(Size));
}

TFlashProgress Progress(TCliRun& Run, const char* What)
{
    // What is kept as a bare pointer and Run by reference, so both must outlive the returned
    // function; the callers pass string literals.
    return [&Run, What](uint64_t Done, uint64_t Total) { Run.Progress(What, Done, Total); };
}

void Field(TCliRun& Run, const TFlashChip& Chip)
{
    Run.Field("id", IdText(Chip.Id, ""));
    Run.Field("part", Chip.Name());
    Run.Field("size", Chip.Part.Size);
    Run.Field("known_by", Chip.KnownBy());
}

// Where the words go that a write says as it works.
std::function<void(const std::string&)> Notes(TCliRun& Run)
{
    return [&Run](const std::string& Text) { Run.Note(Text); };
}

// A word for the shell: as it is where nothing in it needs quoting.
std::string ShellWord(const std::string& Word)
{
    // An empty word is quoted too, as '', since the shell would otherwise drop it and shift the
    // arguments after it.
    if (!Word.empty()
        && Word.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789_./:=@%+,-")
            == std::string::npos)
        return Word;
    std::string Quoted = "'";
    // Inside single quotes the shell takes everything literally but the quote itself, so a quote
    // is written as close, escaped quote, open again: it's becomes 'it'\''s'.
    for (char C : Word)
        Quoted += C == '\'' ? std::string("'\\''") : std::string(1, C);
    return Quoted + "'";
}

// The one command that puts a recovery file back, with the options that
// reach the same chip.
std::string RestoreCommand(const TRigOptions& Rig, const std::string& Path)
{
    // The options go before the command and only where they differ from the defaults. With port
    // /dev/ttyUSB0 and the path a b.recovery this gives: korvane-cli --port /dev/ttyUSB0 flash
    // restore 'a b.recovery'.
    std::string Command = "korvane-cli";
    if (Rig.Port != "sim")
        Command += " --port " + ShellWord(Rig.Port);
    if (!Rig.FlashImage.empty())
        Command += " --flash-image " + ShellWord(Rig.FlashImage);
    if (!Rig.FlashChip.empty())
        Command += " --flash-chip " + ShellWord(Rig.FlashChip);
    return Command + " flash restore " + ShellWord(Path);
}

// The recovery file of a write: made and synced before the first erase,
// removed once every erased block holds its data, unless --backup named it.
class TRecoveryFile final : public TRecoveryKeeper {
public:
    // The restore command is built from O.RecoveryPath at once, so PrepareRecovery must have set
    // it. Only a reference to O is held, and O must outlive this object.
    TRecoveryFile(TFlashOptions& O, const TRigOptions& Rig)
        : O(O)
        , Restore(RestoreCommand(Rig, O.RecoveryPath))
    {
    }
    void Keep(const TFlashRecovery& Recovery) override
    {
        const std::vector<uint8_t> Bytes = RecoveryBytes(Recovery);
        O.Recovery->Write(Bytes.data(), Bytes.size());
        O.Recovery->Commit();
        // Set once the commit has succeeded: if it throws, Made stays false and Drop will not
        // remove a file this run did not put there.
        Made = true;
    }
    void Drop() override
    {
        // Made is cleared below, so a second call does nothing, and a write that kept nothing
        // removes nothing.
        if (Made && O.Backup.empty())
            unlink(O.RecoveryPath.c_str());
        Made = false;
    }
    std::string Where() const override { return O.RecoveryPath; }
    std::string PutsItBack() const override { return Restore + " puts it back"; }

private:
    TFlashOptions& O;
    std::string Restore;
    bool Made = false;
};

// A restore's own file holds what the blocks must get back: nothing more
// is kept, and it stays.
class TRestoredFrom final : public TRecoveryKeeper {
public:
    TRestoredFrom(const std::string& Path, const TRigOptions& Rig)
        : Path(Path)
        , Restore(RestoreCommand(Rig, Path))
    {
    }
    // Dropping must do nothing here, or a successful restore would delete the user's own file.
    // Where and PutsItBack still answer, so a stopped restore can name the same file and command
    // again.
    void Keep(const TFlashRecovery&) override { }
    void Drop() override { }
    std::string Where() const override { return Path; }
    std::string PutsItBack() const override { return Restore + " puts it back"; }

private:
    std::string Path;
    std::string Restore;
};

// A write's work with what a stop or a failure left said in the job's
// words: a stop exits 130, a lost port 3, anything else the chip did 1.
template <typename TWork> void Said(TFlashWrite& Write, TWork Work)
{
    // The order of the handlers matters: std::exception stands last and takes what none above it
    // named. A refusal keeps its own words, without the account of unfinished work that
    // Write.Failed adds. A file error passes through untouched, as it is the computer's trouble
    // and not the chip's.
    try {
        Work();
    } catch (const TFlashStopped& Stop) {
        throw TStoppedBySignal("stopped by a signal " + Write.Stopped(Stop));
    } catch (const TFlashRefused& Refused) {
        throw TDeviceDisagreed(Refused.what());
    } catch (const TFileError&) {
        throw;
    } catch (const TPortError& Error) {
        throw TPortError(Write.Failed(Error.what()));
    } catch (const std::exception& Error) {
        throw TDeviceDisagreed(Write.Failed(Error.what()));
    }
}

// A difference is reported with its address (and AfterFailure), exit 1.
void SayVerified(
    TCliRun& Run, std::optional<uint32_t> Difference, uint64_t Offset, uint64_t Length, const std::string& AfterFailure)
{
    // The test is for a value being present, as address 0 is a difference like any other. The
    // field is set before the throw, so the address is recorded for the failing run too. A
    // caller's next lines run only when the data matched.
    if (Difference) {
        Run.Field("first_difference", *Difference);
        throw TDeviceDisagreed(VerifyFailedText(*Difference) + AfterFailure);
    }
    Run.Line(VerifiedText(Length, Offset));
    Run.Field("offset", Offset);
    Run.Field("length", Length);
    Run.FlagField("verified", true);
}

std::string SettingText(const TFlashPart& Part, const TProtectionSetting& Setting)
{
    return RangeText(Part, Setting.Range);
}

// START,LENGTH of --range.
TAddressRange RangeOption(const std::string& Text)
{
    // The text is split at the first comma, so a second one ends up in LENGTH and is left to
    // ParseNumber to judge.
    const size_t Comma = Text.find(',');
    if (Comma == std::string::npos)
        throw TUsageError("--range is START,LENGTH, not '" + Text + "'");
    const uint64_t Start
        = ParseNumber("--range's START", Text.substr(0, Comma), 0, AddressSpace - 1, TNumberKind::Address);
    const uint64_t Length
        = ParseNumber("--range's LENGTH", Text.substr(Comma + 1), 1, AddressSpace, TNumberKind::Address);
    // LENGTH may be 4294967296, which the cast to 32 bits would turn into 0, so it is first cut to
    // 4294967295.
    return {static_cast<uint32_t>(Start), static_cast<uint32_t>(std::min<uint64_t>(Length, AddressSpace - 1))};
}

} // namespace

// The cast loses nothing, since --timeout takes no more than UINT32_MAX. Commands without that
// option, such as read and verify, get the default.
uint32_t TFlashOptions::Timeout() const
{
    return static_cast<uint32_t>(TimeoutMs.value_or(DefaultFlashTimeoutMs));
}

void FlashId(TCliRun& Run, const TRigOptions& Rig)
{
    TFlashBus Bus(Run.Session());
    // Identify is not used here, because it turns an unknown part into an error, while for this
    // command the bare ID is a useful answer.
    TFlashChip Chip;
    try {
        Chip = IdentifyFlashChip(Bus, Rig.FlashChip);
    } catch (const TNoFlashChip& Error) {
        throw TDeviceDisagreed(Error.what());
    } catch (const TUnknownFlashChip& Error) {
        // An answer all the same: the ID is said as it is.
        const auto Id = Bus.ReadId();
        Run.Field("id", IdText(Id, ""));
        // With --flash-chip the user named a part, so not being able to settle on it is a failure.
        // Without it, the unknown ID is printed and the command succeeds. The id field is there in
        // both cases.
        if (!Rig.FlashChip.empty())
            throw TDeviceDisagreed(Error.what());
        Run.Line(IdText(Id) + "  unknown part");
        return;
    }
    SayVoltage(Run, Chip);
    Run.Line(ChipText(Chip));
    Field(Run, Chip);
}

namespace {

// None gives an empty string, and the callers depend on it: FlashParts leaves the words out of its
// line, while PartJson tests for None itself and says 3-byte.
const char* FourByteName(TFourByteMethod Method)
{
    switch (Method) {
    case TFourByteMethod::Opcodes:
        return "4-byte opcodes";
    case TFourByteMethod::EnterExit:
        return "B7/E9";
    case TFourByteMethod::EnterExitWithWriteEnable:
        return "B7/E9 after write enable";
    case TFourByteMethod::Always:
        return "4-byte addresses always";
    case TFourByteMethod::None:
        break;
    }
    return "";
}

// Unlike FourByteName, this gives a text for Unknown as well, so the JSON field is never empty.
const char* ProtectionName(TProtectionScheme Scheme)
{
    switch (Scheme) {
    case TProtectionScheme::PowersOfTwo:
        return "BP bits";
    case TProtectionScheme::BlockRegister:
        return "block protection register";
    case TProtectionScheme::SectorRegisters:
        return "sector protection registers";
    case TProtectionScheme::Unknown:
        break;
    }
    return "BP bits, not decoded";
}

std::string PartJson(const TFlashPart& Part)
{
    // The erase types are joined into JSON objects first. The opcode goes in as a string of hex
    // digits, since JSON has no hex numbers: a size of 65536 with opcode 216 becomes {"size":
    // 65536, "opcode": "D8"}.
    std::string Erases;
    for (const TEraseType& Type : Part.EraseTypes()) {
        char Opcode[8];
        std::snprintf(Opcode, sizeof Opcode, "%02X", Type.Opcode);
        Erases += std::string(Erases.empty() ? "" : ", ") + "{\"size\": " + std::to_string(Type.Size)
            + ", \"opcode\": \"" + Opcode + "\"}";
    }
    return "{\"id\": \"" + IdText(Part.Id, "") + "\", \"maker\": " + JsonString(Part.Maker)
        + ", \"name\": " + JsonString(Part.Name) + ", \"size\": " + std::to_string(Part.Size)
        + ", \"page_size\": " + std::to_string(Part.PageSize) + ", \"erases\": [" + Erases
        + "], \"erase_map\": " + (Part.Regions.empty() ? "false" : "true") + ", \"four_byte\": "
        + JsonString(Part.FourByte == TFourByteMethod::None ? "3-byte" : FourByteName(Part.FourByte))
        + ", \"supply_mv\": [" + std::to_string(Part.MinMillivolts) + ", " + std::to_string(Part.MaxMillivolts)
        + "], \"sfdp\": " + (Part.HasSfdp ? "true" : "false") + ", \"protection\": "
        + JsonString(ProtectionName(Part.Status.Scheme)) + ", \"source\": " + JsonString(Part.Source) + "}";
}

} // namespace

void FlashParts(TCliRun& Run)
{
    // The printed line and the JSON object of a part are made in the same pass, so both lists keep
    // the table's order.
    std::string Json;
    for (const TFlashPart& Part : ::FlashParts()) {
        std::string Erases;
        for (const TEraseType& Type : Part.EraseTypes())
            Erases += (Erases.empty() ? "" : ", ") + SizeText(Type.Size);
        const std::string FourByte = FourByteName(Part.FourByte);
        Run.Line(IdText(Part.Id) + "  " + Part.FullName() + ", " + SizeText(Part.Size) + ", " + Part.SupplyText()
            + ", erases " + Erases + (Part.Regions.empty() ? "" : " (by region)")
            + (FourByte.empty() ? "" : ", " + FourByte) + (Part.HasSfdp ? ", SFDP" : ""));
        Json += (Json.empty() ? "" : ", ") + PartJson(Part);
    }
    Run.Field("count", ::FlashParts().size());
    Run.JsonField("parts", "[" + Json + "]");
}

void FlashStatus(TCliRun& Run, const TRigOptions& Rig)
{
    const TFlashChip Chip = Identify(Run, Rig);
    TFlashBus Bus(Run.Session());
    // The registers are read once, and the lines, the fields and the protected range all come from
    // that reading, so they cannot contradict each other.
    const TStatusRegisters Registers = ReadStatusRegisters(Bus, Chip.Part);
    Run.Line(IdText(Chip.Id) + "  " + Chip.Name());
    for (const std::string& Line : StatusLines(Chip.Part, Registers))
        Run.Line(Line);
    Field(Run, Chip);
    Run.Field("sr1", Registers.Sr1);
    // A part without a second register gets no sr2 field at all; a 0 would look like a value that
    // was read.
    if (Chip.Part.Status.HasSr2)
        Run.Field("sr2", Registers.Sr2);
    const TAddressRange Range = ProtectedBy(Chip.Part, Registers);
    Run.Field("protected_start", Range.Start);
    Run.Field("protected_length", Range.Length);
    Run.Field("protection", ProtectionText(Chip.Part, Registers));
    if (Run.Sim)
        Run.Note(BenchStatusNote);
}

void FlashProtect(TCliRun& Run, const TFlashOptions& O, const TRigOptions& Rig)
{
    const TFlashChip Chip = Identify(Run, Rig);
    RefuseChange(Chip, O);
    const TFlashPart& Part = Chip.Part;
    TFlashProgrammer Programmer(Run.Session(), Chip, O.Timeout());
    const TStatusRegisters Now = Programmer.Status();
    // For --none this is already the final value. The branches below either refuse the request or
    // change Wanted for --all and --range.
    TStatusRegisters Wanted = Unprotected(Part, Now);
    if (!O.ProtectNone && Part.Status.Scheme == TProtectionScheme::BlockRegister)
        throw TUsageError("the " + std::string(Part.Name)
            + "'s block protection register holds read locks beside its write locks: only --none can be set here");
    if (!O.ProtectNone && Part.Status.Scheme == TProtectionScheme::SectorRegisters) {
        if (!O.ProtectAll)
            throw TUsageError("the " + std::string(Part.Name)
                + " protects sector by sector in registers of its own: only --none or --all can be set");
        // The search for a matching range is skipped for this scheme: --all sets every entry of
        // Blocks.
        std::fill(Wanted.Blocks.begin(), Wanted.Blocks.end(), 0xFF);
    } else if (!O.ProtectNone) {
        const std::vector<TProtectionSetting> Settings = ProtectionSettings(Part);
        if (Settings.empty())
            throw TDeviceDisagreed(
                "what the protection bits of " + Chip.Name() + " protect is not known: only --none can be set");
        // --all becomes a range from 0 to the chip's end and goes through the same search as
        // --range. ProtectRangeParsed has a value here, because CheckProtectOptions let through
        // exactly one of the three options.
        const TAddressRange Asked = O.ProtectAll ? TAddressRange{0, Part.Size} : *O.ProtectRangeParsed;
        const auto Exact = std::find_if(
            Settings.begin(), Settings.end(), [&Asked](const TProtectionSetting& S) { return S.Range == Asked; });
        if (Exact == Settings.end()) {
            // The smallest that covers it and the largest inside it.
            const TProtectionSetting* Covering = nullptr;
            const TProtectionSetting* Inside = nullptr;
            // The first setting that covers the range is kept and the last one inside it, which
            // gives the nearest ones when the settings run from small to large. With settings of
            // 64, 128 and 256 KiB from address 0 and 192 KiB asked for, Covering is 256 KiB and
            // Inside ends at 128 KiB. The length test keeps out a setting that protects nothing,
            // which would otherwise count as inside.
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
    // The registers are read again, so what is reported is what the chip now holds and not what
    // was asked for.
    const TStatusRegisters After = Programmer.Status();
    Run.Line(ProtectionSetText(ProtectionText(Part, After)));
    Run.Field("protection", ProtectionText(Part, After));
    if (Run.Sim)
        Run.Note(BenchStatusNote);
}

void FlashRead(TCliRun& Run, TFlashOptions& O, const TRigOptions& Rig)
{
    const TFlashChip Chip = Identify(Run, Rig);
    const uint32_t Size = Chip.Part.Size;
    const uint64_t Offset = O.Offset.value_or(0);
    // For an offset past the end, Size - Offset would wrap to a huge number, so the length becomes
    // 1 and CheckInside names the offset as the mistake. At offset 1048320 of a 1048576-byte chip
    // the default is 256.
    const uint64_t Length = O.Length.value_or(Offset < Size ? Size - Offset : 1);
    CheckInside(Size, Offset, Length, "--offset");
    TFlashProgrammer Programmer(Run.Session(), Chip, O.Timeout());
    try {
        Programmer.ReadInto(
            static_cast<uint32_t>(Offset), static_cast<uint32_t>(Length),
            [&O](const uint8_t* Bytes, uint32_t Count) { O.Output->Write(Bytes, Count); }, Progress(Run, "reading"));
    } catch (const TFlashStopped& Stop) {
        // The two endings differ because a FIFO or device has already received the bytes, while a
        // regular file only appears with the Commit below.
        throw TStoppedBySignal("stopped by a signal " + StoppedReadingText(Offset, Stop.Done, Length) + "; "
            + (O.Output->IsSpecial() ? "those went to " + O.Out : O.Out + " was not written"));
    }
    // Finish comes before Commit, so if it fails the output file is not put in place.
    Programmer.Finish();
    O.Output->Commit();
    Run.Line(ReadText(Length, Offset) + " to " + O.Out);
    Run.Field("offset", Offset);
    Run.Field("length", Length);
    Run.Field("output", O.Out);
}

void FlashVerify(TCliRun& Run, const TFlashOptions& O, const TRigOptions& Rig)
{
    const TFlashChip Chip = Identify(Run, Rig);
    const uint64_t Offset = O.Offset.value_or(0);
    // The size of the data is known to be above 0 here, as ReadFlashData refuses an empty input.
    // RefuseChange is not called, since comparing changes nothing.
    CheckInside(Chip.Part.Size, Offset, O.Data.size(), "--offset");
    TFlashProgrammer Programmer(Run.Session(), Chip, O.Timeout());
    std::optional<uint32_t> Difference;
    try {
        Difference = Programmer.Verify(static_cast<uint32_t>(Offset), O.Data, Progress(Run, "verifying"));
    } catch (const TFlashStopped& Stop) {
        throw TStoppedBySignal("stopped by a signal " + StoppedVerifyingText(Offset, Stop.Done));
    }
    SayVerified(Run, Difference, Offset, O.Data.size(), {});
    Programmer.Finish();
}

void FlashWrite(TCliRun& Run, TFlashOptions& O, const TRigOptions& Rig)
{
    const TFlashChip Chip = Identify(Run, Rig);
    const uint64_t Offset = O.Offset.value_or(0);
    CheckInside(Chip.Part.Size, Offset, O.Data.size(), "--offset");
    RefuseChange(Chip, O);
    TFlashProgrammer Programmer(Run.Session(), Chip, O.Timeout());
    TFlashWrite Write({{static_cast<uint32_t>(Offset), O.Data}}, O.In == "-" ? "standard input" : O.In);
    // Planning reads the chip, and Planned has its answer only after this. It goes through Said
    // because a stop or a lost port can come here too.
    Said(Write, [&] { Write.Plan(Programmer, Progress(Run, "reading")); });
    // Set before the dry run is looked at, so the plan is in the JSON of a real write as well.
    Run.JsonField("plan", PlanJson(Chip.Part, Write.Planned(), Programmer.Cost()));
    if (O.DryRun) {
        Run.Line("plan: " + PlanText(Chip.Part, Write.Planned(), Programmer.Cost()));
        Programmer.Finish();
        return;
    }
    // Made only past the dry run's return, because PrepareRecovery leaves O.Recovery null in a dry
    // run and Keep would use it.
    TRecoveryFile Recovery(O, Rig);
    Said(Write, [&] { Write.Change(Programmer, &Recovery, O.KeepProtection, Notes(Run), Progress(Run, "writing")); });
    Run.Line(WroteText(O.Data.size(), Offset));
    // SayVerified normally sets these two fields, so they are set here when it is skipped. The
    // verified field is then absent, not false.
    if (O.NoVerify) {
        Run.Field("offset", Offset);
        Run.Field("length", O.Data.size());
    } else {
        std::optional<uint32_t> Difference;
        Said(Write, [&] { Difference = Write.Verify(Programmer, Progress(Run, "verifying")); });
        SayVerified(Run, Difference, Offset, O.Data.size(), Write.KeptText());
    }
    Programmer.Finish();
    // Reached only when the data matched, or was not to be compared, and Finish succeeded. After a
    // difference SayVerified has thrown, and its message carries KeptText.
    Write.Ended();
}

void FlashErase(TCliRun& Run, const TFlashOptions& O, const TRigOptions& Rig)
{
    const TFlashChip Chip = Identify(Run, Rig);
    const uint32_t Size = Chip.Part.Size;
    if (O.Sector)
        CheckInside(Size, *O.Sector, 1, "--sector");
    RefuseChange(Chip, O);
    TFlashProgrammer Programmer(Run.Session(), Chip, O.Timeout());
    // One byte is enough to name a block. Where the smallest block is 4 KiB, --sector 0x1234
    // stands for the block from 0x1000 to 0x1FFF.
    const TFlashPlan Plan
        = O.Sector ? PlanErase(Chip.Part, static_cast<uint32_t>(*O.Sector), 1) : PlanErase(Chip.Part, 0, Size);
    Run.JsonField("plan", PlanJson(Chip.Part, Plan, Programmer.Cost()));
    if (O.DryRun) {
        Run.Line("plan: " + PlanText(Chip.Part, Plan, Programmer.Cost()));
        Programmer.Finish();
        return;
    }
    try {
        // An empty text means that nothing had to be cleared, so no note is made. With
        // --keep-protection a protected area raises TFlashRefused before the erase starts.
        if (const std::string Cleared = Programmer.ClearProtectionInTheWay(Plan, O.KeepProtection); !Cleared.empty())
            Run.Note(Cleared);
    } catch (const TFlashRefused& Refused) {
        throw TDeviceDisagreed(Refused.what());
    }
    try {
        Programmer.Execute(Plan, Progress(Run, "erasing"));
    } catch (const TFlashStopped& Stop) {
        throw TStoppedBySignal("stopped by a signal " + StoppedErasingText(Plan, Stop.Done));
    }
    Programmer.Finish();
    const TPlannedErase& Erase = Plan.Erases.front();
    Run.Line(ErasedText(Plan));
    if (Erase.Chip) {
        Run.Field("erased", "chip");
        return;
    }
    // The name follows the size alone: 4096 bytes are called a sector, and another size, such as
    // 65536, a block.
    Run.Field("erased", Erase.Size == 4096 ? "sector" : "block");
    Run.Field("sector", Erase.Address);
    Run.Field("size", Erase.Size);
}

void FlashRestore(TCliRun& Run, TFlashOptions& O, const TRigOptions& Rig)
{
    const TFlashRecovery& Recovery = *O.Restoring;
    const TFlashChip Chip = Identify(Run, Rig);
    // This stands before RefuseChange and before a programmer is made, so a file from another chip
    // is turned away while only the identification has been done.
    if (Chip.Id != Recovery.Id || Chip.Part.Size != Recovery.ChipSize)
        throw TDeviceDisagreed(O.In + " was made for a chip answering " + IdText(Recovery.Id) + " ("
            + SizeText(Recovery.ChipSize) + "); this one answers " + IdText(Chip.Id) + " (" + SizeText(Chip.Part.Size)
            + "): nothing was changed");
    RefuseChange(Chip, O);
    // A file that does not fit the part's layout is the user's input at fault, hence a usage error
    // and not a device one.
    if (const std::string Misfit = RecoveryMisfit(Chip.Part, Recovery); !Misfit.empty())
        throw TUsageError(O.In + " cannot be restored: " + Misfit + ", so no write kept it; nothing was changed");
    TFlashProgrammer Programmer(Run.Session(), Chip, O.Timeout());
    std::vector<TFlashSpan> Blocks;
    uint64_t Bytes = 0;
    // Each block becomes a span of its own, since blocks need not be neighbours. Bytes is summed
    // for the closing line: two blocks of 4096 give 8192.
    for (const TRecoveredBlock& Block : Recovery.Blocks) {
        Blocks.push_back({Block.Address, Block.Bytes});
        Bytes += Block.Bytes.size();
    }
    TFlashWrite Write(std::move(Blocks), O.In);
    TRestoredFrom Kept(O.In, Rig);
    Said(Write, [&] {
        Write.Plan(Programmer, Progress(Run, "reading"));
        // The false means that protection in the way is cleared and not a reason to refuse.
        Write.Change(Programmer, &Kept, false, Notes(Run), Progress(Run, "restoring"));
    });
    std::optional<uint32_t> Difference;
    Said(Write, [&] { Difference = Write.Verify(Programmer, Progress(Run, "verifying")); });
    // SayVerified does not fit here: it reports one offset and length, while the restored blocks
    // may lie apart.
    if (Difference) {
        Run.Field("first_difference", *Difference);
        throw TDeviceDisagreed(VerifyFailedText(*Difference) + "; " + O.In + " still holds what the blocks must hold");
    }
    Programmer.Finish();
    Run.Line("restored " + std::to_string(Recovery.Blocks.size()) + (Recovery.Blocks.size() == 1 ? " block" : " blocks")
        + " (" + std::to_string(Bytes) + " bytes) from " + O.In);
    Run.Field("blocks", Recovery.Blocks.size());
    Run.Field("bytes", Bytes);
}

void CheckProtectOptions(TFlashOptions& O)
{
    // Each of the three counts as 0 or 1, so the sum must be 1: no option gives 0, --none with
    // --all gives 2, and both are refused.
    if (O.ProtectNone + O.ProtectAll + !O.ProtectRange.empty() != 1)
        throw TUsageError("flash protect takes one of --none, --all and --range START,LENGTH");
    if (!O.ProtectRange.empty())
        O.ProtectRangeParsed = RangeOption(O.ProtectRange);
}

void ReadFlashData(TCliRun& Run, TFlashOptions& O, const char* Doing)
{
    Run.InputFrom(O.In, "FILE");
    // The chip is not identified yet, so the limit is the largest one in the table. Whether the
    // data fits this chip is left to CheckInside.
    O.Data = ReadInput(O.In, LargestChip(), "the largest chip's " + SizeText(LargestChip()));
    if (O.Data.empty())
        throw TUsageError(O.In + " is empty: there is nothing to " + Doing);
}

// Beside the input (FILE.recovery), or for an input that is no file (a
// pipe, standard input) in the user's data folder, or where --backup says;
// a recovery file left by a write that was cut short is never written over.
void PrepareRecovery(TCliRun& Run, TFlashOptions& O, const TRigOptions& Rig)
{
    // A dry run leaves the recovery path and output unset, and FlashWrite returns before it needs
    // them.
    if (O.DryRun)
        return;
    if (!O.Backup.empty()) {
        O.RecoveryPath = O.Backup;
    } else {
        struct stat Input { };
        // The dash is tested first, so that standard input is not mistaken for a file of that
        // name. A pipe passes stat but is not a regular file, and goes to the other branch.
        if (O.In != "-" && stat(O.In.c_str(), &Input) == 0 && S_ISREG(Input.st_mode)) {
            O.RecoveryPath = O.In + ".recovery";
        } else {
            try {
                MakeRecoveryFolder();
            } catch (const std::runtime_error& Error) {
                throw TUsageError(std::string(Error.what()) + ": name one with --backup FILE");
            }
            // Only the last part of the path is passed on: /dev/fd/63 gives 63, and a name without
            // a slash is used whole.
            const size_t Slash = O.In.rfind('/');
            O.RecoveryPath = NewRecoveryPath(O.In == "-" ? "stdin"
                    : Slash == std::string::npos         ? O.In
                                                         : O.In.substr(Slash + 1));
        }
        // For dump.bin this looks for dump.bin.recovery. Such a file may be the only copy of what
        // a former write erased, so the run ends with the command that restores it.
        if (access(O.RecoveryPath.c_str(), F_OK) == 0)
            throw TUsageError(O.RecoveryPath + " exists: a former write was cut short; "
                + RestoreCommand(Rig, O.RecoveryPath) + " puts it back, or remove it");
    }
    Run.OutputTo(O.RecoveryPath, O.Backup.empty() ? "the recovery file" : "--backup");
    O.Recovery = std::make_unique<TOutputFile>(O.RecoveryPath, StopSignalled);
}

void ReadRecovery(TCliRun& Run, TFlashOptions& O)
{
    Run.InputFrom(O.In, "RECOVERY");
    // The limit is above the largest chip's size because the file also holds the chip's ID and
    // size and the address of each block.
    const std::vector<uint8_t> Bytes = ReadInput(O.In, 2 * LargestChip(), "twice the largest chip's size");
    try {
        O.Restoring = ParseRecovery(Bytes);
    } catch (const TRecoveryDamaged& Damaged) {
        throw TUsageError(O.In + " cannot be restored: " + Damaged.what());
    }
    O.RecoveryPath = O.In;
}
