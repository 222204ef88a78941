// korvane-cli flash: a 25-series SPI NOR flash programmer.
#include "CliCommands.h"
#include "CliNumbers.h"

#include "files/OutputFile.h"
#include "port/StopSignals.h"
#include "spi/FlashProgrammer.h"

#include <cstdio>
#include <memory>
#include <optional>

namespace {

using TDevice = TSimulatedBench::TDevice;

constexpr uint64_t DefaultTimeoutMs = 200'000; // a large chip's whole erase
// Three address bytes reach 16 MiB; no chip the programmer drives is larger.
constexpr uint64_t AddressSpace = 1u << 24;

std::string IdText(const std::array<uint8_t, 3>& Id, const char* Between)
{
    char Text[16];
    std::snprintf(Text, sizeof Text, "%02X%s%02X%s%02X", Id[0], Between, Id[1], Between, Id[2]);
    return Text;
}

// The chip's size from its ID, read before anything else is sent; an ID the
// table does not know has none, and then nothing is risked.
uint32_t ChipSize(TCliRun& Run)
{
    const auto Id = FlashReadId(Run.Session());
    if (const TFlashPart* Part = FindFlashPart(Id))
        return Part->Size;
    throw TDeviceDisagreed("unknown flash ID " + IdText(Id, " ") + ": its size is not known, so nothing is risked");
}

std::string ChipText(uint32_t Size)
{
    return "the chip (" + std::to_string(Size) + " bytes, the last address " + HexAddress(Size - 1) + ")";
}

// What a command addresses must lie inside the chip; checked before anything
// but the ID has been sent.
void CheckInside(uint32_t Size, uint64_t Offset, uint64_t Length, const std::string& What)
{
    if (Offset >= Size)
        throw TUsageError(What + " " + HexAddress(Offset) + " is past the end of " + ChipText(Size));
    if (Offset + Length > Size)
        throw TUsageError(What + " " + HexAddress(Offset) + " and " + std::to_string(Length)
            + " bytes run past the end of " + ChipText(Size));
}

std::string RangeText(uint64_t From, uint64_t Count)
{
    return Count == 0 ? "nothing" : HexAddress(From) + ".." + HexAddress(From + Count - 1);
}

struct TFlashOptions {
    std::string In;
    std::string Out;
    std::optional<uint64_t> Offset;
    std::optional<uint64_t> Length;
    std::optional<uint64_t> Sector;
    std::optional<uint64_t> TimeoutMs;
    bool NoVerify = false;
    std::vector<uint8_t> Data;
    std::unique_ptr<TOutputFile> Output;

