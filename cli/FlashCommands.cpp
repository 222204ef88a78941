// korvane-cli flash: a programmer for 25-series SPI NOR flash.
#include "CliCommands.h"
#include "CliNumbers.h"
#include "FlashWork.h"

#include "files/OutputFile.h"
#include "port/StopSignals.h"

#include <memory>

namespace {

using TDevice = TSimulatedBench::TDevice;

// An offset stops one below this while a length may reach it: --offset takes 0 to 4294967295 and
// --length 1 to 4294967296.
constexpr uint64_t AddressSpace = uint64_t(1) << 32;

// The bounds here know nothing of the chip: an offset past its end gets through the parser and is
// refused by CheckInside, once the chip's size is known.
void AddOffset(CLI::App& Command, TFlashOptions& O, const char* Help)
{
    AddNumber(Command, "--offset", O.Offset, 0, AddressSpace - 1, Help, TNumberKind::Address);
}

void AddTimeout(CLI::App& Command, TFlashOptions& O)
{
    // Zero is refused, and the upper bound is the largest value TFlashOptions::Timeout can return:
    // it casts to 32 bits, so a larger one would wrap.
    AddNumber(Command, "--timeout", O.TimeoutMs, 1, UINT32_MAX, "how long the flash may stay busy (default 200000)")
        ->type_name("MS");
}

// A 1.8 V part is changed only once the user says the adapter drives 1.8 V.
void AddVoltageChecked(CLI::App& Command, TFlashOptions& O)
{
    Command.add_flag("--voltage-checked", O.VoltageChecked,
        "the adapter drives the chip's supply (1.8 V parts are changed only with it)");
}

// Shared by erase and write, the two commands that print a plan. protect and restore have no dry
// run and add the voltage and timeout options by themselves.
void AddChanging(CLI::App& Command, TFlashOptions& O)
{
    Command.add_flag("--dry-run", O.DryRun, "print the plan (erases by size, pages, bytes to read) and change nothing");
    Command.add_flag("--keep-protection", O.KeepProtection,
        "refuse (exit 1) where the area is protected, instead of clearing the protection for the run");
    AddVoltageChecked(Command, O);
    AddTimeout(Command, O);
}

// A programmer's clip may sit on a running board: every flash command lets go
// of the bus when it ends.
TCliCommand InCircuit(TCliCommand Command)
{
    Command.ReleasesLines = true;
    return Command;
}

// DryRun takes the option's address, not its value, because the command line is not parsed yet.
// The address holds while the options live, and the command's lambdas keep them alive through
// their shared pointer.
TCliCommand Planning(TCliCommand Command, const TFlashOptions& O)
{
    Command.DryRun = &O.DryRun;
    return InCircuit(std::move(Command));
}

} // namespace

