#include "CliRig.h"

#include "CliNumbers.h"

#include "adapters/Ports.h"
#include "port/ParallelPortFunctions.h"
#include "port/StopSignals.h"
#include "sim/BenchCrystals.h"

#include "LcdGlass.h"

#include <algorithm>

namespace {
using TDevice = TSimulatedBench::TDevice;

// "gpio0=0,gpio1=1": each pin at most once, 0 or 1; a pin not named is low,
// as a board without its pull-up.
TVs10xxStraps ParseStraps(const std::string& Text)
{
    const auto Refuse
        = [&Text](const std::string& Why) { return TUsageError("--bench-straps " + Why + ", not '" + Text + "'"); };
    TVs10xxStraps Straps;
    bool Named[2] = {false, false};
    size_t At = 0;
    do {
        const size_t End = std::min(Text.find(',', At), Text.size());
        const std::string Pair = Text.substr(At, End - At);
        if (Pair.size() != 7 || Pair.compare(0, 4, "gpio") != 0 || (Pair[4] != '0' && Pair[4] != '1') || Pair[5] != '='
            || (Pair[6] != '0' && Pair[6] != '1'))
            throw Refuse("sets gpio0 and gpio1 to 0 or 1 (as gpio0=0,gpio1=1)");
        const int Pin = Pair[4] - '0';
        if (Named[Pin])
            throw Refuse("names each pin once");
        Named[Pin] = true;
        (Pin == 0 ? Straps.Gpio0High : Straps.Gpio1High) = Pair[6] == '1';
        At = End + 1;
    } while (At <= Text.size());
    return Straps;
}
} // namespace

std::vector<CLI::Option*> TRigOptions::BenchOnly() const
{
    return {FlashImageOption, TraceOption, SoundFileOption, AccessTimeOption, BenchLogOption, BenchCrystalOption,
        BenchStrapsOption, FlashProtectedOption, LcdImageOption, BenchStateOption};
}

// The part also sets the size the flash image is opened with, so the files and the bench must both
// ask here.
const TFlashPart& TRigOptions::BenchFlashPart() const
{
    const TFlashPart* Part = FlashChip.empty() ? nullptr : FlashPartNamed(FlashChip);
    return Part ? *Part : DefaultFlashPart();
}

void TRigOptions::AddTo(CLI::App& App)
{
    PortOption = App.add_option("--port", Port,
                        "sim (the simulated bench, default), parportN, /dev/parportN, 0xADDR, ftdi[:SERIAL], "
                        "ftdi:VID:PID[:A-D], ch341a[:BUS:ADDRESS], gpiochipN[:SCL=11,SI=10,...]; "
                        "korvane-cli ports lists what is plugged")
                     ->type_name("PORT");
    PortReadsOption = App.add_option("--port-reads", PortReads,
                             "cached (default): pin operations take the data register from the last write, half "
                             "the accesses; read-back: they read the port first, for a port other software writes")
                          ->check(CLI::IsMember({"cached", "read-back"}))
                          ->type_name("MODE");
    App.add_flag("--json", Json, "one JSON object per command instead of plain text");
    FlashImageOption = App.add_option("--flash-image", FlashImage,
                              "the bench's flash holds FILE (exactly its 1 MiB, or a new file): loaded at start, "
                              "locked for the run, written back when a command that changes the chip succeeds")
                           ->type_name("FILE");
    TraceOption
        = App.add_option("--trace", Trace, "every line change to FILE (VCD; a sigrok session if it ends in .sr)")
              ->type_name("FILE");
    SoundFileOption = App.add_option("--sound-file", SoundFile, "what the decoder plays to FILE (16-bit stereo WAV)")
                          ->type_name("FILE");
    AccessTimeOption = AddNumber(App, "--access-time", AccessTimeNs, 0, 1'000'000'000,
        "bench time each port access takes (default 1000); 0 runs the bench at the wall clock's pace")
                           ->type_name("NS");
    BenchLogOption = App.add_flag("--bench-log", BenchLog,
        "say on stderr, as it happens, what a real chip would reject or lose (bytes cut short, FIFO overflow, "
        "running dry, ...)");
    BenchCrystalOption = App.add_option("--bench-crystal", BenchCrystal,
                                "the decoder board's crystal in MHz, 12.288 or 24.576 (default 24.576); decoder init "
                                "--crystal should say the same")
                             ->check(CLI::IsMember({"12.288", "24.576"}))
                             ->type_name("MHZ");
    BenchStrapsOption = App.add_option_function<std::string>(
                               "--bench-straps", [this](const std::string& Text) { BenchStraps = ParseStraps(Text); },
                               "the VS1003's or VS1053b's boot straps, read at each reset: gpio0=0|1,gpio1=0|1, a pin "
                               "not named 0 (a new bench has both at 0); gpio0=0,gpio1=1 boots the VS1053b into "
                               "real-time MIDI mode")
                            ->type_name("PINS");
    FlashChipOption = App.add_option_function<std::string>(
                             "--flash-chip",
                             [this](const std::string& Name) {
                                 if (!FlashPartNamed(Name))
                                     throw TUsageError("--flash-chip names no part the programmer knows: '" + Name
                                         + "' (korvane-cli flash parts lists them)");
                                 FlashChip = Name;
                             },
                             "the flash part, by name (W25Q64JV, any case) or ID (EF4017): on the bench, the part "
                             "its flash is; on a real chip, which of the parts sharing its ID it is")
                          ->type_name("NAME|ID");
    FlashProtectedOption = App.add_flag("--flash-protected", FlashProtected,
        "the bench's flash powers on with every block protected, as some parts ship");
    App.add_flag("--progress", Progress, "draw the progress line on stderr even when it is no terminal");
    LcdImageOption = App.add_option("--lcd-image", LcdImage,
                            "the LCD's or display's glass at the end of the run, as the bench window draws it, "
                            "to FILE (PNG)")
                         ->type_name("FILE");
    BenchStateOption = App.add_option("--bench-state", BenchState,
                              "the bench's line levels, LCD, decoders and displays kept in FILE between runs: loaded "
                              "at start, written back when the run succeeds, each device's part as the last run "
                              "that used it left it (the flash keeps its cells with --flash-image)")
                           ->type_name("FILE");
    for (CLI::Option* Option : BenchOnly())
        Option->group("Simulated bench");
}