    uint32_t Timeout() const { return static_cast<uint32_t>(TimeoutMs.value_or(DefaultTimeoutMs)); }
};

void Id(TCliRun& Run)
{
    const auto Id = FlashReadId(Run.Session());
    Run.Field("id", IdText(Id, ""));
    if (const TFlashPart* Part = FindFlashPart(Id)) {
        Run.Line(IdText(Id, " ") + "  " + Part->Name + ", " + std::to_string(Part->Size / 1024) + " KiB");
        Run.Field("part", Part->Name);
        Run.Field("size", Part->Size);
    } else {
        Run.Line(IdText(Id, " ") + "  unknown part");
    }
}

void Read(TCliRun& Run, TFlashOptions& O)
{
    const uint32_t Size = ChipSize(Run);
    const uint64_t Offset = O.Offset.value_or(0);
    const uint64_t Length = O.Length.value_or(Offset < Size ? Size - Offset : 1);
    CheckInside(Size, Offset, Length, "--offset");
    try {
        FlashReadInto(
            Run.Session(), static_cast<uint32_t>(Offset), static_cast<uint32_t>(Length),
            [&O](const uint8_t* Bytes, uint32_t Count) { O.Output->Write(Bytes, Count); },
            [&Run](uint32_t Done, uint32_t Total) { Run.Progress("reading", Done, Total); });
    } catch (const TFlashStopped& Stop) {
        throw TStoppedBySignal("stopped by a signal after reading " + RangeText(Offset, Stop.Done) + " ("
            + std::to_string(Stop.Done) + " of " + std::to_string(Length) + " bytes); "
            + (O.Output->IsSpecial() ? "those went to " + O.Out : O.Out + " was not written"));
    }
    O.Output->Commit();
    Run.Line("read " + std::to_string(Length) + " bytes from " + HexAddress(Offset) + " to " + O.Out);
    Run.Field("offset", Offset);
    Run.Field("length", Length);
    Run.Field("output", O.Out);
}

void Erase(TCliRun& Run, const TFlashOptions& O)
{
    const uint32_t Size = ChipSize(Run);
    if (!O.Sector) {
        FlashEraseChip(Run.Session(), O.Timeout());
        Run.Line("erased the chip");
        Run.Field("erased", "chip");
        return;
    }
    CheckInside(Size, *O.Sector, 1, "--sector");
    const uint64_t Base = *O.Sector / SpiNor::SectorSize * SpiNor::SectorSize;
    FlashEraseSector(Run.Session(), static_cast<uint32_t>(Base), O.Timeout());
    Run.Line("erased the sector " + RangeText(Base, SpiNor::SectorSize));
    Run.Field("erased", "sector");
    Run.Field("sector", Base);
}

// A verify that fails says where, and the run exits 1.
void Verify(TCliRun& Run, uint64_t Offset, const std::vector<uint8_t>& Data)
{
    std::optional<uint32_t> Difference;
    try {
        Difference = FlashVerify(Run.Session(), static_cast<uint32_t>(Offset), Data,
            [&Run](uint32_t Done, uint32_t Total) { Run.Progress("verifying", Done, Total); });
    } catch (const TFlashStopped& Stop) {
        throw TStoppedBySignal(
            "stopped by a signal while verifying, after " + RangeText(Offset, Stop.Done) + " agreed");
    }
    if (Difference) {
        Run.Field("first_difference", *Difference);
        throw TDeviceDisagreed("verify failed: the first difference is at " + HexAddress(*Difference));
    }
    Run.Line("verified " + std::to_string(Data.size()) + " bytes at " + HexAddress(Offset));
    Run.Field("offset", Offset);
    Run.Field("length", Data.size());
    Run.FlagField("verified", true);
}

void VerifyFile(TCliRun& Run, const TFlashOptions& O)
{
    const uint64_t Offset = O.Offset.value_or(0);
    CheckInside(ChipSize(Run), Offset, O.Data.size(), "--offset");
    Verify(Run, Offset, O.Data);
}

void Write(TCliRun& Run, const TFlashOptions& O)
{
    const uint32_t Size = ChipSize(Run);
    const uint64_t Offset = O.Offset.value_or(0);
    CheckInside(Size, Offset, O.Data.size(), "--offset");
    try {
        FlashWrite(Run.Session(), static_cast<uint32_t>(Offset), O.Data, O.Timeout(),
            [&Run](uint32_t Done, uint32_t Total) { Run.Progress("writing", Done, Total); });
    } catch (const TFlashStopped& Stop) {
        throw TStoppedBySignal("stopped by a signal after writing " + RangeText(Offset, Stop.Done) + " ("
            + std::to_string(Stop.Done) + " of " + std::to_string(O.Data.size()) + " bytes of " + O.In + ")");
    }
    Run.Line("wrote " + std::to_string(O.Data.size()) + " bytes at " + HexAddress(Offset));
    if (O.NoVerify) {
        Run.Field("offset", Offset);
        Run.Field("length", O.Data.size());
    } else
        Verify(Run, Offset, O.Data);
}

// The file to program or compare, whole and not empty, read before the port
// opens; its place on the chip is checked once the chip's size is known.
void ReadData(TFlashOptions& O, const char* Doing)
{
    O.Data = ReadInput(O.In, AddressSpace, "any chip's 16 MiB");
    if (O.Data.empty())
        throw TUsageError(O.In + " is empty: there is nothing to " + Doing);
}

void AddOffset(CLI::App& Command, TFlashOptions& O, const char* Help)
{
    AddNumber(Command, "--offset", O.Offset, 0, AddressSpace - 1, Help);
}

void AddTimeout(CLI::App& Command, TFlashOptions& O)
{
    AddNumber(Command, "--timeout", O.TimeoutMs, 1, UINT32_MAX, "how long the flash may stay busy (default 200000)")
        ->type_name("MS");
}

// A programmer's clip may sit on a running board: every flash command lets go
// of the bus when it ends.
TCliCommand InCircuit(TCliCommand Command)
{
    Command.ReleasesLines = true;
    return Command;
}

} // namespace

