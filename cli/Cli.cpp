#include "Cli.h"

#include "CliRun.h"

#include "port/ParallelPortFunctions.h"
#include "port/Session.h"
#include "port/SystemPorts.h"
#include "sim/BenchCrystals.h"
#include "sim/SimulatedBench.h"
#include "sim/VcdWriter.h"
#include "sim/WavFileSink.h"

#include <QString>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <optional>
#include <ostream>

namespace {

using TDevice = TSimulatedBench::TDevice;

const char* const Usage = R"(Usage: korvane-cli [options] COMMAND ...
Drives SPI-style devices by bit-banging the parallel port, without a window.
"korvane-cli GROUP --help" or "korvane-cli GROUP ACTION --help" explains a
group of commands (spi, lcd, decoder, flash) or one command.

Commands:
)";

const char* const OptionsHelp = R"(
Options:
  --port PORT         sim (the simulated bench, default), parportN, /dev/parportN, 0xADDR
  --flash-image FILE  bench only: the bench's flash holds FILE, loaded at start and
                      written back when the command succeeds
  --access-time NS    bench only: bench time each port access takes (default 1000);
                      0 runs the bench at the wall clock's pace
  --trace FILE        bench only: every line change to FILE (VCD)
  --sound-file FILE   bench only: what the decoder plays to FILE (16-bit stereo WAV)
  --bench-log         bench only: say on stderr, as it happens, what a real chip would
                      reject or lose (bytes cut short, FIFO overflow, running dry, ...)
  --bench-crystal MHZ bench only: the decoder board's crystal, 12.288 or 24.576 (default
                      24.576); decoder init --crystal should say the same
  --port-reads MODE   cached (default): pin operations take the data register from the
                      last write, half the accesses; read-back: they read the port first,
                      for a port other software writes too
  --timeout MS        how long the flash may stay busy (default 200000), or the
                      decoder may hold DREQ low while playing (default: no limit)
  --json              one JSON object per command instead of plain text
  --help              this text

Numbers are decimal or 0x hexadecimal. Exit codes: 0 done, 1 the device disagreed
(a verify or a timeout), 2 usage or an unreadable file, 3 the port could not be
opened, 130 stopped by Ctrl+C (the decoder is still reset as "Stop" does).
)";

const std::vector<TCliCommand>* const Groups[] = {&SpiCommands, &LcdCommands, &DecoderCommands, &FlashCommands};

std::string Summary(const char* Help)
{
    const std::string Text = Help;
    return Text.substr(0, Text.find('\n'));
}

std::string Called(const TCliCommand& Command)
{
    return std::string(Command.Group) + " " + Command.Action + (*Command.Synopsis ? " " : "") + Command.Synopsis;
}

void PrintHelp(std::ostream& Out)
{
    Out << Usage;
    for (const auto* Group : Groups)
        for (const TCliCommand& Command : *Group)
            Out << "  " << Called(Command) << "\n      " << Summary(Command.Help) << '\n';
    Out << OptionsHelp;
}

// The commands a word names: a group, or one action of it.
std::vector<const TCliCommand*> Named(const std::vector<std::string>& Words)
{
    std::vector<const TCliCommand*> Found;
    for (const auto* Group : Groups)
        for (const TCliCommand& Command : *Group)
            if (Words[0] == Command.Group && (Words.size() < 2 || Words[1] == Command.Action))
                Found.push_back(&Command);
    return Found;
}

void PrintCommandHelp(std::ostream& Out, const std::vector<const TCliCommand*>& Commands)
{
    for (const TCliCommand* Command : Commands)
        Out << "korvane-cli [options] " << Called(*Command) << "\n" << Command->Help << "\n\n";
    Out << "The options every command takes: korvane-cli --help\n";
}

const TCliCommand& FindCommand(const std::vector<std::string>& Words)
{
    const auto InGroup = Named({Words[0]});
    if (InGroup.empty())
        throw TUsageError("unknown command '" + Words[0] + "' (see --help)");
    std::string Actions;
    for (const TCliCommand* Command : InGroup) {
        if (Words.size() > 1 && Words[1] == Command->Action) {
            const size_t Count = Words.size() - 2;
            if (Count < Command->MinArguments || Count > Command->MaxArguments)
                throw TUsageError("usage: korvane-cli [options] " + Called(*Command));
            return *Command;
        }
        Actions += (Actions.empty() ? "" : ", ") + std::string(Command->Action);
    }
    throw TUsageError(
        "unknown " + Words[0] + " command '" + (Words.size() > 1 ? Words[1] : std::string()) + "' (" + Actions + ")");
}

