// korvane-cli decoder: the "VS1001K" page's control and player.
#include "CliCommands.h"
#include "CliNumbers.h"

#include "decoder/DecoderControl.h"
#include "decoder/DecoderTransactions.h"
#include "decoder/FileStreamSource.h"
#include "decoder/MpegAudio.h"
#include "decoder/Player.h"
#include "port/Session.h"
#include "port/StopSignals.h"

#include <memory>
#include <optional>

namespace {

using TDevice = TSimulatedBench::TDevice;

struct TDecoderOptions {
    std::string Crystal = "24.576";
    std::string Sine;
    std::optional<uint64_t> Left;
    std::optional<uint64_t> Right;
    std::string Path;
    bool ReadTime = false;
    std::optional<uint64_t> TimeoutMs;
    std::unique_ptr<TFileStreamSource> Source;
    std::unique_ptr<TMpegProbedSource> Probed;
};

// "-10.0 dB": the page's label text in the usual spelling.
std::string Decibels(uint8_t Position)
{
    const std::string Label = VolumeDecibels(Position, '.');
    return Label.substr(0, Label.rfind(' ')) + " dB";
}

void Initialise(TCliRun& Run, const TDecoderOptions& O)
{
    Vs1001Initialise(Run.Session(), O.Crystal == "12.288" ? TCrystal::Mhz12_288 : TCrystal::Mhz24_576);
    Run.Line("initialised the decoder for a " + O.Crystal + " MHz crystal");
    Run.Field("crystal", O.Crystal);
}

void SineTest(TCliRun& Run, const std::string& Word)
{
    Vs1001SineTest(Run.Session(), Word == "on");
    Run.Line("sine test " + Word);
    Run.Field("sine", Word);
}

void SetVolume(TCliRun& Run, const TDecoderOptions& O)
{
    const auto Left = static_cast<uint8_t>(*O.Left);
    const auto Right = static_cast<uint8_t>(*O.Right);
    Vs1001SetVolume(Run.Session(), Left, Right);
    Run.Line("volume " + Decibels(Left) + " left, " + Decibels(Right) + " right");
    Run.Field("left", Left);
    Run.Field("right", Right);
}

// The file opened and its start read ahead before the port opens: a file
// with no MPEG audio in it is refused before anything is sent.
void OpenStream(TDecoderOptions& O)
{
    O.Source = std::make_unique<TFileStreamSource>(O.Path);
    if (!O.Source->IsOpen())
        throw TUsageError("cannot read " + O.Path + ": " + O.Source->ErrorText());
    O.Probed = std::make_unique<TMpegProbedSource>(*O.Source);
    const bool Found = O.Probed->FindAudio(StopSignalled);
    if (O.Source->Failed())
        throw TUsageError("cannot read " + O.Path + ": " + O.Source->ErrorText());
    if (StopSignalled())
        throw TStoppedBySignal("stopped by a signal while waiting for " + O.Path + "; nothing was sent");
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
    const TPlayed Played = PlayStream(Run.Session(), *O.Probed, Host, TimeoutMs);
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
            + "; the decoder was reset as \"Stop\" does");
    case TPlayEnd::DataRequestTimedOut:
        throw TDeviceDisagreed("the decoder held DREQ low for more than " + std::to_string(TimeoutMs)
            + " ms; the playback ended after " + std::to_string(Sent) + " bytes");
    }
}

} // namespace

void AddDecoderCommands(CLI::App& Root, TCliCommand& Chosen)
{
    auto* Group = AddGroup(Root, "decoder", "The VS1001 MP3 decoder");
    const auto O = std::make_shared<TDecoderOptions>();

    auto* InitCommand = AddCommand(*Group, "init",
        "Resets the decoder and sets CLOCKF for the crystal (default 24.576 MHz), as \"Init VS1001\" does.", Chosen,
        {"decoder init", TDevice::Decoder, false, {}, [O](TCliRun& Run) { Initialise(Run, *O); }});
    InitCommand->add_option("--crystal", O->Crystal, "the board's crystal in MHz, 12.288 or 24.576")
        ->check(CLI::IsMember({"12.288", "24.576"}))
        ->type_name("MHZ");

    auto* SineCommand = AddCommand(*Group, "sine", "Starts or ends the sine test (1 kHz at 16 kHz).", Chosen,
        {"decoder sine", TDevice::Decoder, false, {}, [O](TCliRun& Run) { SineTest(Run, O->Sine); }});
    SineCommand->add_option("STATE", O->Sine, "on or off")->required()->check(CLI::IsMember({"on", "off"}));

    auto* VolumeCommand
        = AddCommand(*Group, "volume", "Sets each channel's attenuation in 0.5 dB steps (0 loudest, 255 silent).",
            Chosen, {"decoder volume", TDevice::Decoder, false, {}, [O](TCliRun& Run) { SetVolume(Run, *O); }});
    AddNumber(*VolumeCommand, "LEFT", O->Left, 0, 255, "the left channel's attenuation")->required();
    AddNumber(*VolumeCommand, "RIGHT", O->Right, 0, 255, "the right channel's attenuation")->required();

    auto* PlayCommand = AddCommand(*Group, "play",
        "Plays an MP3 file, a pipe or a FIFO as the page's player does.\n"
        "Bursts of 32 bytes go out whenever DREQ is high; at the end (and after Ctrl+C, which\n"
        "stops as \"Stop\" does, exit code 130) the decoder gets a software reset and 2048 zeros.\n"
        "A stream is played as its bytes come, to its end; one with no MPEG audio frame at its\n"
        "start is refused before anything is sent. With --read-time the decode time and stream\n"
        "are read from the chip after every 8 KiB, as \"Read Time\" does. On a terminal a progress\n"
        "line shows them and the bytes sent. With --timeout, DREQ held low for MS ms ends the\n"
        "playback with exit code 1.",
        Chosen,
        {"decoder play", TDevice::Decoder, false,
            [O](TCliRun& Run) {
                Run.InputFrom(O->Path, "FILE");
                OpenStream(*O);
            },
            [O](TCliRun& Run) { Play(Run, *O); }});
    PlayCommand->add_option("FILE", O->Path, "the MP3 file, pipe or FIFO")->required();
    PlayCommand->add_flag("--read-time", O->ReadTime, "read the decode time and stream as it plays");
    AddNumber(*PlayCommand, "--timeout", O->TimeoutMs, 1, UINT32_MAX, "how long DREQ may stay low (default: no limit)")
        ->type_name("MS");
}
