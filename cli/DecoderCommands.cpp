// korvane-cli decoder: the "VS1001K" page's control and player, and the same
// for the VS1003 and VS1053b with their plugins, MIDI fix and recording.
#include "CliCommands.h"
#include "CliNumbers.h"

#include "decoder/DecoderControl.h"
#include "decoder/DecoderTransactions.h"
#include "decoder/FileStreamSource.h"
#include "decoder/MpegAudio.h"
#include "decoder/Player.h"
#include "decoder/Vs10xxControl.h"
#include "decoder/Vs10xxPlayer.h"
#include "decoder/Vs10xxPlugin.h"
#include "decoder/Vs10xxRecorder.h"
#include "decoder/Vs10xxStreamFormat.h"
#include "decoder/Vs10xxTransactions.h"
#include "files/FileError.h"
#include "files/OutputFile.h"
#include "port/Session.h"
#include "port/StopSignals.h"

#include <charconv>
#include <cstdio>
#include <map>
#include <memory>
#include <optional>

namespace {

using TDevice = TSimulatedBench::TDevice;

const std::map<std::string, TVs10xxChip> NewerChips
    = {{"vs1003", TVs10xxChip::Vs1003}, {"vs1053", TVs10xxChip::Vs1053}};

struct TDecoderOptions {
    std::string Chip = "vs1001";
    std::string Crystal = "24.576";
    CLI::Option* CrystalOption = nullptr;
    std::string PluginPath;
    TVs10xxPlugin Plugin;
    std::string Out;
    std::optional<uint64_t> RecordRate;
    double RecordSeconds = 5;
    std::unique_ptr<TOutputFile> Output;
    std::string Sine;
    std::optional<uint64_t> Left;
    std::optional<uint64_t> Right;
    std::string Path;
    bool ReadTime = false;
    std::optional<uint64_t> TimeoutMs;
    std::unique_ptr<TFileStreamSource> Source;
    std::unique_ptr<TMpegProbedSource> Probed;
    std::string Refused;
};

std::optional<TVs10xxChip> Newer(const TDecoderOptions& O)
{
    const auto Found = NewerChips.find(O.Chip);
    return Found == NewerChips.end() ? std::nullopt : std::optional(Found->second);
}

std::string ChipTitle(const TDecoderOptions& O)
{
    const auto Chip = Newer(O);
    return Chip ? Vs10xxFactsOf(*Chip).Name : "VS1001";
}

// A newer chip's lines put at rest and its start-up awaited before a
// command other than "init" talks to it.
void ReadyNewer(TCliRun& Run, const TDecoderOptions& O)
{
    if (Newer(O) && !Vs10xxLinesAtRest(Run.Session()))
        throw TDeviceDisagreed("DREQ stayed low: the " + ChipTitle(O) + " is held in reset or is not there");
}

// Resets the newer chip as "init" does and makes sure it is the chip named.
void InitialiseNewer(TCliRun& Run, TVs10xxChip Chip)
{
    if (const std::string Problem = Vs10xxInitialiseAndCheck(Run.Session(), Chip); !Problem.empty())
        throw TDeviceDisagreed(Problem);
    const TVs10xxFacts Facts = Vs10xxFactsOf(Chip);
    const unsigned Version = Facts.Version;
    char ClockF[8];
    std::snprintf(ClockF, sizeof ClockF, "0x%04X", Vs10xxClockF(Chip));
    Run.Line(std::string("initialised the ") + Facts.Name + " (version " + std::to_string(Version) + ", CLOCKF "
        + ClockF + ", new mode)");
    Run.Field("version", Version);
    Run.Field("clockf", std::string(ClockF));
}

void Initialise(TCliRun& Run, const TDecoderOptions& O)
{
    if (const auto Chip = Newer(O)) {
        InitialiseNewer(Run, *Chip);
        return;
    }
    Vs1001Initialise(Run.Session(), O.Crystal == "12.288" ? TCrystal::Mhz12_288 : TCrystal::Mhz24_576);
    Run.Line("initialised the decoder for a " + O.Crystal + " MHz crystal");
    Run.Field("crystal", O.Crystal);
}

void SineTest(TCliRun& Run, const TDecoderOptions& O)
{
    const std::string& Word = O.Sine;
    ReadyNewer(Run, O);
    if (Newer(O))
        Vs10xxSineTest(Run.Session(), Word == "on");
    else
        Vs1001SineTest(Run.Session(), Word == "on");
    Run.Line("sine test " + Word);
    Run.Field("sine", Word);
}

void SetVolume(TCliRun& Run, const TDecoderOptions& O)
{
    const auto Left = static_cast<uint8_t>(*O.Left);
    const auto Right = static_cast<uint8_t>(*O.Right);
    ReadyNewer(Run, O);
    if (Newer(O))
        Vs10xxSetVolume(Run.Session(), Left, Right);
    else
        Vs1001SetVolume(Run.Session(), Left, Right);
    Run.Line("volume " + VolumeText(Left) + " left, " + VolumeText(Right) + " right");
    Run.Field("left", Left);
    Run.Field("right", Right);
}

// The file opened and its start read ahead before the port opens: a file
// with no MPEG audio in it, or one the chip does not decode, is refused
// before anything is sent.
void OpenStream(TDecoderOptions& O)
{
    O.Source = std::make_unique<TFileStreamSource>(O.Path);
    if (!O.Source->IsOpen())
        throw TUsageError("cannot read " + O.Path + ": " + O.Source->ErrorText());
    const auto Chip = Newer(O);
    O.Probed = Chip ? std::make_unique<TMpegProbedSource>(*O.Source, Vs10xxAudioSearch(*Chip, O.Refused))
                    : std::make_unique<TMpegProbedSource>(*O.Source);
    const bool Found = O.Probed->FindAudio(StopSignalled);
    if (O.Source->Failed())
        throw TUsageError("cannot read " + O.Path + ": " + O.Source->ErrorText());
    if (StopSignalled())
        throw TStoppedBySignal("stopped by a signal while waiting for " + O.Path + "; nothing was sent");
    if (!O.Refused.empty())
        throw TUsageError(O.Path + " is " + O.Refused + "; nothing was sent");
    if (!Found && Chip)
        throw TUsageError(O.Path + " holds no stream the " + ChipTitle(O) + " takes (those start with "
            + Vs10xxStreamStarts(*Chip) + "); nothing was sent");
    if (!Found)
        throw TUsageError(O.Path + " holds no MPEG audio (no frame header where one should be); nothing was sent");
}

// No window: a stop signal is the "Stop" button, and the progress line on a
// terminal is the page's time and stream labels.
class TCliPlayerHost final : public TPlayerHost {
public:
    TCliPlayerHost(TCliRun& Run, const TDecoderOptions& Options)
        : Run(Run)
        , Options(Options)
    {
    }
    void ProcessMessages() override { Run.Session().ProcessMessages(); }
    bool StopRequested() override { return StopSignalled(); }
    bool ReadTimeWanted() override
    {
        ShowProgress(false);
        return Options.ReadTime;
    }
    void ShowReadTime(const std::string& NewDecodeTime, const std::string& NewStreamInfo) override
    {
        DecodeTime = NewDecodeTime;
        StreamInfo = NewStreamInfo.substr(0, NewStreamInfo.find_last_not_of(' ') + 1);
        ShowProgress(false);
    }
    void ShowProgress(bool Last)
    {
        std::string Text;
        if (!DecodeTime.empty())
            Text = DecodeTime + "  " + StreamInfo + "  ";
        Text += std::to_string(Options.Probed->BytesGiven() / 1024);
        if (Options.Source->Size() > 0)
            Text += " of " + std::to_string(Options.Source->Size() / 1024);
        Run.Status(Text + " KiB sent", Last);
    }