class TPortRefused : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The bench and what hangs on it, or a real port; the session over it; and
// the files the bench writes while the command runs.
struct TRig {
    TRig() = default;
    TRig(const TRig&) = delete;
    TRig& operator=(const TRig&) = delete;
    ~TRig()
    {
        if (!Sim)
            return;
        Sim->Bench.AttachTraceSink(nullptr);
        Sim->Log.SetListener(nullptr);
        if (SoundFile)
            Sim->Decoder.DetachSink(&*SoundFile);
    }

    TSimulatedBench* Sim = nullptr;
    std::unique_ptr<TSession> Session;
    std::optional<TVcdFile> Trace;
    std::optional<TWavFileSink> SoundFile;
};

void OpenBench(const TCliRequest& Request, TRig& Rig, TSimulatedBench& Sim, TDevice Device)
{
    Rig.Sim = &Sim;
    Sim.Pin(Device);
    const uint64_t AccessTimeNs = Request.Number("--access-time", TBench::DefaultAccessTimeNs);
    Sim.Bench.SetAccessTimeNs(AccessTimeNs);
    // Unpaced, the bench runs as fast as the host and counts bench time by
    // its accesses; at 0 ns an access it follows the wall clock instead,
    // else a busy chip would never finish.
    Sim.Bench.SetPaced(AccessTimeNs == 0);
    Rig.Session = std::make_unique<TSession>(Sim.Bench, Sim.Bench.Clock());
    if (Request.Has("--bench-crystal")) {
        const std::string Mhz = Request.Text("--bench-crystal");
        const auto Crystal
            = std::ranges::find_if(BenchCrystals, [&Mhz](const TBenchCrystal& C) { return C.Mhz == Mhz; });
        if (Crystal == BenchCrystals.end())
            throw TUsageError("--bench-crystal is 12.288 or 24.576 (MHz), not '" + Mhz + "'");
        Sim.Decoder.SetCrystalHz(Crystal->Hz);
    }
    if (Request.Has("--flash-image") && std::filesystem::exists(Request.Text("--flash-image"))) {
        const std::vector<uint8_t> Image = ReadInputFile(Request.Text("--flash-image"));
        if (!Sim.Flash.LoadImage(Image.data(), Image.size()))
            throw TUsageError(Request.Text("--flash-image") + " is larger than the bench's flash (1 MiB)");
    }
    if (Request.Has("--trace")) {
        Rig.Trace.emplace(Request.Text("--trace"));
        if (!Rig.Trace->IsOpen())
            throw TUsageError("cannot write the trace file " + Request.Text("--trace"));
        Sim.Bench.AttachTraceSink(&*Rig.Trace);
    }
    if (Request.Has("--sound-file")) {
        Rig.SoundFile.emplace(QString::fromLocal8Bit(Request.Text("--sound-file")));
        if (!Rig.SoundFile->IsOpen())
            throw TUsageError("cannot write the sound file " + Request.Text("--sound-file") + ": "
                + Rig.SoundFile->ErrorText().toStdString());
        Sim.Decoder.AttachSink(&*Rig.SoundFile);
    }
}

void OpenSystemPort(const TCliRequest& Request, TRig& Rig, const std::string& Port)
{
    for (const char* BenchOnly :
        {"--flash-image", "--access-time", "--trace", "--sound-file", "--bench-log", "--bench-crystal"})
        if (Request.Has(BenchOnly))
            throw TUsageError(std::string(BenchOnly) + " works on the simulated bench; use it with --port sim");
    std::string Problem;
    auto Backend = CreateSystemPortBackend(Port, Problem);
    if (!Backend)
        throw TUsageError(Problem);
    Rig.Session = std::make_unique<TSession>(std::move(Backend));
    if (!OpenPortAccess(*Rig.Session)) {
        const std::string& Why = Rig.Session->Port().OpenFailure();
        throw TPortRefused("the port " + Port + " could not be opened" + (Why.empty() ? "" : ": " + Why));
    }
}

