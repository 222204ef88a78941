// korvane-cli replay: a capture of a real board played into one of the
// bench's chips, to see what the chip made of it.
#include "CliCommands.h"
#include "CliRig.h"
#include "CliText.h"

#include "LcdGlass.h"
#include "capture/BenchReplay.h"
#include "capture/SigrokCapture.h"
#include "files/InputStream.h"
#include "files/OutputFile.h"
#include "port/StopSignals.h"
#include "sim/BenchCrystals.h"

#include <algorithm>
#include <charconv>
#include <memory>
#include <optional>

namespace {

using TDevice = TSimulatedBench::TDevice;

constexpr int WaitMs = 200;

struct TReplayCommandOptions {
    std::string Capture;
    std::string Device;
    std::vector<std::string> Maps;
    std::string From;
    std::string To;
    std::string Panel;
    std::string Module;
    bool PowerOn = false;
    TDisplayPanel DisplayPanel;
    std::optional<TDisplayMount> DisplayMount;
    const CLI::Option* ModuleOption = nullptr;

    std::vector<TLineChoice> Choices;
    uint64_t FromNs = 0;
    uint64_t ToNs = UINT64_MAX;
    std::unique_ptr<TInputStream> Input;
    std::unique_ptr<TSigrokCapture> Session;
    std::unique_ptr<TOutputFile> Glass;
    std::optional<TKeptFile> Image;
    std::optional<TWavFileSink> Sound;
};

TDevice DeviceNamed(const std::string& Name)
{
    if (DisplayControllerNamed(Name))
        return TDevice::Display;
    if (Name == "vs1003" || Name == "vs1053")
        return TSimulatedBench::DeviceOf(Name == "vs1003" ? TVs10xxChip::Vs1003 : TVs10xxChip::Vs1053);
    return Name == "lcd" ? TDevice::Lcd : Name == "decoder" ? TDevice::Decoder : TDevice::SpiFlash;
}

// The chips --device may name: ours, the newer decoders, then the small
// displays.
std::vector<std::string> DeviceNames()
{
    std::vector<std::string> Names = {"lcd", "decoder", "flash", "vs1003", "vs1053"};
    for (const TDisplayControllerFacts& Facts : DisplayControllers)
        Names.push_back(Facts.Name);
    return Names;
}

// "12.5ms", "3 s", "1500us", "250ns": a moment of the capture, read the same
// whatever the locale.
uint64_t ParseTime(const std::string& Option, const std::string& Text)
{
    static const struct {
        const char* Unit;
        double Ns;
    } Units[] = {{"ms", 1e6}, {"us", 1e3}, {"ns", 1}, {"s", 1e9}};
    const size_t Digits = Text.find_first_not_of("0123456789.");
    std::string Unit = Digits == std::string::npos ? "" : Text.substr(Digits);
    std::erase(Unit, ' ');
    const std::string Number = Text.substr(0, Digits);
    double Value = 0;
    const auto [End, Error] = std::from_chars(Number.data(), Number.data() + Number.size(), Value);
    const bool Whole = !Number.empty() && Error == std::errc() && End == Number.data() + Number.size();
    for (const auto& Known : Units)
        if (Whole && Unit == Known.Unit && Value * Known.Ns < 1.8e19)
            return static_cast<uint64_t>(Value * Known.Ns + 0.5);
    throw TUsageError(
        Option + " is a time in the capture with its unit (12.5ms, 3s, 1500us, 250ns), not '" + Text + "'");
}

void Prepare(TCliRun& Run, TReplayCommandOptions& O, const TRigOptions& Rig)
{
    const TDevice Device = DeviceNamed(O.Device);
    for (const std::string& Map : O.Maps) {
        std::string Error;
        const auto Choice = ParseLineChoice(Map, Error);
        if (!Choice)
            throw TUsageError("--map " + Error);
        O.Choices.push_back(*Choice);
    }
    if (!Rig.LcdImage.empty() && Device != TDevice::Lcd && Device != TDevice::Display)
        throw TUsageError("--lcd-image draws the LCD or a display: use it with --device lcd or a display's");
    if (!O.Panel.empty() && Device != TDevice::Display)
        throw TUsageError("--panel is a display's glass: use it with --device ssd1306, sh1106, st7735, st7789 or "
                          "ili9341");
    const bool ModuleGiven = O.ModuleOption->count() > 0;
    if (ModuleGiven && Device != TDevice::Display)
        throw TUsageError("--module is a display's glass: use it with --device ssd1306, sh1106, st7735, st7789 or "
                          "ili9341");
    if (Device == TDevice::Display) {
        const TDisplayController Controller = *DisplayControllerNamed(O.Device);
        O.DisplayPanel = DefaultPanel(Controller);
        std::string Error;
        if (ModuleGiven) {
            if (!O.Panel.empty())
                throw TUsageError("--panel is a bare controller's glass; the module " + O.Module + " has its own");
            const TDisplayModule* Module = DisplayModuleNamed(O.Module, Error);
            if (!Module)
                throw TUsageError("--module " + Error);
            if (Module->Controller != Controller)
                throw TUsageError("--module " + O.Module + " is a module of the "
                    + DisplayControllerFacts(Module->Controller).Title + ", not of the --device " + O.Device);
            O.DisplayPanel = Module->Panel;
            O.DisplayMount = Module->Mount;
        } else if (!O.Panel.empty()) {
            const auto Panel = ParsePanel(Controller, O.Panel, Error);
            if (!Panel)
                throw TUsageError("--panel " + Error);
            O.DisplayPanel = *Panel;
        }
    }
    if (!O.From.empty())
        O.FromNs = ParseTime("--from", O.From);
    if (!O.To.empty())
        O.ToNs = ParseTime("--to", O.To);
    if (O.FromNs > O.ToNs)
        throw TUsageError("--from " + O.From + " comes after --to " + O.To);
    Run.InputFrom(O.Capture, "CAPTURE");
    if (!Rig.LcdImage.empty())
        Run.OutputTo(Rig.LcdImage, "--lcd-image");
    if (!Rig.FlashImage.empty())
        Run.OutputTo(Rig.FlashImage, "--flash-image");
    if (!Rig.SoundFile.empty())
        Run.OutputTo(Rig.SoundFile, "--sound-file");
    if (TSigrokCapture::IsSessionFileName(O.Capture))
        O.Session = std::make_unique<TSigrokCapture>(O.Capture, StopSignalled);
    else
        O.Input = std::make_unique<TInputStream>(O.Capture);
    if (!Rig.LcdImage.empty()) {
        O.Glass = std::make_unique<TOutputFile>(Rig.LcdImage, StopSignalled);
    }
    // A new image takes the size of the part the capture's ID names.
    if (!Rig.FlashImage.empty())
        O.Image.emplace(Rig.FlashImage, "the flash image", Rig.BenchFlashPart().Size, true, true);
    if (!Rig.SoundFile.empty()) {
        O.Sound.emplace(Rig.SoundFile, StopSignalled);
    }
}

// A stop is taken between reads, also where the capture holds nothing a
// replay would stop at (a long comment, blanks).
TCaptureSource SourceOf(TInputStream& Input)
{
    return [&Input](char* Buffer, size_t Max) {
        for (;;) {
            if (StopSignalled())
                throw TCaptureStopped();
            const size_t Count = Input.Read(reinterpret_cast<uint8_t*>(Buffer), Max, WaitMs);
            if (Count > 0 || Input.AtEnd())
                return Count;
            if (StopSignalled())
                throw TFileWaitStopped("reading " + Input.Path());
        }
    };
}

std::string Level(bool High)
{
    return High ? "1" : "0";
}

void ReportTaken(TCliRun& Run, const TReplaySummary& Summary)
{
    std::string Json;
    for (const TReplayNote& Note : Summary.Taken) {
        Run.Line(Note.Text);
        Json += (Json.empty() ? "" : ", ") + JsonString(Note.Text);
    }
    Run.JsonField("taken_from_capture", "[" + Json + "]");
}

// A display found running: the register values it had to assume.
void ReportAssumed(TCliRun& Run, const TBenchReplay& Replayed)
{
    for (const TAssumedLine& Line : AssumedLines(Replayed))
        Run.Note((Line.TimeNs == UINT64_MAX ? "" : "at " + BenchTime(Line.TimeNs) + ": ") + Line.Text);
    std::string Json;
    for (const TAssumedRegister& Assumed : Replayed.Assumed)
        Json += std::string(Json.empty() ? "" : ", ") + "{\"register\": " + JsonString(Assumed.Register)
            + ", \"value\": " + JsonString(Assumed.Value) + ", \"why\": " + JsonString(Assumed.Why)
            + ", \"time_ns\": " + (Assumed.TimeNs == UINT64_MAX ? "null" : std::to_string(Assumed.TimeNs)) + "}";
    Run.JsonField("assumed", "[" + Json + "]");
}

void ReportDisagreements(TCliRun& Run, const TReplaySummary& Summary)
{
    std::string Json;
    for (const TDisagreement& Part : Summary.First) {
        Json += std::string(Json.empty() ? "" : ", ") + "{\"time_ns\": " + std::to_string(Part.TimeNs);
        if (Part.Line == Line::Count) {
            Run.Line("at " + BenchTime(Part.TimeNs) + ": " + Part.What);
            Json += ", \"what\": " + JsonString(Part.What) + "}";
            continue;
        }
        const std::string In = Part.What.empty() ? "" : " (" + Part.What + ")";
        Run.Line(std::string(Line::Names[Part.Line]) + " parts from the capture at " + BenchTime(Part.TimeNs) + In
            + ": the capture " + Level(Part.Captured) + ", the chip " + Level(!Part.Captured));
        Json += std::string(", \"line\": \"") + Line::Names[Part.Line] + "\", \"capture\": " + Level(Part.Captured)
            + ", \"chip\": " + Level(!Part.Captured) + (Part.What.empty() ? "" : ", \"what\": " + JsonString(Part.What))
            + "}";
    }
    if (Summary.Disagreements > Summary.First.size())
        Run.Line("and " + std::to_string(Summary.Disagreements - Summary.First.size()) + " more");
    Run.Field("disagreements", Summary.Disagreements);
    Run.JsonField("first_disagreements", "[" + Json + "]");
}

template <typename TRam> void ReportRam(TCliRun& Run, const TRam& Bytes)
{
    if (!Run.IsJson())
        return;
    std::string Ram;
    Ram.reserve(Bytes.size() * 4);
    for (uint8_t Byte : Bytes)
        Ram += (Ram.empty() ? "" : ", ") + std::to_string(Byte);
    Run.JsonField("ram", "[" + Ram + "]");
}

template <typename TChip>
void ReportGlass(TCliRun& Run, TReplayCommandOptions& O, const TRigOptions& Rig, const TChip& Chip)
{
    if (!O.Glass)
        return;
    WriteGlass(*O.Glass, Chip);
    Run.Line("drew the glass to " + Rig.LcdImage);
    Run.Field("lcd_image", Rig.LcdImage);
}

void Replay(TCliRun& Run, TReplayCommandOptions& O, const TRigOptions& Rig)
{
    const TDevice Device = DeviceNamed(O.Device);
    TSimulatedBench Sim;
    if (!Rig.BenchCrystal.empty())
        Sim.Decoder.SetCrystalHz(std::ranges::find_if(BenchCrystals, [&Rig](const TBenchCrystal& C) {
            return C.Mhz == Rig.BenchCrystal;
        })->Hz);
    if (!Rig.FlashChip.empty() || Rig.FlashProtected)
        Sim.Flash.SetPart(Rig.BenchFlashPart(), Rig.FlashProtected);
    const bool CellsGiven = O.Image && O.Image->Contents();
    if (CellsGiven)
        Sim.Flash.LoadImage(O.Image->Contents()->data(), O.Image->Contents()->size());
    if (Device == TDevice::Display)
        Sim.ChooseDisplay(*DisplayControllerNamed(O.Device), O.DisplayPanel, O.DisplayMount);
    // The log's lines for the JSON object: the first of them, and how many.
    std::string Said;
    size_t SaidCount = 0;
    TReplayOptions Options;
    Options.FromNs = O.FromNs;
    Options.ToNs = O.ToNs;
    Options.Choices = O.Choices;
    Options.Stop = StopSignalled;
    Options.WindowOpens = [&] {
        if (O.Sound)
            Sim.AttachSoundSink(&*O.Sound);
        Sim.Log.Clear();
        Sim.Log.SetListener([&Run, &Rig, &Said, &SaidCount](const TBenchLogEntry& Entry) {
            if (Rig.BenchLog)
                Run.Note("bench: " + BenchLogLine(Entry));
            if (Run.IsJson() && SaidCount++ < TBenchLog::DefaultCapacity)
                Said += (Said.empty() ? "" : ", ") + JsonString(BenchLogLine(Entry));
        });
    };
    TVcdReader Reader(
        O.Session ? [&O](char* Buffer, size_t Max) {
            if (StopSignalled())
                throw TCaptureStopped();
            return O.Session->Read(Buffer, Max);
        }
                  : SourceOf(*O.Input));
    const auto Detach = [&] {
        if (O.Sound)
            Sim.DetachSoundSink(&*O.Sound);
        Sim.Log.SetListener(nullptr);
    };
    TBenchReplay Replayed;
    try {
        Replayed = ReplayOnBench(Sim, Device, Reader, Options, {O.PowerOn, !Rig.FlashChip.empty(), CellsGiven});
    } catch (const TCaptureError& Error) {
        Detach();
        throw TUsageError(O.Capture + ": " + (O.Session ? Error.Reason() : std::string(Error.what())));
    } catch (const TCaptureStopped&) {
        Detach();
        throw TStoppedBySignal("stopped while reading the capture's definitions; nothing was written");
    } catch (const std::bad_alloc&) {
        Detach();
        throw TUsageError(O.Capture + ": too large to replay (the memory ran out)");
    } catch (...) {
        Detach();
        throw;
    }
    Detach();
    const TReplaySummary& Summary = Replayed.Summary;
    if (Summary.Stopped)
        throw TStoppedBySignal(
            "stopped after replaying the capture to " + BenchTime(Summary.EndNs) + "; nothing was written");
    Run.Line("replayed " + std::to_string(Summary.Changes) + " line changes into the " + O.Device + ", to "
        + BenchTime(Summary.EndNs));
    Run.Field("capture", O.Capture);
    Run.Field("device", O.Device);
    Run.Field("changes", Summary.Changes);
    Run.Field("end_ns", Summary.EndNs);
    Run.Field("unknown_values", Summary.UnknownValues);
    if (Summary.UnknownValues > 0)
        Run.Line(std::to_string(Summary.UnknownValues) + " x or z values kept their line's level");
    ReportTaken(Run, Summary);
    ReportAssumed(Run, Replayed);
    ReportDisagreements(Run, Summary);
    Run.Field("bench_log_entries", uint64_t(Sim.Log.Entries().size() + Sim.Log.Dropped()));
    Run.JsonField("bench_log", "[" + Said + "]");
    if (Device == TDevice::Lcd) {
        ReportRam(Run, Sim.Lcd.Ram());
        ReportGlass(Run, O, Rig, Sim.Lcd);
    }
    if (Device == TDevice::Display) {
        if (!O.Module.empty())
            Run.Field("module", O.Module);
        Run.Field("panel", PanelText(Sim.Display().Panel()));
        Run.JsonField("registers", Sim.Display().RegistersJson());
        ReportRam(Run, Sim.Display().RamBytes());
        ReportGlass(Run, O, Rig, Sim.Display());
    }
    if (O.Sound) {
        O.Sound->Finish();
        Run.Line("wrote what the decoder played to " + Rig.SoundFile);
    }
    if (O.Image && O.Image->WriteBack(Sim.Flash.Memory()))
        Run.Line("wrote the flash's cells to " + Rig.FlashImage);
}

} // namespace