void AddFlashCommands(CLI::App& Root, TCliCommand& Chosen)
{
    auto* Group = AddGroup(Root, "flash", "A programmer for 25-series SPI NOR flash");
    const auto O = std::make_shared<TFlashOptions>();

    AddCommand(*Group, "id", "Reads the JEDEC ID, and names the part and its size when it is a known one.", Chosen,
        InCircuit({"flash id", TDevice::SpiFlash, false, {}, [](TCliRun& Run) { Id(Run); }}));

    auto* ReadCommand = AddCommand(*Group, "read",
        "Reads the whole chip, or LENGTH bytes from OFFSET, into OUT.\n"
        "A FIFO or device is written as the bytes come; a file is put in place when all were read.",
        Chosen,
        InCircuit({"flash read", TDevice::SpiFlash, false,
            [O](TCliRun&) { O->Output = std::make_unique<TOutputFile>(O->Out, StopSignalled); },
            [O](TCliRun& Run) { Read(Run, *O); }}));
    ReadCommand->add_option("OUT", O->Out, "the file to write")->required();
    AddOffset(*ReadCommand, *O, "where to start (default 0)");
    AddNumber(*ReadCommand, "--length", O->Length, 1, AddressSpace, "how many bytes (default: to the chip's end)");

    auto* EraseCommand = AddCommand(*Group, "erase", "Erases the whole chip, or the 4 KiB sector that holds ADDR.",
        Chosen, InCircuit({"flash erase", TDevice::SpiFlash, true, {}, [O](TCliRun& Run) { Erase(Run, *O); }}));
    AddNumber(*EraseCommand, "--sector", O->Sector, 0, AddressSpace - 1, "an address in the sector to erase");
    AddTimeout(*EraseCommand, *O);

    auto* WriteCommand = AddCommand(*Group, "write",
        "Programs FILE at OFFSET, then reads it back and compares.\n"
        "Only the sectors the file touches are erased, and what else they held is kept; pages of\n"
        "256 bytes are programmed one by one, waiting for each. The file must fit the chip from\n"
        "OFFSET. A difference is reported with its address and exit code 1.",
        Chosen,
        InCircuit({"flash write", TDevice::SpiFlash, true, [O](TCliRun&) { ReadData(*O, "write"); },
            [O](TCliRun& Run) { Write(Run, *O); }}));
    WriteCommand->add_option("FILE", O->In, "the bytes to program")->required();
    AddOffset(*WriteCommand, *O, "where they go (default 0)");
    WriteCommand->add_flag("--no-verify", O->NoVerify, "do not read back and compare");
    AddTimeout(*WriteCommand, *O);

    auto* VerifyCommand = AddCommand(*Group, "verify",
        "Compares the chip from OFFSET with FILE; the first difference is named, with exit code 1.", Chosen,
        InCircuit({"flash verify", TDevice::SpiFlash, false, [O](TCliRun&) { ReadData(*O, "compare"); },
            [O](TCliRun& Run) { VerifyFile(Run, *O); }}));
    VerifyCommand->add_option("FILE", O->In, "the bytes to compare with")->required();
    AddOffset(*VerifyCommand, *O, "where they are (default 0)");
}