// The bench's flash back to its file and the trace and sound completed, once
// all went well.
void CloseRig(const TCliRequest& Request, TRig& Rig)
{
    if (!Rig.Sim)
        return;
    if (Rig.Trace) {
        Rig.Sim->Bench.AttachTraceSink(nullptr);
        if (!Rig.Trace->Finish())
            throw std::runtime_error("the trace file " + Request.Text("--trace") + " could not be written completely");
    }
    if (Rig.SoundFile) {
        Rig.Sim->Decoder.DetachSink(&*Rig.SoundFile);
        if (!Rig.SoundFile->Finish())
            throw std::runtime_error("the sound file " + Request.Text("--sound-file")
                + " could not be written: " + Rig.SoundFile->ErrorText().toStdString());
        Rig.SoundFile.reset();
    }
    if (Request.Has("--flash-image"))
        WriteOutputFile(Request.Text("--flash-image"), Rig.Sim->Flash.Memory());
}

int Run(TSimulatedBench* GivenBench, const std::vector<std::string>& Arguments, std::ostream& Out, std::ostream& Err)
{
    try {
        const TCliRequest Request = ParseCliRequest(Arguments);
        if (Request.Words.empty()) {
            PrintHelp(Out);
            return Request.Has("--help") ? ExitDone : ExitUsage;
        }
        if (Request.Has("--help")) {
            const auto Commands = Named(Request.Words);
            if (Commands.empty() || Request.Words.size() > 2)
                throw TUsageError("no command '" + Request.Words[0]
                    + (Request.Words.size() > 1 ? " " + Request.Words[1] : "") + "' to explain (see --help)");
            PrintCommandHelp(Out, Commands);
            return ExitDone;
        }
        const TCliCommand& Command = FindCommand(Request.Words);

        std::optional<TSimulatedBench> OwnBench;
        TRig Rig;
        if (Command.Device != TDevice::None) {
            const std::string Port = Request.Text("--port", "sim");
            if (Port == "sim") {
                OpenBench(Request, Rig, GivenBench ? *GivenBench : OwnBench.emplace(), Command.Device);
                if (Request.Has("--bench-log"))
                    Rig.Sim->Log.SetListener(
                        [&Err](const TBenchLogEntry& Entry) { Err << "bench: " << BenchLogLine(Entry) << '\n'; });
            } else if (GivenBench)
                throw TUsageError("this run is on the simulated bench; --port " + Port + " is refused");
            else
                OpenSystemPort(Request, Rig, Port);
            const auto Reads = PortReadsNamed(Request.Text("--port-reads", "cached"));
            if (!Reads)
                throw TUsageError("--port-reads is read-back or cached, not '" + Request.Text("--port-reads") + "'");
            Rig.Session->SetPortReads(*Reads);
            // Lines at rest, as "Init Port" leaves them: chip enable and reset
            // high, clock low.
            PortOut(Rig.Session->Port(), DataPort, uint8_t(1u << PinChipEnable | 1u << PinReset));
        }
        TCliRun Run(Request, Rig.Session.get(), Rig.Sim, Out, Err);
        const uint64_t Start = Rig.Sim ? Rig.Sim->Bench.NowNs() : 0;
        Command.Run(Run, std::vector<std::string>(Request.Words.begin() + 2, Request.Words.end()));
        CloseRig(Request, Rig);
        Run.Finish(std::string(Command.Group) + " " + Command.Action,
            Rig.Sim ? int64_t((Rig.Sim->Bench.NowNs() - Start) / 1000000) : -1);
        return Run.Interrupted ? ExitStoppedBySignal : ExitDone;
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

} // namespace

int RunCli(const std::vector<std::string>& Arguments, std::ostream& Out, std::ostream& Err)
{
    return Run(nullptr, Arguments, Out, Err);
}

int RunCliOnBench(TSimulatedBench& Sim, const std::vector<std::string>& Arguments, std::ostream& Out, std::ostream& Err)
{
    return Run(&Sim, Arguments, Out, Err);
}
