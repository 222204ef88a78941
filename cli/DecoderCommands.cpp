// korvane-cli decoder: the "VS1001K" page's control and player.
#include "CliRun.h"

#include "decoder/DecoderControl.h"
#include "decoder/DecoderTransactions.h"
#include "decoder/FileStreamSource.h"
#include "decoder/Player.h"
#include "port/Session.h"
#include "port/StopSignals.h"

namespace {

using TDevice = TSimulatedBench::TDevice;

void Initialise(TCliRun& Run)
{
    const std::string Crystal = Run.Request.Text("--crystal", "24.576");
    if (Crystal != "12.288" && Crystal != "24.576")
        throw TUsageError("--crystal is 12.288 or 24.576 (MHz), not '" + Crystal + "'");
    Vs1001Initialise(Run.Session(), Crystal == "12.288" ? TCrystal::Mhz12_288 : TCrystal::Mhz24_576);
    Run.Line("initialised the decoder for a " + Crystal + " MHz crystal");
    Run.Field("crystal", Crystal);
}

void SineTest(TCliRun& Run, const std::string& Word)
{
    if (Word != "on" && Word != "off")
        throw TUsageError("the sine test is on or off, not '" + Word + "'");
    Vs1001SineTest(Run.Session(), Word == "on");
    Run.Line("sine test " + Word);
}

void SetVolume(TCliRun& Run, const std::string& LeftWord, const std::string& RightWord)
{
    const auto Left = static_cast<uint8_t>(ParseNumber("the left attenuation", LeftWord, 255));
    const auto Right = static_cast<uint8_t>(ParseNumber("the right attenuation", RightWord, 255));
    Vs1001SetVolume(Run.Session(), Left, Right);
    Run.Line("volume " + VolumeDecibels(Left, '.') + " dB left, " + VolumeDecibels(Right, '.') + " dB right");
    Run.Field("left", Left);
    Run.Field("right", Right);
}

// No window: Ctrl+C is the "Stop" button, and the progress line on a
// terminal is the page's time and stream labels.
class TCliPlayerHost final : public TPlayerHost {
public:
    TCliPlayerHost(TCliRun& Run, const TFileStreamSource& Source)
        : Run(Run)
        , Source(Source)
    {
    }
    void ProcessMessages() override { Run.Session().ProcessMessages(); }
    bool StopRequested() override { return StopSignalled(); }
    bool ReadTimeWanted() override
    {
        ShowProgress(false);
        return Run.Request.Has("--read-time");
    }
    void ShowReadTime(const std::string& NewDecodeTime, const std::string& NewStreamInfo) override
    {
        DecodeTime = NewDecodeTime;
        StreamInfo = NewStreamInfo;
        ShowProgress(false);
    }
    void ShowProgress(bool Last)
    {
        std::string Text;
        if (!DecodeTime.empty())
            Text = DecodeTime + "  " + StreamInfo + " ";
        Text += std::to_string(Source.BytesRead() / 1024) + " of " + std::to_string(Source.Size() / 1024) + " KiB sent";
        Run.Status(Text, Last);
    }

    std::string DecodeTime;
    std::string StreamInfo;

private:
    TCliRun& Run;
    const TFileStreamSource& Source;
};

void Play(TCliRun& Run, const std::string& Path)
{
    TFileStreamSource Source(Path);
    if (!Source.IsOpen())
        throw TUsageError("cannot open " + Path + ": " + Source.ErrorText());
    const auto TimeoutMs
        = static_cast<uint32_t>(ParseNumber("--timeout", Run.Request.Text("--timeout", "0"), UINT32_MAX));
    TCliPlayerHost Host(Run, Source);
    const TPlayEnd End = PlayStream(Run.Session(), Source, Host, TimeoutMs);
    Host.ShowProgress(true);
    Run.Field("bytes_sent", uint64_t(Source.BytesRead()));
    if (!Host.DecodeTime.empty()) {
        Run.Field("decode_time", Host.DecodeTime);
        Run.Field("stream", Host.StreamInfo.substr(0, Host.StreamInfo.find_last_not_of(' ') + 1));
    }
    switch (End) {
    case TPlayEnd::Finished:
        Run.Line("played " + Path + " (" + std::to_string(Source.BytesRead()) + " bytes)");
        break;
    case TPlayEnd::Stopped:
        Run.Line("stopped after " + std::to_string(Source.BytesRead()) + " bytes of " + Path);
        Run.Interrupted = true;
        break;
    case TPlayEnd::DataRequestTimedOut:
        throw TDeviceDisagreed("the decoder held DREQ low for more than " + std::to_string(TimeoutMs)
            + " ms; the playback ended after " + std::to_string(Source.BytesRead()) + " bytes");
    }
}

} // namespace

const std::vector<TCliCommand> DecoderCommands = {
    {"decoder", "init", "[--crystal 12.288|24.576]",
        "Resets the decoder and sets CLOCKF for the crystal (default 24.576 MHz), as \"Init VS1001\" does.", 0, 0,
        TDevice::Decoder, [](TCliRun& Run, const std::vector<std::string>&) { Initialise(Run); }},
    {"decoder", "sine", "on|off", "Starts or ends the sine test (1 kHz at 16 kHz).", 1, 1, TDevice::Decoder,
        [](TCliRun& Run, const std::vector<std::string>& Words) { SineTest(Run, Words[0]); }},
    {"decoder", "volume", "LEFT RIGHT", "Sets each channel's attenuation in 0.5 dB steps (0 loudest, 255 silent).", 2,
        2, TDevice::Decoder,
        [](TCliRun& Run, const std::vector<std::string>& Words) { SetVolume(Run, Words[0], Words[1]); }},
    {"decoder", "play", "FILE.mp3 [--read-time] [--timeout MS]",
        "Plays an MP3 file as the page's player does.\n"
        "Bursts of 32 bytes go out whenever DREQ is high; at the end (and after Ctrl+C, which\n"
        "stops as \"Stop\" does, exit code 130) the decoder gets a software reset and 2048 zeros.\n"
        "With --read-time the decode time and stream are read from the chip after every 8 KiB,\n"
        "as \"Read Time\" does. On a terminal a progress line shows them and the bytes sent.\n"
        "With --timeout, DREQ held low for MS ms ends the playback with exit code 1.",
        1, 1, TDevice::Decoder, [](TCliRun& Run, const std::vector<std::string>& Words) { Play(Run, Words[0]); }},
};