// Nothing runs here: a command is described with a first lambda that prepares and a second that
// does the work. Rig is captured by reference and must outlive them. The true before the lambdas
// marks the commands that change the chip.
void AddFlashCommands(CLI::App& Root, TCliCommand& Chosen, const TRigOptions& Rig)
{
    auto* Group = AddGroup(Root, "flash", "A programmer for 25-series SPI NOR flash");
    // One options object serves the whole group. FILE of write and verify and RECOVERY of restore
    // all land in O->In, which works because one command is chosen for a run.
    const auto O = std::make_shared<TFlashOptions>();

    AddCommand(*Group, "id", "Reads the JEDEC ID and the SFDP, and names the part, its size and how it was known.",
        Chosen, InCircuit({"flash id", TDevice::SpiFlash, false, {}, [&Rig](TCliRun& Run) { FlashId(Run, Rig); }}));

    // The list comes from the table alone, so no device is asked for, and without InCircuit, as
    // there are no lines to let go.
    AddCommand(*Group, "parts", "Lists the parts the programmer knows by their ID.", Chosen,
        {"flash parts", TDevice::None, false, {}, [](TCliRun& Run) { FlashParts(Run); }});

    AddCommand(*Group, "status", "Prints the status registers bit by bit and what their block protection protects.",
        Chosen,
        InCircuit({"flash status", TDevice::SpiFlash, false, {}, [&Rig](TCliRun& Run) { FlashStatus(Run, Rig); }}));

    // The first lambda must have run before the second: it fills ProtectRangeParsed, which
    // FlashProtect reads without a test when --range was given.
    auto* ProtectCommand = AddCommand(*Group, "protect",
        "Sets the block protection: --none, --all or --range START,LENGTH.\n"
        "Only ranges the part's bits can express are taken; another is refused with the nearest ones named.",
        Chosen,
        InCircuit({"flash protect", TDevice::SpiFlash, true, [O](TCliRun&) { CheckProtectOptions(*O); },
            [O, &Rig](TCliRun& Run) { FlashProtect(Run, *O, Rig); }}));
    ProtectCommand->add_flag("--none", O->ProtectNone, "protect nothing");
    ProtectCommand->add_flag("--all", O->ProtectAll, "protect the whole chip");
    ProtectCommand->add_option("--range", O->ProtectRange, "protect LENGTH bytes from START")
        ->type_name("START,LENGTH");
    AddVoltageChecked(*ProtectCommand, *O);
    AddTimeout(*ProtectCommand, *O);

    auto* ReadCommand = AddCommand(*Group, "read",
        "Reads the whole chip, or LENGTH bytes from OFFSET, into OUT.\n"
        "A FIFO or device is written as the bytes come; a file is put in place when all were read.",
        Chosen,
        InCircuit({"flash read", TDevice::SpiFlash, false,
            [O](TCliRun& Run) {
                Run.OutputTo(O->Out, "OUT");
                O->Output = std::make_unique<TOutputFile>(O->Out, StopSignalled);
            },
            [O, &Rig](TCliRun& Run) { FlashRead(Run, *O, Rig); }}));
    ReadCommand->add_option("OUT", O->Out, "the file to write")->required();
    AddOffset(*ReadCommand, *O, "where to start (default 0)");
    // Left unset, the length is worked out in FlashRead from the chip's size: on a 16 MiB chip
    // with --offset 0x100000 it becomes 16777216 - 1048576 = 15728640.
    AddNumber(*ReadCommand, "--length", O->Length, 1, AddressSpace, "how many bytes (default: to the chip's end)",
        TNumberKind::Address);

    auto* EraseCommand = AddCommand(*Group, "erase",
        "Erases the whole chip, or the smallest block that holds ADDR (4 KiB on most parts).", Chosen,
        Planning(
            {"flash erase", TDevice::SpiFlash, true, {}, [O, &Rig](TCliRun& Run) { FlashErase(Run, *O, Rig); }}, *O));
    // The address need not be aligned: FlashErase plans for the one byte at it. Left unset, the
    // plan covers the whole chip.
    AddNumber(*EraseCommand, "--sector", O->Sector, 0, AddressSpace - 1, "an address in the block to erase",
        TNumberKind::Address);
    AddChanging(*EraseCommand, *O);

    auto* WriteCommand = AddCommand(*Group, "write",
        "Programs FILE at OFFSET, then reads it back and compares.\n"
        "It reads the blocks FILE touches first and plans: only blocks holding a bit that must\n"
        "rise are erased (the largest the file replaces whole, smaller ones at its edges), and what\n"
        "else they held is programmed back; pages already right are skipped. Before the first\n"
        "erase, what the erased blocks hold is saved to FILE.recovery (or --backup), which\n"
        "flash restore puts back if the write is cut short; a write that succeeds removes it.\n"
        "A protected area is unprotected for the run and protected again at its end.\n"
        "A difference is reported with its address and exit code 1.",
        Chosen,
        Planning({"flash write", TDevice::SpiFlash, true,
                     [O, &Rig](TCliRun& Run) {
                         // The data comes first: an empty FILE is refused before a recovery path
                         // is chosen or its folder made.
                         ReadFlashData(Run, *O, "write");
                         PrepareRecovery(Run, *O, Rig);
                     },
                     [O, &Rig](TCliRun& Run) { FlashWrite(Run, *O, Rig); }},
            *O));
    WriteCommand->add_option("FILE", O->In, "the bytes to program")->required();
    AddOffset(*WriteCommand, *O, "where they go (default 0)");
    WriteCommand->add_flag("--no-verify", O->NoVerify, "do not read back and compare");
    WriteCommand->add_option("--backup", O->Backup, "keep what the erased blocks held in FILE, and keep FILE")
        ->type_name("FILE");
    AddChanging(*WriteCommand, *O);

    auto* VerifyCommand = AddCommand(*Group, "verify",
        "Compares the chip from OFFSET with FILE; the first difference is named, with exit code 1.", Chosen,
        InCircuit({"flash verify", TDevice::SpiFlash, false, [O](TCliRun& Run) { ReadFlashData(Run, *O, "compare"); },
            [O, &Rig](TCliRun& Run) { FlashVerify(Run, *O, Rig); }}));
    VerifyCommand->add_option("FILE", O->In, "the bytes to compare with")->required();
    AddOffset(*VerifyCommand, *O, "where they are (default 0)");

    // There is no --offset, as each block's address comes from the file, and no --keep-protection:
    // FlashRestore passes false for it.
    auto* RestoreCommand = AddCommand(*Group, "restore",
        "Puts back what a cut-short write had erased, from its RECOVERY file.\n"
        "The file's chip ID and size must be the chip's; each block is written and verified.",
        Chosen,
        InCircuit({"flash restore", TDevice::SpiFlash, true, [O](TCliRun& Run) { ReadRecovery(Run, *O); },
            [O, &Rig](TCliRun& Run) { FlashRestore(Run, *O, Rig); }}));
    RestoreCommand->add_option("RECOVERY", O->In, "the recovery file a write left")->required();
    AddVoltageChecked(*RestoreCommand, *O);
    AddTimeout(*RestoreCommand, *O);
}