    std::string DecodeTime;
    std::string StreamInfo;

private:
    TCliRun& Run;
    const TDecoderOptions& Options;
};

void Play(TCliRun& Run, const TDecoderOptions& O)
{
    const auto TimeoutMs = static_cast<uint32_t>(O.TimeoutMs.value_or(0));
    TCliPlayerHost Host(Run, O);
    ReadyNewer(Run, O);
    const auto Chip = Newer(O);
    const TPlayed Played = Chip
        ? PlayStream(Run.Session(), *O.Probed, Host, Vs10xxWire(Run.Session(), *Chip), TimeoutMs)
        : PlayStream(Run.Session(), *O.Probed, Host, TimeoutMs);
    Host.ShowProgress(true);
    const auto Sent = static_cast<uint64_t>(Played.BytesSent);
    Run.Field("bytes_sent", Sent);
    if (!Host.DecodeTime.empty()) {
        Run.Field("decode_time", Host.DecodeTime);
        Run.Field("stream", Host.StreamInfo);
    }
    if (O.Source->Failed())
        throw TUsageError("cannot read " + O.Path + ": " + O.Source->ErrorText() + "; the playback ended after "
            + std::to_string(Sent) + " bytes");
    switch (Played.End) {
    case TPlayEnd::Finished:
        Run.Line("played " + O.Path + " (" + std::to_string(Sent) + " bytes)");
        break;
    case TPlayEnd::Stopped:
        throw TStoppedBySignal("stopped by a signal after " + std::to_string(Sent) + " bytes of " + O.Path
            + (Chip ? "; the stream was ended on the chip" : "; the decoder was reset as \"Stop\" does"));
    case TPlayEnd::DataRequestTimedOut:
        throw TDeviceDisagreed("the decoder held DREQ low for more than " + std::to_string(TimeoutMs)
            + " ms; the playback ended after " + std::to_string(Sent) + " bytes");
    }
}

void ReadPlugin(TDecoderOptions& O)
{
    try {
        O.Plugin = ReadVs10xxPlugin(ReadInput(O.PluginPath, 1u << 20, "1 MiB"), O.PluginPath);
    } catch (const TFileWaitStopped& Stop) {
        throw TStoppedBySignal("stopped by a signal while " + Stop.Waiting() + "; nothing was sent");
    } catch (const TPluginError& Damage) {
        throw TUsageError(O.PluginPath + " is no plugin: " + Damage.what() + "; nothing was sent");
    }
}

void LoadPlugin(TCliRun& Run, const TDecoderOptions& O)
{
    const TVs10xxPlugin& Plugin = O.Plugin;
    ReadyNewer(Run, O);
    if (!Run.IsJson())
        Run.Note("read " + O.PluginPath + " as " + Plugin.FormText);
    const TPluginSent Sent = LoadVs10xxPlugin(Run.Session(), Plugin, StopSignalled,
        [&Run](size_t Done, size_t Total) { Run.Progress("loading", Done, Total, "writes"); });
    Run.Progress("loading", Plugin.Writes, Plugin.Writes, "writes");
    Run.Field("form", Plugin.FormText);
    Run.Field("records", static_cast<uint64_t>(Plugin.Records));
    Run.Field("writes", static_cast<uint64_t>(Plugin.Writes));
    Run.Field("writes_sent", static_cast<uint64_t>(Sent.Writes));
    const std::string Of = std::to_string(Plugin.Writes) + " register writes of " + O.PluginPath;
    if (Sent.Stopped && Sent.Writes == 0)
        throw TStoppedBySignal("stopped by a signal before the first of " + Of + "; nothing was sent");
    if (Sent.Stopped)
        throw TStoppedBySignal("stopped by a signal after " + std::to_string(Sent.Writes) + " of " + Of + " ("
            + std::to_string(Sent.Records) + " of " + std::to_string(Plugin.Records)
            + " records whole); the chip holds part of the plugin: init it before use");
    Run.Line("loaded " + O.PluginPath + ": " + PluginSizeText(Plugin));
}

void LeaveMidiMode(TCliRun& Run, const TDecoderOptions& O)
{
    ReadyNewer(Run, O);
    Vs10xxLeaveMidiMode(Run.Session());
    Run.Line("GPIO0 and GPIO1 driven low, then a software reset: the chip left real-time MIDI mode if it was in it");
}

void Record(TCliRun& Run, TDecoderOptions& O)
{
    const auto Rate = static_cast<unsigned>(O.RecordRate.value_or(8000));
    ReadyNewer(Run, O);
    const TRecorded Recorded
        = Vs10xxRecord(Run.Session(), Rate, O.RecordSeconds, StopSignalled, [&Run, Rate](size_t Blocks) {
              char Text[48];
              std::snprintf(Text, sizeof Text, "%.1f s recorded", double(Blocks) * Vs10xx::AdpcmBlockSamples / Rate);
              Run.Status(Text, false);
          });
    if (Recorded.TimedOut)
        throw TDeviceDisagreed(
            "HDAT1 held no recorded block for a second: the chip is not recording; nothing was written");
    const std::vector<uint8_t> File = ImaWavFile(Recorded.Blocks, Rate);
    O.Output->Write(File.data(), File.size());
    O.Output->Commit();
    const double Seconds = double(Recorded.Blocks.size() / Vs10xx::AdpcmBlockBytes) * Vs10xx::AdpcmBlockSamples / Rate;
    char Text[32];
    std::snprintf(Text, sizeof Text, "%.2f s", Seconds);
    Run.Field(
        "samples", static_cast<uint64_t>(Recorded.Blocks.size() / Vs10xx::AdpcmBlockBytes * Vs10xx::AdpcmBlockSamples));
    Run.Field("rate", static_cast<uint64_t>(Rate));
    if (Recorded.Stopped)
        throw TStoppedBySignal(std::string("stopped by a signal: ") + Text + " recorded into " + O.Out);
    Run.Line(std::string("recorded ") + Text + " of IMA ADPCM at " + std::to_string(Rate) + " Hz into " + O.Out);
}

// The chip named by --chip decides what the command works on; what only the
// newer chips (or only the VS1001) do is refused before the port opens.
void CheckChip(const TCliCommand& Chosen, const TDecoderOptions& O)
{
    const auto Chip = Newer(O);
    const std::string& Name = Chosen.Name;
    if (!Chip && (Name == "decoder load-plugin" || Name == "decoder midi-fix" || Name == "decoder record"))
        throw CLI::ValidationError(
            Name.substr(8) + " works on the VS1003 and VS1053b: use it with --chip vs1003 or vs1053");
    if (Chip && O.CrystalOption && O.CrystalOption->count() > 0)
        throw CLI::ValidationError(
            "--crystal is the VS1001's; the VS1003 and VS1053b take CLOCKF for a 12.288 MHz crystal");
    if (Name == "decoder record" && Chip != TVs10xxChip::Vs1053)
        // The VS1003 takes AICTRL0 as a divider, fs = CLKI / (256 d) (VS1003 1.08, 9.4.1), where the
        // recorder writes the rate itself: refused before the chip hears a wrong rate.
        throw CLI::ValidationError("record works on the VS1053b: the VS1003's AICTRL0 is a clock divider, not the "
                                   "rate the recorder sets; use it with --chip vs1053");
}

} // namespace