void CheckOptionsApply(const TRigOptions& Options, const TCliCommand& Command)
{
    const auto Refuse = [](const CLI::Option* Option, const std::string& Why) {
        if (Option->count() > 0)
            throw TUsageError(Option->get_name() + " " + Why);
    };
    const bool Replay = Command.Replays != TDevice::None;
    if (Command.Device == TDevice::None) {
        const std::string Why = "does not apply: " + Command.Name + " uses no port";
        for (const CLI::Option* Option : Options.BenchOnly())
            if (!Replay || Option == Options.TraceOption || Option == Options.AccessTimeOption)
                Refuse(Option, Why);
        Refuse(Options.PortOption, Why);
        Refuse(Options.PortReadsOption, Why);
        if (!Replay)
            return;
    }
    if (Options.Port != "sim")
        for (const CLI::Option* Option : Options.BenchOnly())
            Refuse(Option, "works on the simulated bench; use it with --port sim");
    const TDevice Device = Replay ? Command.Replays : Command.Device;
    if (Device != TDevice::SpiFlash) {
        Refuse(Options.FlashImageOption,
            Replay ? "holds the bench's flash: use it with --device flash"
                   : "holds the bench's flash: use it with the flash and spi commands");
        for (const CLI::Option* Option : {Options.FlashChipOption, Options.FlashProtectedOption})
            Refuse(Option,
                Replay ? "is the bench's flash: use it with --device flash"
                       : "is the flash's: use it with the flash and spi commands");
    }
    if (Device != TDevice::Lcd && Device != TDevice::Display)
        Refuse(Options.LcdImageOption,
            Replay ? "draws the LCD or a display: use it with --device lcd or a display's"
                   : "draws the LCD or a display: use it with the lcd and display commands");
    if (Replay)
        Refuse(Options.BenchStateOption, "keeps the live bench: a replay starts from its capture");
    if (!TSimulatedBench::IsDecoder(Device))
        Refuse(Options.SoundFileOption,
            Replay ? "records the decoder: use it with --device decoder"
                   : "records the decoder: use it with the decoder commands");
    if (Device != TDevice::Decoder)
        Refuse(Options.BenchCrystalOption,
            !TSimulatedBench::IsDecoder(Device)
                ? (Replay ? "is the decoder board's: use it with --device decoder"
                          : "is the decoder board's: use it with the decoder commands")
                : "is the VS1001 board's; the VS1003 and VS1053b boards carry 12.288 MHz");
    if (Replay)
        Refuse(Options.BenchStrapsOption, "sets a live bench's boot straps: a replay starts from its capture");
    if (Device != TDevice::Vs1003 && Device != TDevice::Vs1053)
        Refuse(Options.BenchStrapsOption,
            "is the VS1003 and VS1053b boards': use it with decoder --chip vs1003 or vs1053");
}

