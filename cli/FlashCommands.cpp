// korvane-cli flash: a 25-series SPI NOR flash programmer.
#include "CliRun.h"

#include "spi/FlashProgrammer.h"

#include <cstdio>

namespace {

using TDevice = TSimulatedBench::TDevice;

constexpr uint32_t DefaultTimeoutMs = 200'000; // a large chip's whole erase

std::string Hex(uint64_t Value, int Digits)
{
    char Text[24];
    std::snprintf(Text, sizeof Text, "%0*llX", Digits, static_cast<unsigned long long>(Value));
    return Text;
}

// The chip's size from its ID; an ID the table does not know has none.
uint32_t ChipSize(TCliRun& Run)
{
    const auto Id = FlashReadId(Run.Session());
    if (const TFlashPart* Part = FindFlashPart(Id))
        return Part->Size;
    throw TDeviceDisagreed(
        "unknown flash ID " + Hex(Id[0], 2) + " " + Hex(Id[1], 2) + " " + Hex(Id[2], 2) + ": its size is not known");
}

void Id(TCliRun& Run)
{
    const auto Id = FlashReadId(Run.Session());
    const std::string Text = Hex(Id[0], 2) + " " + Hex(Id[1], 2) + " " + Hex(Id[2], 2);
    Run.Field("id", Hex(Id[0], 2) + Hex(Id[1], 2) + Hex(Id[2], 2));
    if (const TFlashPart* Part = FindFlashPart(Id)) {
        Run.Line(Text + "  " + Part->Name + ", " + std::to_string(Part->Size / 1024) + " KiB");
        Run.Field("part", Part->Name);
        Run.Field("size", Part->Size);
    } else {
        Run.Line(Text + "  unknown part");
    }
}

void Read(TCliRun& Run, const std::string& OutPath)
{
    const auto Offset = static_cast<uint32_t>(Run.Request.Number("--offset", 0));
    const uint64_t Length = Run.Request.Has("--length") ? Run.Request.Number("--length", 0) : ChipSize(Run) - Offset;
    const std::vector<uint8_t> Bytes = FlashRead(Run.Session(), Offset, static_cast<uint32_t>(Length),
        [&Run](uint32_t Done, uint32_t Total) { Run.Progress("reading", Done, Total); });
    WriteOutputFile(OutPath, Bytes);
    Run.Line("read " + std::to_string(Length) + " bytes from 0x" + Hex(Offset, 6) + " to " + OutPath);
    Run.Field("offset", Offset);
    Run.Field("length", Length);
}

void Erase(TCliRun& Run)
{
    const auto TimeoutMs = static_cast<uint32_t>(Run.Request.Number("--timeout", DefaultTimeoutMs));
    if (Run.Request.Has("--sector")) {
        const auto Sector = static_cast<uint32_t>(Run.Request.Number("--sector", 0));
        FlashEraseSector(Run.Session(), Sector, TimeoutMs);
        Run.Line("erased the sector at 0x" + Hex(Sector / 4096 * 4096, 6));
        Run.Field("sector", Sector / 4096 * 4096);
    } else {
        FlashEraseChip(Run.Session(), TimeoutMs);
        Run.Line("erased the chip");
    }
}

// A verify that fails says where, and the run exits 1.
void Verify(TCliRun& Run, uint32_t Offset, const std::vector<uint8_t>& Data)
{
    const auto Difference = FlashVerify(
        Run.Session(), Offset, Data, [&Run](uint32_t Done, uint32_t Total) { Run.Progress("verifying", Done, Total); });
    if (Difference) {
        Run.Field("first_difference", *Difference);
        throw TDeviceDisagreed("verify failed: the first difference is at 0x" + Hex(*Difference, 6));
    }
    Run.Line("verified " + std::to_string(Data.size()) + " bytes at 0x" + Hex(Offset, 6));
}

void Write(TCliRun& Run, const std::string& InPath)
{
    const std::vector<uint8_t> Data = ReadInputFile(InPath);
    const auto Offset = static_cast<uint32_t>(Run.Request.Number("--offset", 0));
    const uint32_t Size = ChipSize(Run);
    if (uint64_t(Offset) + Data.size() > Size)
        throw TUsageError(InPath + " holds " + std::to_string(Data.size()) + " bytes, more than the chip's "
            + std::to_string(Size) + " from 0x" + Hex(Offset, 6));
    FlashWrite(Run.Session(), Offset, Data, static_cast<uint32_t>(Run.Request.Number("--timeout", DefaultTimeoutMs)),
        [&Run](uint32_t Done, uint32_t Total) { Run.Progress("writing", Done, Total); });
    Run.Line("wrote " + std::to_string(Data.size()) + " bytes at 0x" + Hex(Offset, 6));
    Run.Field("offset", Offset);
    Run.Field("length", Data.size());
    if (!Run.Request.Has("--no-verify"))
        Verify(Run, Offset, Data);
}

void VerifyFile(TCliRun& Run, const std::string& InPath)
{
    Verify(Run, static_cast<uint32_t>(Run.Request.Number("--offset", 0)), ReadInputFile(InPath));
}

} // namespace

const std::vector<TCliCommand> FlashCommands = {
    {"flash", "id", "", "Reads the JEDEC ID, and names the part and its size when it is a known one.", 0, 0,
        TDevice::SpiFlash, [](TCliRun& Run, const std::vector<std::string>&) { Id(Run); }},
    {"flash", "read", "OUT [--offset ADDR] [--length BYTES]",
        "Reads the whole chip, or BYTES from ADDR, into the file OUT.", 1, 1, TDevice::SpiFlash,
        [](TCliRun& Run, const std::vector<std::string>& Words) { Read(Run, Words[0]); }},
    {"flash", "erase", "[--sector ADDR]", "Erases the whole chip, or the 4 KiB sector that holds ADDR.", 0, 0,
        TDevice::SpiFlash, [](TCliRun& Run, const std::vector<std::string>&) { Erase(Run); }},
    {"flash", "write", "FILE [--offset ADDR] [--no-verify]",
        "Programs FILE at ADDR, then reads it back and compares.\n"
        "Only the sectors the file touches are erased, and what else they held is kept; pages of\n"
        "256 bytes are programmed one by one, waiting for each. A file larger than the chip is\n"
        "refused. A difference is reported with its address and exit code 1.",
        1, 1, TDevice::SpiFlash, [](TCliRun& Run, const std::vector<std::string>& Words) { Write(Run, Words[0]); }},
    {"flash", "verify", "FILE [--offset ADDR]",
        "Compares the chip from ADDR with FILE; the first difference is named, with exit code 1.", 1, 1,
        TDevice::SpiFlash, [](TCliRun& Run, const std::vector<std::string>& Words) { VerifyFile(Run, Words[0]); }},
};