void AddReplayCommand(CLI::App& Root, TCliCommand& Chosen, const TRigOptions& Rig)
{
    const auto O = std::make_shared<TReplayCommandOptions>();
    auto* Command = AddCommand(Root, "replay",
        "Replays a capture of a real board (VCD, or a sigrok session .sr) into one of the bench's chips.\n"
        "The chip sees every change of SCL, SI, CE, DC and RES at the capture's time. A capture begins in the\n"
        "middle of a session unless --power-on says it holds the power-on: what the chip held before (the\n"
        "flash's status, the cells the capture never wrote, the part) is taken from its answers the first time\n"
        "they show it, and said once; an LCD is found running, its RAM drawn hatched until written. The\n"
        "flash's part is the one answering the capture's ID read, else --flash-chip, else the bench's. SO is\n"
        "compared where the chip drives it and knows the level, once a chip-enable frame; DREQ where the\n"
        "capture holds it. An operation is busy until the capture's status reads show it ended, up to the\n"
        "part's maximum. Signals are found by their common names, any case, with an active-low mark (CS#, /CS,\n"
        "~CS, nCS, CSn, CS_N) where it means one: SCL, SCLK, SCK or CLK; SI, MOSI, SDI, DI, SIO0, IO0, SDIN or\n"
        "DIN; SO, MISO, SDO, DO, SIO1, IO1 or DOUT; CE, CS, SCE or XCS; RES, RST or RESET; DC, D/C, A0, RS or\n"
        "BSYNC; DREQ. Or name them with --map LINE=SIGNAL (SIGNAL may carry its scope, top.spi.cs, or a bit of\n"
        "a vector, data[3]; !SIGNAL inverts it). --from and --to take times with their unit (12.5ms, 3s): the\n"
        "chip sees everything up to --to, and what it says and plays counts from --from. --bench-log says what\n"
        "a real chip would reject; --flash-image gives the cells (else they are taken from the capture's\n"
        "reads) and keeps the result; --sound-file records what the decoder plays; "
        "--lcd-image draws the glass.\n"
        "The VS1003 and VS1053b (--device vs1003, vs1053) take DC as XDCS and decode MP3, Ogg Vorbis and WAV.\n"
        "The displays (--device ssd1306, sh1106, st7735, st7789, ili9341) take --panel as the display "
        "commands do;\nfound running, their RAM is drawn hatched until written, each register value they assume is "
        "said once\n(MADCTL from the window where it shows the turn), and --json gives their RAM and registers.",
        Chosen, {});
    Command->callback([&Chosen, O, &Rig] {
        const TDevice Device = DeviceNamed(O->Device);
        Chosen = {"replay", TDevice::None, false, [O, &Rig](TCliRun& Run) { Prepare(Run, *O, Rig); },
            [O, &Rig](TCliRun& Run) { Replay(Run, *O, Rig); }, Device};
    });
    Command->add_option("CAPTURE", O->Capture, "the capture, a VCD file or a sigrok session (.sr)")
        ->required()
        ->type_name("FILE");
    Command->add_option("--device", O->Device, "the chip the capture drives")
        ->required()
        ->check(CLI::IsMember(DeviceNames()))
        ->type_name("lcd|decoder|flash|vs1003|vs1053|ssd1306|sh1106|st7735|st7789|ili9341");
    Command->add_option("--panel", O->Panel, "a display's glass, WxH[+X+Y] (its common module by default)")
        ->type_name("WxH[+X+Y]");
    O->ModuleOption
        = Command
              ->add_option("--module", O->Module,
                  "the module the display's glass is, of the --device's controller ('display modules' lists them)")
              ->type_name("NAME");
    Command->add_option("--map", O->Maps, "LINE=SIGNAL, as often as needed")->type_name("LINE=SIGNAL");
    Command->add_option("--from", O->From, "start of the window that counts")->type_name("TIME");
    Command->add_option("--to", O->To, "end of the replay")->type_name("TIME");
    Command->add_flag("--power-on", O->PowerOn, "the capture begins as the chip is powered on");
}