TRig::TRig(const TRigOptions& Options, const TCliCommand& Command, const TGivenPlace& Given, TCliRun& Run)
    : ReleasesLines(Command.ReleasesLines)
{
    if (Given.Port) {
        if (Options.PortOption->count() > 0)
            throw TUsageError("this run is on a port of its own; --port " + Options.Port + " is refused");
        OpenGivenPort(Given);
    } else if (Options.Port == "sim") {
        OpenFiles(Options, Command, Run);
        OpenBench(Options, Given.Bench ? *Given.Bench : OwnBench.emplace(), Command, Run);
    } else if (Given.Bench) {
        throw TUsageError("this run is on the simulated bench; --port " + Options.Port + " is refused");
    } else {
        OpenSystemPort(Options);
    }
    Session->SetStopQuery(StopSignalled);
    try {
        Session->SetPortReads(*PortReadsNamed(Options.PortReads));
    } catch (const TPortError& Refused) {
        throw TUsageError(std::string("--port-reads read-back: ") + Refused.what());
    }
    PutLinesAtRest(Session->Port());
    Run.Attach(Session.get(), Bench);
    Run.KnownFlashPart = Bench ? &Bench->Flash.Part() : Options.FlashChip.empty() ? nullptr : &Options.BenchFlashPart();
}

// Lines are released while the port is still open, then access is closed. A caller's bench
// outlives this rig, so it must keep no pointer to the trace, the listener's Run or the sound
// file. After CompleteRecords the sound file is already gone and is skipped.
TRig::~TRig()
{
    if (Session) {
        if (ReleasesLines)
            Session->Port().ReleaseLines();
        ClosePortAccess(*Session);
    }
    if (!Bench)
        return;
    Bench->Bench.AttachTraceSink(nullptr);
    Bench->Log.SetListener(nullptr);
    if (SoundFile)
        Bench->DetachSoundSink(&*SoundFile);
}

void TRig::OpenFiles(const TRigOptions& Options, const TCliCommand& Command, TCliRun& Run)
{
    FlashChanges = Command.MayChangeFlash() && Command.Name.rfind("flash ", 0) == 0;
    if (!Options.BenchState.empty()) {
        Run.OutputTo(Options.BenchState, "--bench-state");
        State.emplace(Options.BenchState, "the bench state", MostBenchStateBytes, false, true);
        StatePath = Options.BenchState;
    }
    if (!Options.LcdImage.empty()) {
        Run.OutputTo(Options.LcdImage, "--lcd-image");
        Glass = std::make_unique<TOutputFile>(Options.LcdImage, StopSignalled);
        GlassPath = Options.LcdImage;
    }
    if (!Options.FlashImage.empty()) {
        if (Command.MayChangeFlash())
            Run.OutputTo(Options.FlashImage, "--flash-image");
        else
            Run.InputFrom(Options.FlashImage, "--flash-image");
        Image.emplace(
            Options.FlashImage, "the flash image", Options.BenchFlashPart().Size, true, Command.MayChangeFlash());
        ImagePath = Options.FlashImage;
    }
    if (!Options.Trace.empty()) {
        Run.OutputTo(Options.Trace, "--trace");
        Trace.emplace(Options.Trace, Options.AccessTimeNs.value_or(TBench::DefaultAccessTimeNs), StopSignalled);
        if (const auto Said = Trace->WrittenAsVcd())
            Run.Note(*Said);
    }
    if (!Options.SoundFile.empty()) {
        Run.OutputTo(Options.SoundFile, "--sound-file");
        SoundFile.emplace(Options.SoundFile, StopSignalled);
        SoundPath = Options.SoundFile;
    }
}