void AddDecoderCommands(CLI::App& Root, TCliCommand& Chosen)
{
    auto* Group = AddGroup(Root, "decoder", "The VS1001, VS1003 or VS1053b decoder");
    const auto O = std::make_shared<TDecoderOptions>();
    Group->add_option("--chip", O->Chip, "the decoder chip: vs1001 (default), vs1003 or vs1053")
        ->check(CLI::IsMember({"vs1001", "vs1003", "vs1053"}))
        ->type_name("CHIP");
    // The subcommand has made its command Chosen by now.
    Group->callback([&Chosen, O] {
        CheckChip(Chosen, *O);
        if (const auto Chip = Newer(*O); Chip && Chosen.Device == TDevice::Decoder)
            Chosen.Device = TSimulatedBench::DeviceOf(*Chip);
    });

    auto* InitCommand = AddCommand(*Group, "init",
        "Resets the decoder and sets CLOCKF for its board's crystal, as the pages' Init buttons do.\n"
        "The VS1001's crystal is --crystal (default 24.576 MHz); the VS1003 and VS1053b get new mode\n"
        "(SM_SDINEW) and CLOCKF for a 12.288 MHz crystal, and their version is checked.",
        Chosen, {"decoder init", TDevice::Decoder, false, {}, [O](TCliRun& Run) { Initialise(Run, *O); }});
    O->CrystalOption
        = InitCommand->add_option("--crystal", O->Crystal, "the VS1001 board's crystal in MHz, 12.288 or 24.576")
              ->check(CLI::IsMember({"12.288", "24.576"}))
              ->type_name("MHZ");

    auto* SineCommand
        = AddCommand(*Group, "sine", "Starts or ends the sine test, a 1 kHz tone (on the newer chips with SM_TESTS).",
            Chosen, {"decoder sine", TDevice::Decoder, false, {}, [O](TCliRun& Run) { SineTest(Run, *O); }});
    SineCommand->add_option("STATE", O->Sine, "on or off")->required()->check(CLI::IsMember({"on", "off"}));

    auto* VolumeCommand
        = AddCommand(*Group, "volume", "Sets each channel's attenuation in 0.5 dB steps (0 loudest, 255 silent).",
            Chosen, {"decoder volume", TDevice::Decoder, false, {}, [O](TCliRun& Run) { SetVolume(Run, *O); }});
    AddNumber(*VolumeCommand, "LEFT", O->Left, 0, 255, "the left channel's attenuation")->required();
    AddNumber(*VolumeCommand, "RIGHT", O->Right, 0, 255, "the right channel's attenuation")->required();

    auto* PlayCommand = AddCommand(*Group, "play",
        "Plays a sound file, a pipe or a FIFO as the page's player does.\n"
        "Bursts of 32 bytes go out whenever DREQ is high. At the end the VS1001 gets a software\n"
        "reset and 2048 zeros, the VS1003 2048 zeros, the VS1053b 2052 endFillBytes and SM_CANCEL.\n"
        "Ctrl+C stops as \"Stop\" does (exit code 130): the VS1001 gets its reset and zeros, the\n"
        "VS1003 a software reset, and the VS1053b's stream is cancelled at once (SM_CANCEL).\n"
        "A stream is played as its bytes come, to its end; one with no MPEG audio frame at its\n"
        "start (on the newer chips: none of a format the chip decodes) is refused before anything\n"
        "is sent. With --read-time the decode time and stream are read from the chip after every\n"
        "8 KiB, as \"Read Time\" does. On a terminal a progress line shows them and the bytes sent.\n"
        "With --timeout, DREQ held low for MS ms ends the playback with exit code 1.",
        Chosen,
        {"decoder play", TDevice::Decoder, false,
            [O](TCliRun& Run) {
                Run.InputFrom(O->Path, "FILE");
                OpenStream(*O);
            },
            [O](TCliRun& Run) { Play(Run, *O); }});
    PlayCommand->add_option("FILE", O->Path, "the MP3 file (on the newer chips also Ogg, WAV, ...), pipe or FIFO")
        ->required();
    PlayCommand->add_flag("--read-time", O->ReadTime, "read the decode time and stream as it plays");
    AddNumber(*PlayCommand, "--timeout", O->TimeoutMs, 1, UINT32_MAX, "how long DREQ may stay low (default: no limit)")
        ->type_name("MS");

    auto* PluginCommand = AddCommand(*Group, "load-plugin",
        "Loads a VLSI plugin or patch through SCI.\n"
        "FILE is VLSI's .plg C source (its #if and #ifndef lines and comments read as a compiler\n"
        "reads them; several arrays load in the file's order), a list of numbers (C's forms:\n"
        "0x hex, octal after a leading 0, decimal), or binary: 16-bit words high byte first,\n"
        "or low byte first as SparkFun's .053 files (by the name, else the order that makes\n"
        "valid records); the form read is said.\n"
        "Each record's words go to its register as VLSI's loader writes them (WRAMADDR, WRAM,\n"
        "AIADDR, ...). A damaged file, or one that expands past "
            + std::to_string(MostPluginWrites)
            + " writes (the whole WRAM\n"
              "space), is refused with the record that is wrong, before anything is sent. Ctrl+C\n"
              "stops between writes (exit code 130) and says how many went out. Needs --chip vs1003\n"
              "or vs1053.",
        Chosen,
        {"decoder load-plugin", TDevice::Decoder, false,
            [O](TCliRun& Run) {
                Run.InputFrom(O->PluginPath, "FILE");
                ReadPlugin(*O);
            },
            [O](TCliRun& Run) { LoadPlugin(Run, *O); }});
    PluginCommand->add_option("FILE", O->PluginPath, "the plugin file")->required();

    AddCommand(*Group, "midi-fix",
        "Takes a board that boots into real-time MIDI mode out of it.\n"
        "GPIO0 and GPIO1 are driven low through WRAM, then the chip gets a software reset.\n"
        "Needs --chip vs1003 or vs1053.",
        Chosen, {"decoder midi-fix", TDevice::Decoder, false, {}, [O](TCliRun& Run) { LeaveMidiMode(Run, *O); }});

    auto* RecordCommand = AddCommand(*Group, "record",
        "Records IMA ADPCM from the microphone into a WAV file (VS1053b, --chip vs1053).\n"
        "Blocks are read out of HDAT0 whenever HDAT1 holds one, for SECONDS (default 5) or until\n"
        "Ctrl+C, which keeps what was recorded (exit code 130). On the bench the microphone hears\n"
        "a 1 kHz test tone.",
        Chosen,
        {"decoder record", TDevice::Decoder, false,
            [O](TCliRun& Run) {
                Run.OutputTo(O->Out, "OUT");
                O->Output = std::make_unique<TOutputFile>(O->Out, StopSignalled);
            },
            [O](TCliRun& Run) { Record(Run, *O); }});
    RecordCommand->add_option("OUT", O->Out, "the WAV file to write")->required();
    AddNumber(*RecordCommand, "--rate", O->RecordRate, 8000, 48000, "the sample rate in Hz (default 8000)")
        ->type_name("HZ");
    RecordCommand->add_option("--seconds", O->RecordSeconds, "how long to record (default 5)")
        ->check(CLI::Validator(
            [](std::string& Text) {
                double Value = 0;
                const auto [End, Error] = std::from_chars(Text.data(), Text.data() + Text.size(), Value);
                const bool Whole = Error == std::errc() && End == Text.data() + Text.size();
                return Whole && Value >= 0.1 && Value <= 3600 ? std::string()
                                                              : "is 0.1 to 3600 seconds, not '" + Text + "'";
            },
            // No name: CLI11 would put it beside the type, as "SECONDS:SECONDS".
            ""))
        ->type_name("SECONDS");
}
