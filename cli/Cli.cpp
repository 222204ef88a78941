#include "Cli.h"

#include "CliRun.h"

#include "port/ParallelPortFunctions.h"
#include "port/Session.h"
#include "port/SystemPorts.h"
#include "sim/SimulatedBench.h"
#include "sim/VcdWriter.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <ostream>

namespace {

const char* const Help = R"(Usage: korvane-cli [options] COMMAND ...
Drives SPI-style devices by bit-banging the parallel port, without a window.

Commands:
  spi send ITEMS... [--data1..--data4 HEX] [--lsb-first] [--read16]
                                sends data items in one chip-enable frame, as "Send Data
                                List" does: a hex byte, V1..V4 (the --dataN values), or
                                R and a hex count of words to read; prints what is read
  spi run FILE.cms NAME...      sends named commands of a command-set file
  spi list FILE.cms             lists a command-set file's commands
  spi lines CLK DATA CE RES DC  sets the lines (0 or 1) as "Init Port" does
  flash id                      the JEDEC ID, with the part's name and size when known
  flash read OUT [--offset A] [--length N]
                                reads the chip (or N bytes from A) into OUT
  flash erase [--sector A]      erases the chip, or the 4 KiB sector holding A
  flash write FILE [--offset A] [--no-verify]
                                programs FILE at A (erasing only what it must), then
                                reads it back and compares
  flash verify FILE [--offset A]
                                compares the chip with FILE; names the first difference

Options:
  --port PORT         sim (the simulated bench, default), parportN, /dev/parportN, 0xADDR
  --flash-image FILE  bench only: the bench's flash holds FILE, loaded at start and
                      written back when the command succeeds
  --access-time NS    bench only: bench time each port access takes (default 1000)
  --trace FILE        bench only: every line change to FILE (VCD)
  --timeout MS        how long the flash may stay busy (default 200000)
  --json              one JSON object per command instead of plain text
  --help              this text

Numbers are decimal or 0x hexadecimal. Exit codes: 0 done, 1 the device disagreed
(a verify or a timeout), 2 usage or an unreadable file, 3 the port could not be opened.
)";

class TPortRefused : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The bench and what hangs on it, or a real port; and the session over it.
struct TRig {
    std::unique_ptr<TSimulatedBench> Sim;
    std::unique_ptr<TSession> Session;
    std::optional<TVcdFile> Trace;
};

void OpenRig(const TCliRequest& Request, TRig& Rig)
{
    const std::string Port = Request.Text("--port", "sim");
    if (Port == "sim") {
        Rig.Sim = std::make_unique<TSimulatedBench>();
        Rig.Sim->Pin(TSimulatedBench::TDevice::SpiFlash);
        const uint64_t AccessTimeNs = Request.Number("--access-time", TBench::DefaultAccessTimeNs);
        Rig.Sim->Bench.SetAccessTimeNs(AccessTimeNs);
        // Unpaced, the bench runs as fast as the host and counts bench time by
        // its accesses; at 0 ns an access it follows the wall clock instead,
        // else a busy chip would never finish.
        Rig.Sim->Bench.SetPaced(AccessTimeNs == 0);
        Rig.Session = std::make_unique<TSession>(Rig.Sim->Bench, Rig.Sim->Bench.Clock());
        if (Request.Has("--flash-image") && std::filesystem::exists(Request.Text("--flash-image"))) {
            const std::vector<uint8_t> Image = ReadInputFile(Request.Text("--flash-image"));
            if (!Rig.Sim->Flash.LoadImage(Image.data(), Image.size()))
                throw TUsageError(Request.Text("--flash-image") + " is larger than the bench's flash (1 MiB)");
        }
        if (Request.Has("--trace")) {
            Rig.Trace.emplace(Request.Text("--trace"));
            if (!Rig.Trace->IsOpen())
                throw TUsageError("cannot write the trace file " + Request.Text("--trace"));
            Rig.Sim->Bench.AttachTraceSink(&*Rig.Trace);
        }
    } else {
        for (const char* BenchOnly : {"--flash-image", "--access-time", "--trace"})
            if (Request.Has(BenchOnly))
                throw TUsageError(std::string(BenchOnly) + " works on the simulated bench; use it with --port sim");
        std::string Problem;
        auto Backend = CreateSystemPortBackend(Port, Problem);
        if (!Backend)
            throw TUsageError(Problem);
        Rig.Session = std::make_unique<TSession>(std::move(Backend));
        if (!OpenPortAccess(*Rig.Session))
            throw TPortRefused("the port " + Port + " could not be opened");
    }
    // Lines at rest, as "Init Port" leaves them for a flash: chip enable and
    // reset high, clock low.
    PortOut(Rig.Session->Port(), DataPort, uint8_t(1u << PinChipEnable | 1u << PinReset));
}

// The bench's flash back to its file and the trace completed, once all went well.
void CloseRig(const TCliRequest& Request, TRig& Rig)
{
    if (!Rig.Sim)
        return;
    if (Rig.Trace) {
        Rig.Sim->Bench.AttachTraceSink(nullptr);
        if (!Rig.Trace->Finish())
            throw std::runtime_error("the trace file " + Request.Text("--trace") + " could not be written completely");
    }
    if (Request.Has("--flash-image"))
        WriteOutputFile(Request.Text("--flash-image"), Rig.Sim->Flash.Memory());
}

} // namespace

int RunCli(const std::vector<std::string>& Arguments, std::ostream& Out, std::ostream& Err)
{
    try {
        const TCliRequest Request = ParseCliRequest(Arguments);
        if (Request.Has("--help") || Request.Words.empty()) {
            Out << Help;
            return Request.Words.empty() && !Request.Has("--help") ? ExitUsage : ExitDone;
        }
        const std::string Group = Request.Words[0];
        if (Group != "flash" && Group != "spi")
            throw TUsageError("unknown command '" + Group + "' (see --help)");
        TRig Rig;
        OpenRig(Request, Rig);
        TCliRun Run(Request, *Rig.Session, Out, Err);
        const uint64_t Start = Rig.Sim ? Rig.Sim->Bench.NowNs() : 0;
        if (Group == "flash")
            RunFlashCommand(Run);
        else
            RunSpiCommand(Run);
        CloseRig(Request, Rig);
        Run.Finish(Group + " " + (Request.Words.size() > 1 ? Request.Words[1] : std::string()),
            Rig.Sim ? int64_t((Rig.Sim->Bench.NowNs() - Start) / 1000000) : -1);
        return ExitDone;
    } catch (const std::exception& Error) {
        // Anything else the device or the files raise (a verify, a timeout,
        // an output that cannot be written) ends the run as a disagreement.
        Err << "korvane-cli: " << Error.what() << '\n';
        if (dynamic_cast<const TUsageError*>(&Error))
            return ExitUsage;
        if (dynamic_cast<const TPortRefused*>(&Error))
            return ExitPortRefused;
        return ExitDeviceDisagreed;
    }
}