void TRig::OpenBench(const TRigOptions& Options, TSimulatedBench& Sim, const TCliCommand& Command, TCliRun& Run)
{
    Bench = &Sim;
    if (Command.SetUpBench)
        Command.SetUpBench(Sim);
    Sim.Pin(Command.Device);
    const uint64_t AccessTimeNs = Options.AccessTimeNs.value_or(TBench::DefaultAccessTimeNs);
    Sim.Bench.SetAccessTimeNs(AccessTimeNs);
    // Unpaced, the bench runs as fast as the host and counts bench time by
    // its accesses; at 0 ns an access it follows the wall clock instead,
    // else a busy chip would never finish.
    Sim.Bench.SetPaced(AccessTimeNs == 0);
    if (!Options.BenchCrystal.empty()) {
        const auto Crystal = std::ranges::find_if(
            BenchCrystals, [&Options](const TBenchCrystal& C) { return C.Mhz == Options.BenchCrystal; });
        Sim.Decoder.SetCrystalHz(Crystal->Hz);
    }
    if (!Options.FlashChip.empty() || Options.FlashProtected)
        Sim.Flash.SetPart(Options.BenchFlashPart(), Options.FlashProtected);
    if (Image && Image->Contents())
        Sim.Flash.LoadImage(Image->Contents()->data(), Image->Contents()->size());
    std::string DisplayNote;
    if (State && State->Contents() && !KeptBench.Load(Sim, *State->Contents(), &DisplayNote))
        throw TUsageError("cannot use the bench state " + StatePath + ": it is no bench state of korvane-cli");
    // After the kept state: the board's straps as given win over those kept.
    if (Options.BenchStraps)
        (Command.Device == TDevice::Vs1003 ? Sim.Vs1003 : Sim.Vs1053).SetStraps(*Options.BenchStraps);
    if (!DisplayNote.empty() && Command.Device == TDevice::Display)
        Run.Note(DisplayNote);
    if (Trace)
        Sim.Bench.AttachTraceSink(&*Trace);
    if (SoundFile)
        Sim.AttachSoundSink(&*SoundFile);
    if (Options.BenchLog)
        Sim.Log.SetListener([&Run](const TBenchLogEntry& Entry) { Run.Note("bench: " + BenchLogLine(Entry)); });
    Session = std::make_unique<TSession>(Sim.Bench, Sim.Bench.Clock());
    StartNs = Sim.Bench.NowNs();
}

void TRig::OpenSystemPort(const TRigOptions& Options)
{
    std::string Problem;
    auto Backend = CreatePortBackend(Options.Port, Problem);
    // No backend means that the name in --port could not be used, which is a usage error; a port
    // that exists but does not open is refused in OpenSession.
    if (!Backend)
        throw TUsageError(Problem);
    OpenSession(std::make_unique<TSession>(std::move(Backend)), Options.Port);
}

void TRig::OpenGivenPort(const TGivenPlace& Given)
{
    OpenSession(std::make_unique<TSession>(*Given.Port, *Given.Clock), Given.Port->Describe());
}

void TRig::OpenSession(std::unique_ptr<TSession> Opened, const std::string& Port)
{
    // Session is set only once access is open, so PortOpened stays false after a refusal. The
    // reason is added only when the port gives one.
    if (!OpenPortAccess(*Opened)) {
        const std::string& Why = Opened->Port().OpenFailure();
        throw TPortRefused("the port " + Port + " could not be opened" + (Why.empty() ? "" : ": " + Why));
    }
    Session = std::move(Opened);
}

// Rounds down: 2,500,000 ns give 2 ms. The -1 of a real port makes TCliRun::Finish leave the bench
// time out.
int64_t TRig::BenchMs() const
{
    return Bench ? static_cast<int64_t>((Bench->Bench.NowNs() - StartNs) / 1000000) : -1;
}

void TRig::Complete(TCliRun& Run)
{
    // What an adapter still holds reaches the device before anything is
    // reported done; one gone now fails the run.
    Session->Port().Flush();
    if (!Bench)
        return;
    if (Image && Image->WriteBack(Bench->Flash.Memory()) && Image->IsNew())
        Run.Note("made the flash image " + ImagePath);
    if (!Image && FlashChanges)
        Run.Note("the bench's flash, and what this run did to it, is thrown away now; --flash-image FILE keeps it");
    if (State)
        State->WriteBack(KeptBench.Bytes(*Bench, Bench->PluggedDevice()));
    if (Glass && Bench->PluggedDevice() == TDevice::Display)
        WriteGlass(*Glass, Bench->Display());
    else if (Glass)
        WriteGlass(*Glass, Bench->Lcd);
    if (SoundFile && SoundFile->IsFull())
        Run.Note("the sound file " + SoundPath + " holds only the first 4 GiB of sound");
    CompleteRecords(Run);
}

// Empty for a command that could not have changed the image, since nothing was lost.
std::string TRig::Unsaved(const TCliCommand& Command) const
{
    return Image && Command.MayChangeFlash() ? "; the flash image " + ImagePath + " was left as it was" : "";
}

void TRig::CompleteRecords(TCliRun& Run)
{
    if (!Bench)
        return;
    Bench->Bench.AttachTraceSink(nullptr);
    if (Trace) {
        Trace->Finish();
        if (const auto Said = Trace->StepsShared())
            Run.Note(*Said);
        Trace.reset();
    }
    if (SoundFile) {
        Bench->DetachSoundSink(&*SoundFile);
        SoundFile->Finish();
        SoundFile.reset();
    }
}
